// Marks placed as blocks on the rectangle table: all verses of lyrics on one
// side of a staff, the staff's pedal marks below it, every run of ending
// brackets and every rehearsal mark above it.  Syllables and pedal items get
// their y relative to the staff's middle line; ending brackets and rehearsal
// marks, which belong to bars, get one MARKCOORD per staff on the bar.
#pragma once

struct MAINLL;

// Places all verses of staff s in the score whose FEED is feed_p on side
// `place`: verse 1 outermost above, nearest the staff below, verse 0 centred
// among the numbered verses when both exist.
void dolyrics(MAINLL *feed_p, int s, int place);
// The ascent and descent of one verse line of the staff in the score.
void getvsize(MAINLL *feed_p, int s, int place, int verse, float *asc_p, float *des_p);
// Puts the syllables of that verse on the baseline (relative y) and carries
// an extender running off the score's end onto the next score.
void setsylvert(MAINLL *feed_p, int s, int place, int verse, double baseline);
// Places the staff's pedal marks on one line under everything so far.
void dopedal(MAINLL *feed_p, int s);
// Finds the runs of ending brackets in the score and places each.
void doendings(MAINLL *feed_p, int s);
// Places one run of ending brackets from start_p (the score's FEED or a
// BAR) to end_p (a BAR, the next FEED, or NULL at the end of the list).
void storeend(MAINLL *start_p, MAINLL *end_p, int s);
// Places the rehearsal marks of the score above staff s.
void dorehears(MAINLL *feed_p, int s);
