// What lies under a beam: grace groups, mid-measure clefs, rests and the
// other voice's notes between the beamed groups.  Each works on the beam
// line y = slope * x + b (staff-relative inches, positive up) and, except
// embedrest, returns the intercept moved so the item clears the beams.
#pragma once

struct GRPSYL;

// Distance from the beam line to the outer edge of all beams at x, next to
// the group on its side (-1 left, 1 right); first_p starts the beam.
double beamoff(GRPSYL *gs_p, int side, double x, GRPSYL *first_p);
// The beam moved so grace groups between the beamed groups clear it.
double embedgrace(GRPSYL *first_p, double slope, double b);
// The beam moved so mid-measure clefs inside it clear it.
double embedclef(GRPSYL *first_p, double slope, double b);
// Puts every rest of the beam (without a distance of its own) a step clear
// of the beams; stem_p gives the stem direction, otherfirst_p the first
// group of a cross-staff beam's other staff (then absolute values are
// used) or none.
void embedrest(GRPSYL *stem_p, GRPSYL *first_p, GRPSYL *otherfirst_p, double slope, double b);
// The beam (and the rests inside it) moved away from the other voice's
// notes between first_p and last_p; otherv_p is that voice's first group.
double avoidothervoice(GRPSYL *first_p, GRPSYL *last_p, double slope, double b, GRPSYL *otherv_p);
