// Tie, slur and bend stuff: every tie, slur and tablature bend of a note on
// a visible staff becomes a curve item on its staff's stuff list, with a
// carried-in item where the curve goes on after a score feed or into a
// later ending of a set.  The last step of the stuff pass.
#pragma once

struct GRPSYL;
struct MAINLL;
struct STUFF;

// Walks the main list and makes the curve items of every note.
void tieslurstuff();
// The item of one curve (slur index -1: the tie) of note `nindex` of
// `gs_p`, whose S_STAFF node is `mll_p`, and its carried-in pieces.
void mktieslurstuff(MAINLL *mll_p, GRPSYL *gs_p, int nindex, int sindex);
// A carried-in piece of `first_p` in the first measure of the staff found
// from `mll_p` on; `to_voice` is the destination voice, 0 the same one.
void mkextrastuff(MAINLL *mll_p, STUFF *first_p, GRPSYL *gs_p, int nindex,
                  int sindex, int stuff_type, int to_voice);
