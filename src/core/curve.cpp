// Curve evaluation and cross-staff tests.
#include "core/curve.h"

#include <cmath>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/staffscale.h"
#include "core/stuff.h"

namespace {

// Angle of the chord from a to b; false when the two points coincide and so
// give no direction.
bool chord_angle(const CRVLIST *a_p, const CRVLIST *b_p, double *angle_p)
{
    double dx = (double)b_p->x - a_p->x;
    double dy = (double)b_p->y - a_p->y;
    if (dx == 0.0 && dy == 0.0) {
        return false;
    }
    *angle_p = std::atan2(dy, dx);
    return true;
}

// A change of direction folded into -pi..pi, so a chord turning across the
// negative x axis is seen as the small turn it is.
double angle_change(double from, double to)
{
    double d = to - from;
    while (d > M_PI) {
        d -= 2.0 * M_PI;
    }
    while (d < -M_PI) {
        d += 2.0 * M_PI;
    }
    return d;
}

double cubic_at(double a3, double a2, double a1, double a0, double t)
{
    return ((a3 * t + a2) * t + a1) * t + a0;
}

// All of the group's notes stand on the other staff of its cross-staff stem.
bool all_on_other_staff(const GRPSYL *gs_p)
{
    return (gs_p->stemto == CS_ABOVE && gs_p->stemto_idx == gs_p->nnotes - 1) ||
           (gs_p->stemto == CS_BELOW && gs_p->stemto_idx == 0);
}

// The stem goes toward the other staff of its cross-staff stem.
bool stem_toward_other(const GRPSYL *gs_p)
{
    return (gs_p->stemto == CS_ABOVE && gs_p->stemdir == UP) ||
           (gs_p->stemto == CS_BELOW && gs_p->stemdir == DOWN);
}

// Neighbours in a beam: groups of the other grace kind stand between the
// members of a beam but are not part of it.
const GRPSYL *beam_prev(const GRPSYL *gs_p)
{
    const GRPSYL *p_p = gs_p->prev;
    while (p_p != nullptr && p_p->grpvalue != gs_p->grpvalue) {
        p_p = p_p->prev;
    }
    return p_p;
}

const GRPSYL *beam_next(const GRPSYL *gs_p)
{
    const GRPSYL *n_p = gs_p->next;
    while (n_p != nullptr && n_p->grpvalue != gs_p->grpvalue) {
        n_p = n_p->next;
    }
    return n_p;
}

} // namespace

double findcubic(const CRVLIST *p_p, const CRVLIST *q_p, double *a3_p, double *a2_p,
                 double *a1_p)
{
    double a = 0.0;
    if (!chord_angle(p_p, q_p, &a)) {
        // Two equal points: no direction to follow, the segment is flat.
        *a3_p = *a2_p = *a1_p = 0.0;
        return 0.0;
    }
    double d = std::hypot((double)q_p->x - p_p->x, (double)q_p->y - p_p->y);

    double before = 0.0, after = 0.0;
    bool has_before = p_p->prev != nullptr && chord_angle(p_p->prev, p_p, &before);
    bool has_after = q_p->next != nullptr && chord_angle(q_p, q_p->next, &after);
    double turn_p = has_before ? angle_change(before, a) / 2.0 : 0.0;
    double turn_q = has_after ? angle_change(a, after) / 2.0 : 0.0;
    if (!has_before) {
        turn_p = turn_q;
    }
    if (!has_after) {
        turn_q = turn_p;
    }

    double g = -std::tan(turn_p);
    double f = std::tan(turn_q);
    *a3_p = (g + f) / (d * d);
    *a2_p = (-2.0 * g - f) / d;
    *a1_p = g;
    return -a;
}

double curve_y_at_x(const CRVLIST *first_p, double x)
{
    if (first_p == nullptr) {
        pfatal("curve_y_at_x was given no curve");
    }
    if (x <= first_p->x) {
        return first_p->y;
    }
    const CRVLIST *p_p = first_p;
    for (;;) {
        if (p_p->x == x) {
            return p_p->y;
        }
        const CRVLIST *q_p = p_p->next;
        if (q_p == nullptr) {
            // Right of the last point.
            return p_p->y;
        }
        if (q_p->x == x) {
            return q_p->y;
        }
        if (p_p->x < x && x < q_p->x) {
            break;
        }
        p_p = q_p;
    }
    const CRVLIST *q_p = p_p->next;

    double a3, a2, a1;
    double theta = findcubic(p_p, q_p, &a3, &a2, &a1);
    if (std::fabs(theta) < 0.001) {
        double dx = x - p_p->x;
        return p_p->y + dx * (dx * (dx * a3 + a2) + a1);
    }

    // Rotate a point of the vertical line at x into the segment's frame and
    // meet the line with the cubic there.
    double cx = x - p_p->x;
    double cy = -(double)p_p->y;
    double xr = cx * std::cos(theta) - cy * std::sin(theta);
    double yr = cx * std::sin(theta) + cy * std::cos(theta);
    double m = theta < 0.0 ? std::tan(theta + M_PI / 2.0) : std::tan(theta - M_PI / 2.0);
    double d = std::hypot((double)q_p->x - p_p->x, (double)q_p->y - p_p->y);
    double t = solvecubic(a3, a2, a1 - m, m * xr - yr, 0.0, d, Stdpad / 10.0);
    double yt = cubic_at(a3, a2, a1, 0.0, t);
    // Back into the page's frame: rotate by -theta.
    double y = t * std::sin(-theta) + yt * std::cos(-theta);
    return y + p_p->y;
}

double solvecubic(double a3, double a2, double a1, double a0, double low, double high,
                  double tolerance)
{
    double lo = low, hi = high;
    double flo = cubic_at(a3, a2, a1, a0, lo);
    double fhi = cubic_at(a3, a2, a1, a0, hi);
    if (!std::isfinite(flo) || !std::isfinite(fhi)) {
        pfatal("solvecubic was called with an invalid interval");
    }
    if (flo == 0.0) {
        return lo;
    }
    if (fhi == 0.0) {
        return hi;
    }
    if ((flo > 0.0) == (fhi > 0.0)) {
        if (std::fabs(flo) < tolerance) {
            return lo;
        }
        if (std::fabs(fhi) < tolerance) {
            return hi;
        }
        pfatal("solvecubic was called with an invalid interval");
    }

    // False position with the Illinois change: when the estimate falls on
    // the same side twice, the other end's value is halved so the bracket
    // closes from both sides.
    int side = 0;  // -1 last estimate replaced hi, +1 it replaced lo
    double est = lo;
    for (int step = 0; step < 20; step++) {
        est = (lo * fhi - hi * flo) / (fhi - flo);
        double fest = cubic_at(a3, a2, a1, a0, est);
        if (fest == 0.0) {
            break;
        }
        if ((fest > 0.0) == (fhi > 0.0)) {
            hi = est;
            fhi = fest;
            if (side == -1) {
                flo /= 2.0;
            }
            side = -1;
        } else {
            lo = est;
            flo = fest;
            if (side == 1) {
                fhi /= 2.0;
            }
            side = 1;
        }
        if (std::fabs(hi - lo) <= tolerance) {
            break;
        }
    }
    return est;
}

int css_affects_stemtip(const GRPSYL *gs_p)
{
    if (gs_p->beamloc == NOITEM) {
        return (stem_toward_other(gs_p) || all_on_other_staff(gs_p)) ? YES : NO;
    }
    if (gs_p->beamto != CS_SAME) {
        // A beam across staffs is placed with both staffs known anyway.
        return NO;
    }
    const GRPSYL *g_p = gs_p;
    while (g_p->beamloc != STARTITEM) {
        const GRPSYL *p_p = beam_prev(g_p);
        if (p_p == nullptr) {
            break;
        }
        g_p = p_p;
    }
    if (all_on_other_staff(g_p) && g_p->stemlen >= 0.0) {
        return YES;
    }
    for (; g_p != nullptr; g_p = beam_next(g_p)) {
        if (stem_toward_other(g_p)) {
            return YES;
        }
        if (g_p->beamloc == ENDITEM) {
            return (all_on_other_staff(g_p) && g_p->stemlen >= 0.0) ? YES : NO;
        }
    }
    return NO;
}

int css_affects_phrase(const STUFF *stuff_p, MAINLL *mll_p)
{
    MAINLL *pos_p = mll_p;
    for (GRPSYL *g_p = stuff_p->beggrp_p; g_p != nullptr; g_p = nextgrpsyl(g_p, &pos_p)) {
        if (g_p->grpcont == NOTES) {
            if (g_p->stemto == CS_ABOVE &&
                (stuff_p->place == PL_ABOVE || g_p->stemto_idx == g_p->nnotes - 1)) {
                return YES;
            }
            if (g_p->stemto == CS_BELOW && (stuff_p->place == PL_BELOW || g_p->stemto_idx == 0)) {
                return YES;
            }
        }
        if (g_p == stuff_p->endgrp_p) {
            break;
        }
    }
    return NO;
}
