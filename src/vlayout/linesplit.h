// User lines whose ends lie on different scores: points past a score's
// right end move onto the next score, and such a line is cut into one
// entry per score.  Services here are shared with the splitting of curves.
#pragma once

#include <vector>

struct MAINLL;
struct COORD_INFO;

// One score lying wholly between the first and last score of a line: its
// FEED, and the distance along the line from the line's start to it.
struct SEGINFO {
    MAINLL *mll_p = nullptr;
    double xlength = 0.0;
};

// YES when the tagged item is on an invisible staff or was never placed.
int is_invis(const COORD_INFO *info_p);
// YES for "_page", "_cur" and "_win".
int is_builtin(const COORD_INFO *info_p);
// The staff of the item; for a bar, the first visible staff (one past the
// last staff when none is visible).
int eff_staff(const COORD_INFO *info_p);
// The x, in inches, where the score that starts at feed_mll_p ends.
double score_right_limit(MAINLL *feed_mll_p);
// The y of staff staffno in the measure after the feed.
double getYstaff(MAINLL *feed_mll_p, int staffno);
// An x and a y tag must lie on one score unless either is built in.
void coordcheck(const COORD_INFO *x_info_p, const COORD_INFO *y_info_p, const char *file,
                int line);
// The length along the item from its start score to its end score; with
// seglist_p given, every score wholly between is recorded there.
double find_effXlength(double firstlen, double lastlen, const COORD_INFO *xstart_info_p,
                       const COORD_INFO *xend_info_p, std::vector<SEGINFO> *seglist_p);
// The slope, in the score of feed_mll_p, of a line running from start_y
// relative to staff start_staff to end_y relative to staff end_staff.
double find_slope(double start_y, double end_y, MAINLL *startfeed_p, MAINLL *endfeed_p,
                  int start_staff, int end_staff, MAINLL *feed_mll_p, double total_length);
// Moves the points of a line or curve that lie past the right end of their
// score onto the following score.
void fix_inpcoords(MAINLL *mll_p);
// Cuts a line whose ends lie on different scores into one entry per score;
// a line with a point on an invisible staff is taken out of the list.
void chkline(MAINLL *mll_p);
