// Stems, beams, note extents and room for ties: measures on single groups
// and notes that the stem and beam pass, the cross-staff code, group
// placement, the curves and the printer share.  Lengths are inches unless
// "steps" is said, in the units of the current staff (set_staffscale).
#pragma once

struct GRPSYL;
struct NOTE;
struct MAINLL;
struct STAFF;

// Number of beams or flags of a basictime (8 -> 1 ... 256 -> 6, else 0).
int numbeams(int basictime);
// Offset from the outer beam to the innermost of `beams`; negative for UP.
double beam_offset(int beams, int small, int stemdir);
// x of the group's stem.
double find_x_stem(const GRPSYL *gs_p);
// y of the free end of the group's stem.
double find_y_stem(const GRPSYL *gs_p);
// Default stem length in steps, shortened for notes far off the staff.
double stemextsteps(const GRPSYL *gs_p);
// Stem length in steps that the group needs.
double stemroom(const GRPSYL *gs_p);
// Makes the group's stemlen final: the notes' spread added, the head's
// overlap taken off, never shorter than the spread.
void finalstemadjust(GRPSYL *gs_p);
// Horizontal shift of the stem from the group's x.
double getstemshift(const GRPSYL *gs_p);
// Beam slope after the voice's factor and angle limit (wider: 1.4 times).
double adjslope(const GRPSYL *gs_p, double slope, int wider);
// Intercept of a beam line y = slope * x + intercept with `beams` beams,
// moved so the accidentals of the group's notes (at their coordinate
// `coordindex`) stay a step clear of the innermost beam.
double acc_beam(const GRPSYL *gs_p, double slope, double intercept, int coordindex, int beams);
// East (side RE) or west (any other side) end of a note with its dots,
// parentheses, accidentals and slides, relative to the group.
double notehorz(const GRPSYL *gs_p, const NOTE *note_p, int side);
// Extra room after the group for its ties and slurs; mll_p is the S_STAFF
// node of staff_p.
double tieslurpad(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs_p);
