// User curves whose points lie on different scores are cut like lines:
// each score gets its own curve, bent the same way.
#pragma once

#include <unordered_set>

struct MAINLL;
struct COORD_INFO;

// The staff scale of the staffs of four tags when they agree, else the
// score's.
double get_staffscale(const COORD_INFO *a_p, const COORD_INFO *b_p, const COORD_INFO *c_p,
                      const COORD_INFO *d_p);
// Cuts the curve at every score end it crosses; staffscale -1.0: found from
// its first and last points.  A curve with a point on an invisible staff
// is taken out of the list.  Every entry it makes is added to pieces_p
// when given: those are final.
void chkcurve(MAINLL *mll_p, double staffscale,
              std::unordered_set<const MAINLL *> *pieces_p = nullptr);
