// Curves and tuplets on the rectangle table (core/rectab.h): in the upper
// pass of a staff the ties, slurs, bends, tablature slurs and phrase marks
// get their point lists; in every pass they and the tuplet brackets and
// numbers take their room, each rectangle reaching to the middle line, so
// the items stacked afterwards stay clear of them.
#pragma once

struct GRPSYL;
struct MAINLL;
struct STAFF;
struct STUFF;

// The curves of staff s in the score whose FEED is feed_p: do_which 0 the
// ties, slurs, tablature slurs and bends, 1 the phrase marks.
void docurve(MAINLL *feed_p, int s, int place, int do_which);
// Rectangles along the item's point list.
void curverect(int s, const STUFF *stuff_p, double halfstaff);
// Rectangles for one straight piece of a curve, with a margin of two pads.
void curvepiecerect(double x1, double y1, double x2, double y2, double halfstaff);
// The printed tuplets of staff s in the score on side `place`.
void dotuplet(MAINLL *feed_p, int s, int place);
// The rectangles of the tuplet starting at first_p.
void onetuplet(STAFF *staff_p, GRPSYL *first_p, int place);
