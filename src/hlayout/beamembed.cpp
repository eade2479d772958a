// Grace groups, clefs, rests and the other voice under a beam.
#include "hlayout/beamembed.h"

#include <algorithm>
#include <cmath>

#include "core/defines.h"
#include "core/groups.h"
#include "core/nav.h"
#include "core/sizes.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "postscript/beamnav.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// Alternation beams of a group (slash_alt negative).
int alt_beams(const GRPSYL *gs_p)
{
    // A slash_alt of -2 gives 2 beams; zero or a positive value gives none.
    return gs_p->slash_alt < 0 ? -gs_p->slash_alt : 0;
}

bool is_last(const GRPSYL *gs_p)
{
    return gs_p->beamloc == ENDITEM;
}

// A STARTITEM group also counts as first when it is not first_p itself, so a walk to the left
// cannot leave the beam there.
bool is_first(const GRPSYL *gs_p, const GRPSYL *first_p)
{
    return gs_p == first_p || gs_p->beamloc == STARTITEM;
}

// The neighbour of a beamed group on a side, none past the beam's ends.
GRPSYL *neighbour(GRPSYL *gs_p, int side, GRPSYL *first_p)
{
    // A null result tells the caller that no beam is shared on that side.
    if (side < 0) {
        return is_first(gs_p, first_p) ? nullptr : prevbmgrp(gs_p, first_p);
    }
    return is_last(gs_p) ? nullptr : nextbmgrp(gs_p, first_p, nullptr);
}

// The beamed note group nearest to gs_p in the walking direction, gs_p
// itself when it is one.
GRPSYL *beamed_note(GRPSYL *gs_p, bool forward)
{
    // The walk is bounded by the list and not by the beam, so it can return a group outside the
    // beam, or null at the end of the list.
    while (gs_p != nullptr && (gs_p->grpvalue != NORMAL || gs_p->grpcont != NOTES)) {
        gs_p = forward ? gs_p->next : gs_p->prev;
    }
    return gs_p;
}

// The last non-grace note group of the beam starting at first_p.
bool ends_beam(const GRPSYL *gs_p)
{
    // A grace group inside the beam may carry an ENDITEM of its own grace beam; testing grpvalue
    // keeps that from ending the walk early.
    return gs_p->grpvalue == NORMAL && gs_p->grpcont == NOTES && gs_p->beamloc == ENDITEM;
}

// Moves the intercept so that an item edge at x clears the beams by off:
// stems up the edge must be below the line less off, down above it plus off.
double clear(double b, bool up, double slope, double x, double edge, double off)
{
    // Taking the maximum or minimum with the old b means that repeated calls can push the beam
    // outwards but not pull it back. With stems up, slope 0, b 0.30, edge 0.35 and off 0.10 the
    // result is 0.45.
    if (up) {
        return std::max(b, edge + off - slope * x);
    }
    return std::min(b, edge - off - slope * x);
}

// Moves a rest and its symbol by dist, relative or absolute values.
void move_rest(GRPSYL *gs_p, double dist, bool relative)
{
    // One set of coordinates is moved, relative or absolute, and the other stays as it was.
    // Without restc only the group's own extent shifts.
    int y = relative ? RY : AY;
    int north = relative ? RN : AN;
    int south = relative ? RS : AS;
    gs_p->c[north] += (float)dist;
    gs_p->c[south] += (float)dist;
    if (gs_p->restc != nullptr) {
        gs_p->restc[y] += (float)dist;
        gs_p->restc[north] += (float)dist;
        gs_p->restc[south] += (float)dist;
    }
}

}  // namespace

// Counts the beams present at x. Full beams reach the neighbour only as far as both groups have
// them, so the smaller number counts, unless x lies where the group's partial beams stick out. At
// the end of the beam, with no neighbour, the group's own number is used.
double beamoff(GRPSYL *gs_p, int side, double x, GRPSYL *first_p)
{
    int own = numbeams(gs_p->basictime) + alt_beams(gs_p);
    GRPSYL *nb_p = neighbour(gs_p, side, first_p);
    int beams = own;
    if (nb_p != nullptr) {
        int mine = numbeams(gs_p->basictime);
        int theirs = numbeams(nb_p->basictime);
        beams = std::min(mine, theirs) + alt_beams(gs_p);
        if (theirs < mine) {
            // Partial beams of the group reach a little way towards x.
            double reach = 5.0 * Stepsize;
            // The stem stands at the west edge when it points down and at the east edge when it
            // points up, so partial beams can only be close to x on that side.
            bool near = gs_p->stemdir == DOWN
                            ? (x < gs_p->c[AW] && x >= gs_p->c[AW] - reach)
                            : (x > gs_p->c[AE] && x <= gs_p->c[AE] + reach);
            GRPSYL *other_p = neighbour(gs_p, -side, first_p);
            // Partial beams exist here only when they are drawn towards this side and the other
            // neighbour has fewer beams as well. With 2 beams against 1 on both sides, the offset
            // near the stem uses 2 Flagsep instead of 1.
            if (near && pbeamside(gs_p, first_p) == side &&
                (other_p == nullptr || numbeams(other_p->basictime) < mine)) {
                beams = own;
            }
        }
    }
    return Stepsize / 2.0 + beams * Flagsep;
}

// A sloping beam has a different height over each edge of a grace group. The east edge is
// therefore checked against the beams of the following group and the west edge against those of
// the preceding one, each tightening b further.
double embedgrace(GRPSYL *first_p, double slope, double b)
{
    bool up = first_p->stemdir == UP;
    for (GRPSYL *g_p = first_p; g_p != nullptr && !ends_beam(g_p); g_p = g_p->next) {
        if (g_p->grpvalue != ZERO) {
            continue;
        }
        GRPSYL *next_p = beamed_note(g_p, true);
        GRPSYL *prev_p = beamed_note(g_p, false);
        if (next_p != nullptr) {
            double x = g_p->c[AE];
            b = clear(b, up, slope, x, up ? g_p->c[RN] : g_p->c[RS], beamoff(next_p, -1, x, first_p));
        }
        if (prev_p != nullptr) {
            double x = g_p->c[AW];
            b = clear(b, up, slope, x, up ? g_p->c[RN] : g_p->c[RS], beamoff(prev_p, 1, x, first_p));
        }
    }
    return b;
}

// Starts after first_p because a clef is drawn left of its group, and one on the first group would
// lie outside the beam.
double embedclef(GRPSYL *first_p, double slope, double b)
{
    bool up = first_p->stemdir == UP;
    // The walk goes on past the last beamed group up to the next normal group, since a clef held
    // by that group, or by graces before it, stands next to the beam's end. For such a clef only
    // the west edge is checked.
    bool past_end = false;
    for (GRPSYL *g_p = first_p->next; g_p != nullptr; g_p = g_p->next) {
        if (g_p->clef != NOCLEF) {
            float top = 0.0f, bottom = 0.0f;
            clefvert(g_p->clef, YES, &top, &bottom);
            double edge = (up ? top : bottom) * Staffscale;
            // AW is taken as the group's own west edge, without the room for the clef; the clef
            // ends 1/36 inch, scaled, to the left of it.
            double east = g_p->c[AW] - Staffscale / 36.0;
            double west = east - clefwidth(g_p->clef, YES) * Staffscale;
            // A clef on a grace group is measured against the beamed group that the graces lead
            // to. A clef on a rest gets no check of its east edge.
            GRPSYL *at_p = g_p->grpvalue == ZERO ? beamed_note(g_p, true) : g_p;
            if (!past_end && at_p != nullptr && at_p->grpcont == NOTES && at_p->grpvalue == NORMAL) {
                b = clear(b, up, slope, east, edge, beamoff(at_p, -1, east, first_p));
            }
            GRPSYL *prev_p = beamed_note(g_p->prev, false);
            if (prev_p != nullptr) {
                b = clear(b, up, slope, west, edge, beamoff(prev_p, 1, west, first_p));
            }
        }
        // This test comes after the clef code, so the clef of the group that ends the walk has
        // already been handled.
        if (past_end && g_p->grpvalue == NORMAL) {
            break;
        }
        if (ends_beam(g_p)) {
            past_end = true;
        }
    }
    return b;
}

void embedrest(GRPSYL *stem_p, GRPSYL *first_p, GRPSYL *otherfirst_p, double slope, double b)
{
    bool up = stem_p->stemdir == UP;
    // With stems down, the rests to be placed are those in the other staff's list, when there is
    // one.
    GRPSYL *start_p = (otherfirst_p != nullptr && !up) ? otherfirst_p : first_p;
    if (start_p->grpvalue == ZERO) {
        return;
    }
    // slope and b have to be in the same coordinates as chosen here: relative to the staff for a
    // beam on one staff, absolute for a cross-staff beam.
    bool relative = first_p->beamto == CS_SAME;
    int ycoord = relative ? RY : AY;
    for (GRPSYL *g_p = start_p; g_p != nullptr && !ends_beam(g_p); g_p = g_p->next) {
        if (g_p->grpcont != REST || g_p->grpvalue != NORMAL || g_p->restdist != NOTSET ||
            g_p->restc == nullptr || g_p->basictime < -1) {
            continue;
        }
        int size = g_p->grpsize == SMALL ? 7 : 12;
        int code = restchar(g_p->basictime);
        double asc = ascent(FONT_MUSIC0, size, code) * Staffscale;
        double des = descent(FONT_MUSIC0, size, code) * Staffscale;

        // p_p and q_p are the beamed groups on either side of the rest, pp_p and qq_p the ones
        // beyond them. The outer pair tells whether the extra beams of the inner pair are partial.
        GRPSYL *p_p = prevbmgrp(g_p, first_p);
        GRPSYL *q_p = nextbmgrp(g_p, first_p, nullptr);
        GRPSYL *pp_p = (p_p == nullptr || p_p->beamloc == STARTITEM) ? nullptr : prevbmgrp(p_p, first_p);
        GRPSYL *qq_p = (q_p == nullptr || q_p->beamloc == ENDITEM) ? nullptr
                                                                   : nextbmgrp(q_p, first_p, nullptr);
        int bp = p_p != nullptr ? numbeams(p_p->basictime) : 0;
        int bq = q_p != nullptr ? numbeams(q_p->basictime) : 0;

        int extra = 0;
        // With stems up, the left group's stem is next to the rest, so its partial beams may hang
        // over it. They count when that group has more beams than the right one, nothing to its
        // left shares them, and they point right.
        if (up && p_p != nullptr) {
            GRPSYL *before_p = relative ? g_p->prev : prev_bm_grp_w_rests(g_p, first_p);
            if (before_p != nullptr && before_p->grpcont == NOTES && bp > bq &&
                (pp_p == nullptr ||
                 (numbeams(pp_p->basictime) < bp && pbeamside(p_p, first_p) == 1))) {
                extra = bp - bq;
            }
            // At more than one and a half steps of distance the partial beams no longer reach over
            // the rest.
            if (g_p->c[AW] > p_p->c[AE] + 1.5 * Stepsize) {
                extra = 0;
            }
        } else if (!up && q_p != nullptr) {
            GRPSYL *after_p = g_p->next;
            if (after_p != nullptr && after_p->grpcont == NOTES && bq > bp &&
                (qq_p == nullptr ||
                 (numbeams(qq_p->basictime) < bq && pbeamside(q_p, first_p) == -1))) {
                extra = bq - bp;
            }
            if (q_p->c[AW] > g_p->c[AE] + 1.5 * Stepsize) {
                extra = 0;
            }
        }

        // For 2 beams on the left and 1 on the right, one beam passes over the rest; a partial one
        // adds 1 more, which makes 2 Flagsep.
        double off = Flagsep * (std::min(bp, bq) + extra);
        double y = slope * g_p->c[AX] + b;
        // The symbol's ascent or descent and one step of air are taken off before rounding, and
        // nearestline then puts the rest on a line.
        double height = up ? nearestline(y - off - asc - Stepsize)
                           : nearestline(y + off + des + Stepsize);
        move_rest(g_p, height - g_p->restc[ycoord], relative);
    }
}

double avoidothervoice(GRPSYL *first_p, GRPSYL *last_p, double slope, double b, GRPSYL *otherv_p)
{
    bool up = first_p->stemdir == UP;
    // Stays at or above 0 for stems up and at or below 0 for stems down, so the beam can only move
    // away from the heads. The largest need among the other voice's groups wins.
    double shift = 0.0;
    for (GRPSYL *o_p = otherv_p; o_p != nullptr; o_p = o_p->next) {
        if (o_p->grpcont != NOTES || o_p->nnotes <= 0 || o_p->c[AX] <= first_p->c[AX] ||
            o_p->c[AX] >= last_p->c[AX]) {
            continue;
        }
        // g_p becomes the first normal group at or to the right of the other voice's group.
        GRPSYL *g_p = first_p;
        while (g_p != nullptr && (g_p->grpvalue != NORMAL || g_p->c[AX] < o_p->c[AX])) {
            g_p = g_p->next;
        }
        if (g_p == nullptr) {
            continue;
        }
        double otop = o_p->notelist[0].c[RN];
        double obottom = o_p->notelist[o_p->nnotes - 1].c[RS];
        // At the same x as one of our note groups nothing is demanded here. At the same x as a
        // rest, it is the rest that must clear the other notes, and the shift is taken from its
        // edge.
        if (g_p->c[AX] == o_p->c[AX]) {
            if (g_p->grpcont != NOTES) {
                if (up) {
                    shift = std::max(shift, otop + Stdpad - g_p->c[RS]);
                } else {
                    shift = std::min(shift, obottom - Stdpad - g_p->c[RN]);
                }
            }
            continue;
        }
        GRPSYL *h_p = prevnongrace(g_p);
        if (h_p == nullptr) {
            continue;
        }
        int bh = numbeams(h_p->basictime);
        int bg = numbeams(g_p->basictime);
        // Between h_p and g_p only the beams that both have run through; the branches below raise
        // the number where partial beams of one of them come within five steps.
        int beams = std::min(bh, bg) + alt_beams(h_p);
        double reach = 5.0 * Stepsize;
        if (bg > bh && !up && o_p->c[AX] >= g_p->c[AW] - reach && g_p->grpcont == NOTES) {
            GRPSYL *gnext_p = is_last(g_p) ? nullptr : nextbmgrp(g_p, first_p, nullptr);
            if (gnext_p == nullptr || numbeams(gnext_p->basictime) < bg) {
                beams = bg + alt_beams(g_p);
            }
        } else if (bh > bg && up && o_p->c[AX] <= h_p->c[AE] + reach && h_p->grpcont == NOTES) {
            GRPSYL *hprev_p = is_first(h_p, first_p) ? nullptr : prevbmgrp(h_p, first_p);
            if (hprev_p == nullptr || numbeams(hprev_p->basictime) < bh) {
                beams = bh + alt_beams(h_p);
            }
        }
        double off = beams * Flagsep + Stepsize;
        double y = slope * o_p->c[AX] + b;
        if (up) {
            shift = std::max(shift, otop + Stdpad + off - y);
        } else {
            shift = std::min(shift, obottom - Stdpad - off - y);
        }
    }
    if (shift == 0.0) {
        return b;
    }
    bool rests = false;
    for (GRPSYL *g_p = first_p->next; g_p != nullptr && g_p != last_p; g_p = g_p->next) {
        if (g_p->grpcont == REST) {
            rests = true;
            break;
        }
    }
    if (rests) {
        // Rests move by whole staff spaces, at least as far as the beam.
        double space = 2.0 * Stepsize;
        // The count is cut to an integer and raised by one: a shift of 2.5 steps is 1.25 spaces,
        // giving 2 spaces or 4 steps. A shift of exactly one space also gives two.
        double r = space * ((int)(std::fabs(shift) / space) + 1);
        if (shift < 0.0) {
            r = -r;
        }
        // Rests under the beam move by the same amount, which keeps their heights relative to each
        // other.
        for (GRPSYL *g_p = first_p->next; g_p != nullptr && g_p != last_p; g_p = g_p->next) {
            if (g_p->grpcont == REST) {
                move_rest(g_p, r, true);
            }
        }
    }
    return b + shift;
}
