// Rolls drawn: which group of a rolled chord draws the roll, and the wavy
// line with its optional arrowhead left of the chord.
#pragma once

struct GRPSYL;
struct STAFF;

// 1 when this group draws a roll: it starts one (or is one alone) and was
// not moved right of the other voice of its staff.  other_is_v1 is set for
// the groups of voices 2 and 3, whose partner is the voice 1 group.
int gets_roll(GRPSYL *gs_p, STAFF *staff_p, int other_is_v1);
// Draws the roll that starts at this group, down to the group that ends it.
void print_roll(GRPSYL *gs_p);
// A roll at x from top to bottom; dir UP or DOWN adds an arrowhead.
void draw_roll(double x, double y1, double y2, int dir);
