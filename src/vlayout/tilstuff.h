// Til items across scores and continued pedals: an item whose til clause
// reaches past the end of its score is cut there and continued by a piece
// on the same staff of each following score it reaches, and every score
// that starts with a staff's pedal down gets a pedal item of its own.
// Steps of the stuff pass, run before any item gets coordinates.
#pragma once

struct MAINLL;
struct STUFF;

// Cuts every til item that crosses the end of its score.
void breakstuff();
// The item before stuff_p in the staff's stuff list; NULL for the first.
STUFF *prevstuff(MAINLL *mll_p, STUFF *stuff_p);
// Cuts one item (its S_STAFF node mll_p) at its score's end and makes the
// piece on the next score, recursing while the piece crosses further.
// firststr_p is the string of the item as breakstuff found it; depth
// counts the pieces made so far.  All state of a call is its own.
void breakone(MAINLL *mll_p, STUFF *stuff_p, int timenum, char *firststr_p, int depth);
// Gives a pedal item to each staff whose pedal is down where a score starts.
void contpedal();
