// Labels, braces and brackets at the left of a score: which labels a score
// prints, in which column, and how much room they take.
#pragma once

#include "core/defines.h"

struct MAINLL;

// One label placed at the left of a score.
struct LABELINFO {
    char *label = nullptr;        // the parameter's string (not owned)
    char *printlabel = nullptr;   // the copy resized for printing (owned, new[])
    float width = 0;              // width of label
    float west = 0;               // left edge from the label area's right end
    int is_staff_label = 0;       // 1 a staff's own label, 0 a group's
    int topstaff = 0;             // a group label's first and last staff
    int botstaff = 0;
    float x = 0, y = 0;           // print position
    LABELINFO *next = nullptr;
};

// One visible staff of the score.
struct LABELLIST {
    short staffno = 0;
    LABELINFO *label_p = nullptr;     // labels centred on this staff
    LABELINFO *btwnlabel_p = nullptr; // labels between this staff and the next
    short numlabels = 0;              // label columns in use at this staff
};

// The visible staffs of the score last placed, Numvis of them in use.
extern LABELLIST Labellist[MAXSTAFFS + 1];
extern short Numvis;

// Room in inches needed left of the staffs of the score whose FEED is
// feed_mll_p: labels, braces and brackets.
double width_left_of_score(MAINLL *feed_mll_p);
// The same, given the previous music score's FEED (NULL for the first).
double pwidth_left_of_score(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p);
// The FEED of the music score before mll_p (a FEED followed by a CLEFSIG),
// or NULL at the head of the list.
MAINLL *find_prev_feed_mll_p(MAINLL *mll_p);
// Room the labels placed last take left of the staffs (0 when there are
// none; the first score's customary indent when no staff has a label).
double width_of_labels(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p);
// Fills Labellist and Numvis for the score and sets each range's visible
// staffs for it.
void place_labels(MAINLL *feed_mll_p, MAINLL *prev_feed_mll_p);
