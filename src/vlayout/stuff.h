// The stuff pass: prepares every stuff item for stacking once the scores
// are laid out horizontally.  Items written at the very end of a score move
// to the start of the next one, phrase marks are put on their groups, til
// items are cut at score ends and pedals continued, every item gets its
// absolute horizontal extent, and ties, slurs and bends become curve items.
#pragma once

struct BAR;
struct CHHEAD;
struct MAINLL;
struct STAFF;
struct STUFF;

// Runs the steps of the pass in their fixed order.
void stuff();
// Moves items at the end count of a score's last measure to count 0 of the
// same staff in the next score's first measure.
void normalizestuff();
// Unlinks the item from from_p's list and pushes it on to_p's.
void movestuff(STAFF *from_p, STAFF *to_p, STUFF *stuff_p);
// Gives every item of a visible staff its x, west and east.
void setstuff();
// x of a beat count in the measure whose opening bar and chords are given.
float count2coord(double count, const BAR *bar_p, const CHHEAD *chhead_p, int timeden);
// Stores in c[slot] the x of a position (count, steps, grace backup); the
// staff entry is the item's own S_STAFF, the measure entry the S_STAFF of
// the measure holding the position.
void setstuffcoord(STUFF *stuff_p, int slot, MAINLL *staff_mll_p, MAINLL *meas_mll_p,
                   const BAR *bar_p, const CHHEAD *chhead_p, int timeden, int vscheme,
                   double count, double steps, int gracebackup, double step);
// Finds the measure where a til clause ends, starting from the item's own
// entry, and updates the four values to that measure's.  1: the end is in
// that measure; 2: the end is one step right of *bar_p_p (a multirest);
// 3: there is no end (the clause is dropped).  The parameter store is the
// same afterwards as before.
int geteast(STUFF *stuff_p, MAINLL **mll_p_p, int *timeden_p, CHHEAD **chhead_p_p,
            BAR **bar_p_p, int vscheme);
// A fermata over a measure rest is centred on the rest; 1 when done.
int setmrferm(STAFF *staff_p, STUFF *stuff_p);
// A chord symbol printed with its grid takes the grid's width; 1 when done.
int trygrid(MAINLL *mll_p, STUFF *stuff_p);
