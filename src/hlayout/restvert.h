// Rest heights between voices: with alignrests, a rest of a two-voice
// staff goes to the height of the notes around it in its own voice and
// then away from the other voice's notes.
#pragma once

struct GRPSYL;

// The pass, run at the end of the stem pass; in the cross-staff run it
// works on absolute coordinates.
void revise_restvert();
// Moves a rest by `dist` inches: its north and south and its symbol's y,
// north and south (relative ones when `relative` is 1, else absolute).
void moverestvert(GRPSYL *gs_p, double dist, int relative);
