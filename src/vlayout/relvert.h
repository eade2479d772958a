// Relative vertical placement: for every visible staff of every score, how
// far its material reaches above and below its middle line and how tall the
// band of material between it and the next staff is.  The occupied space of
// one side of one staff is collected on the rectangle table (core/rectab.h):
// its n and s are inches relative to the staff's middle line, positive up,
// its e and w absolute inches.  Every user sets Reclim to 0 before a side.
#pragma once

struct GRPSYL;
struct MAINLL;
struct STAFF;

// The pass: writes c[RN], c[RY] (0), c[RS] and betweenheight on every STAFF
// record of every visible staff of every score that holds a bar line.
void relvert();
// One staff of the score whose FEED is feed_p: its three sides in turn, then
// the extents onto all its STAFF records of that score.  The parameter store
// must stand as at the FEED; it does again on return.
void procstaff(MAINLL *feed_p, int s);
// The staff's own rectangle on the side `place` (PL_ABOVE or PL_BELOW).
void dostaff(int s, int place);
// The rectangles of every group of staff s in the score, all three voices,
// following the parameter changes inside the score.
void dogroups(MAINLL *feed_p, int s, int place);
// The rectangles of one voice list of one measure, from gs_p on.
void llgrps(STAFF *staff_p, GRPSYL *gs_p, int place);
// Rectangles along the beams and alternations of staff s in the score whose
// stems point to the side `place`.
void dobeamalt(MAINLL *feed_p, int s, int place);
// Rectangles along the one beam or alternation that starts at gs_p; an
// internal error when no group after it ends it.
void onebeamalt(GRPSYL *gs_p);
// y relative to the middle line of the group's stem end (the outer end of
// its notes and stem), a little further out for a beamed group.
float getstemendvert(const GRPSYL *gs_p);
// Covers the straight line (x1, y1) - (x2, y2) with rectangles reaching from
// the line to the middle line: side 1 (UP) the line bounds what lies above
// it, any other side what lies below.  A line whose both ends lie inside the
// staff (|y| < halfstaff) adds nothing.  At most a bounded number of
// rectangles, whatever the slope; a coordinate that is not finite is an
// internal error.
void linerects(double x1, double y1, double x2, double y2, int side, double halfstaff);
