// Staffs whose `visible` is `whereused` are printed only in the scores
// where they have something to show: for a score they are silent in,
// parameter changes around the score hide them for exactly that score, and
// score-wide items move to the staff that is now the top or bottom one.
#pragma once

struct MAINLL;

// Hides the silent whereused staffs of the score from its FEED to end_p;
// YES when it inserted parameter changes.  The store must hold the values
// in force at the FEED; it does again on return.
int hidestaffs(MAINLL *feed_p, MAINLL *end_p);
// YES when staff s is silent in the score, after hiding it there;
// *replayed_p is set when the store was moved on by changes in the score.
int silent(MAINLL *feed_p, MAINLL *end_p, int s, int *replayed_p);
// Moves the score-wide stuff of staff `from` to staff `to` in every
// measure of the score.
void move_allstuff(MAINLL *feed_p, MAINLL *end_p, int from, int to);
