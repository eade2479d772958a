// Staff offsets in a score: the visible staffs of every score are stacked
// one under the other, then the scores go onto pages (posscores) and the
// stems and beams that cross staffs are redone on page coordinates.
#pragma once

struct MAINLL;

// The pass: every score's staffs stacked, then the pages laid out.
void absvert();
// Stacks the visible staffs of the score that starts at the FEED in
// mll_p and gives the FEED the score's extents; measnum is the number of
// the score's first measure.
void relscore(MAINLL *mll_p, int measnum);
// From the FEED in mll_p to the next FEED: every STAFF of staff s2 gets
// c[RY] = botoff and its c[RN], c[RS] moved by botoff, and the
// between-staff syllables and stuff of staff s1 are lowered by betweendist.
void relstaff(MAINLL *mll_p, int s1, int s2, double botoff, double betweendist);
// How much the measure number advances at the BAR in mll_p: the measures
// of a multirest, 0 for an invisible or restart bar, else 1.
int measnumdelta(MAINLL *mll_p);
