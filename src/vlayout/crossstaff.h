// Cross-staff stems on page coordinates: once every staff has its page y,
// the notes of a chord marked "with above" or "with below" move onto the
// neighbouring staff, the stems and beams are made again so that they reach
// them, a moved chord that would run into the other staff's groups is
// pushed right, and the curves whose ends moved are shaped anew.
#pragma once

#include "core/rational.h"

struct GRPSYL;
struct MAINLL;
struct STAFF;

// The whole pass; runs only when some group crosses staffs.
void proc_css();
// Moves the crossing notes of gs_p (on staff_p, starting at `start` in the
// measure) onto other_p, the neighbouring staff of the same measure, and
// stretches the stem over the gap.
void one_css(STAFF *staff_p, STAFF *other_p, GRPSYL *gs_p, RATIONAL start);
// Pushes every cross-staff chord clear of the other staff's groups.
void horzavoid();
// The same for one group; mll_p is its S_STAFF node.
void avoidone(MAINLL *mll_p, GRPSYL *gs_p, RATIONAL start);
