// Beams: the straight line of one beamed set of groups of one voice, and
// from it the stem length of every group of the set.  The line is
// y = slope * x + intercept over the groups' absolute x, in staff-relative
// inches (from the middle line, positive up).
#pragma once

struct GRPSYL;

// Places the beam of the set from first_p up to (not including) after_p,
// the group after its last one; otherv_p is the other voice's first group
// or none.  A set is placed once, in the run it belongs to.
void setbeam(GRPSYL *first_p, GRPSYL *after_p, GRPSYL *otherv_p);
// How far the stem of the group would like to reach beyond its tip note:
// the default length in steps as inches, negative for stems down, 5/7 of
// it for cue-size notes.
double desired_vert_stemoffset(const GRPSYL *gs_p);
// Puts back the tip-note heights that setbeam replaced for groups whose
// notes are all on another staff.
void restore_ry(GRPSYL *first_p, GRPSYL *after_p);
// Gives the rests inside the beam from first_p to last_p an extent that
// reaches the beam.
void restbeam(GRPSYL *first_p, GRPSYL *last_p);
