// Whether cross-staff stems affect a tie, slur or bend: its curve then
// waits until the staffs' vertical places are known.  It lives with the
// lookup of the note a tie or slur ends on, which it shares with the tie
// pass; the other cross-staff tests are in core/curve.h.
#pragma once

struct STUFF;
struct MAINLL;

// YES when the start note of the tie, slur or bend, or the note it goes
// to, is on the other staff of a cross-staff stem.  *mll_p_p is the S_STAFF
// node of the item's group; it moves with the walk to the next group.
int css_affects_tieslurbend(const STUFF *stuff_p, MAINLL **mll_p_p);
