// Stacking of stuff items by mark order: text, music symbols, octave marks,
// dynamics, chord names and hairpins of one staff on one side, each pushed
// away from the staff until it collides with nothing already on the
// rectangle table (core/rectab.h).  Items that share an alignment tag are
// placed together on one line and shrunk sideways where they would overlap
// each other.  stackit and multistackit are the stacking every later
// placement of marks uses as well.
#pragma once

struct MAINLL;
struct STUFF;

// Places every item of staff s in the score whose FEED is feed_p that goes
// on side `place` with a kind in the mask do_which (bit 1 << MK_*).  The
// parameter store is as at the FEED, and again on return.
void domiscstuff(MAINLL *feed_p, int s, int place, long do_which);
// 1 when the item is placed on that side by a call with that kind mask.
int do_this_pass(const STUFF *stuff_p, int place, long do_which);
// The item's height, descent (baseline above its bottom) and distance of
// its near edge from the middle line, inches.
void get_misc_info(int s, const STUFF *stuff_p, int place, long do_which, float *height_p,
                   float *descent_p, float *dist_p);
// qsort-style comparisons: alignment tags ascending; items by c[AX].
int compaligntags(const short *a_p, const short *b_p);
int compstuffs(const STUFF *const *a_p, const STUFF *const *b_p);
// Places the items of one alignment tag on one line.
void doaligned(MAINLL *feed_p, int s, int place, long do_which, int tag);
// Puts a rectangle from west to east, `height` tall, as near the staff as
// it goes without overlapping the table's rectangles but no nearer than
// `dist` (not used between staffs); adds it and returns its south edge.
double stackit(double west, double east, double height, double dist, int place);
// Moves the last `count` table entries (their n holding each one's height,
// e and w set) as one group as near the staff as they go together, no
// nearer than `dist`; they stay in the table.
void multistackit(int count, double dist, int place);
// Commits one rectangle at Reclim; an edge that is not a finite number is
// an internal error, so no such value reaches the staff extents.
void add_stackrect(double n, double s, double w, double e);
