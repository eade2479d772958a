// Tuplet geometry that layout, curve shaping and printing must agree on:
// the side of a tuplet's bracket and number, whether it has a bracket, and
// the number's string and extent.  Nothing here prints.
#pragma once

struct GRPSYL;
struct STAFF;

// Side (PL_ABOVE or PL_BELOW) of the tuplet holding gs_p (any group of it);
// staff_p is its STAFF.  A side that the voices decide drops the input's
// side with a warning.
int tupdir(GRPSYL *gs_p, STAFF *staff_p);
// Side of the tuplet starting at gs_p when no other voice counts.
int tupdir1voice(GRPSYL *gs_p);
// YES when the tuplet starting at gs_p is drawn with a bracket.
int tupgetsbrack(GRPSYL *gs_p);
// The number of the tuplet starting at gs_p as an internal string (in
// num2str's buffer, overwritten by the next num2str or tupnumsize call);
// sets the number's west and east (absolute x) and height, in inches.
char *tupnumsize(GRPSYL *gs_p, float *west_p, float *east_p, float *height_p, STAFF *staff_p);
