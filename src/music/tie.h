// Ties, slurs, bends and slides across groups, and the ties and slurs that
// a repeat carries into later endings.
#pragma once

// Connects every tie, slur, bend and slide to its end group and note after
// parsing: open targets are resolved, targets that cannot be found are
// dropped with a message, ties into a transposition change are refused, and
// on tablature staffs slides are checked and tied-to frets hidden.
void tie();

// At the start of every second and later ending, checks that the ties and
// slurs leaving the measure before the first ending find their end notes,
// gives the ending's first groups room for the carried-in curves and, on
// tablature staffs, puts a tied-into fret in parentheses.
void tie_carry();
