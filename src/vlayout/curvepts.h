// End points of phrase marks, ties and slurs: which side of the notes a tie
// or slur bends to, where each curve starts and ends, and the point list
// (CRVLIST, core/stuff.h) that the shape search then bends around the notes.
// Called per staff in the upper pass of the relative vertical placement;
// the units of the staff (set_staffscale) must be in force.  x is absolute
// inches, y inches from the staff's middle line, up.
#pragma once

struct GRPSYL;
struct MAINLL;
struct NOTE;
struct STAFF;
struct STUFF;

// The point list of a phrase mark; mll_p is its S_STAFF node.
void phrase_points(MAINLL *mll_p, STUFF *stuff_p);
// The point list of a tie or slur: a straight line for a slide to or from
// nowhere, else a searched curve.
void tieslur_points(MAINLL *mll_p, STUFF *stuff_p);
// Builds and stores the point list of a phrase (phrase 1) or a tie or slur
// (0); a tie or slur also gets its place.
void curve_points(MAINLL *mll_p, STUFF *stuff_p, int phrase);
// UP or DOWN: the side a tie (slurno -1) or slur of note `noteidx` of gs_p
// bends to; mll_p is the group's S_STAFF node.
int bulge_direction(MAINLL *mll_p, GRPSYL *gs_p, int noteidx, int slurno);
// x where a curve coming to the note may end: before its head, or before
// the accidentals of the chord that would meet the curve's end.
double tieslurx(GRPSYL *gs_p, NOTE *note_p, int place);
// +amount (above) or -amount (below) when the inner note of a chord has
// room on that side for a tie moved off its neighbour; else 0.
double inner_adj(GRPSYL *gs_p, NOTE *note_p, double amount, int place);
// The tuplet extent a curve on `place` must clear at the group.
double eff_tupext(GRPSYL *gs_p, STAFF *staff_p, int place);
