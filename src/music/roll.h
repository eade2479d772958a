// Rolls: the roll statements of a measure are kept pending while it is
// parsed and applied to its groups (roll, rolldir) at the bar line.
#pragma once

struct MAINLL;

// Pushes a new pending roll for a roll statement (incomplete until rollparam).
void newROLLINFO();
// Direction of the newest roll: UP 1, DOWN 2.
void setrolldir(int dir);
// Top end (staff1, voice1, -1, -1) or bottom end (-1, -1, staff2, voice2).
void rollparam(int staff1, int voice1, int staff2, int voice2);
// Adds a beat offset (counted from 1) to the newest roll.
void rolloffset(double beat);
// At the bar (bar_mll_p): applies every pending roll to the measure's groups
// and empties the list.
void do_rolls(MAINLL *bar_mll_p);
