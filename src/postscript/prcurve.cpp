// Curves drawn.
#include "postscript/prcurve.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "postscript/lines.h"

namespace {

constexpr double PI = std::numbers::pi;

// Points of a computed curve as two arrays.
int crv_arrays(const CRVLIST *crv_p, std::vector<float> *xs, std::vector<float> *ys)
{
    // A null list leaves both arrays empty and gives 0, which the callers meet with their own
    // minimum count: pr_allcurve draws nothing below 2 points, while pr_bend and pr_tabslur call
    // pfatal.
    for (const CRVLIST *p_p = crv_p; p_p != nullptr; p_p = p_p->next) {
        xs->push_back(p_p->x);
        ys->push_back(p_p->y);
    }
    return static_cast<int>(xs->size());
}

bool all_finite(const float *x, const float *y, int num)
{
    for (int i = 0; i < num; i++) {
        if (!std::isfinite(x[i]) || !std::isfinite(y[i])) {
            return false;
        }
    }
    return true;
}

// The Bezier path through the points, from the current point at the first.
void bezier_path(std::vector<CURVEINFO> &info)
{
    int n = static_cast<int>(info.size());
    calccurve(info.data(), n);
    for (int i = 0; i + 1 < n; i++) {
        do_curveto(info[i].c1x, info[i].c1y, info[i].c2x, info[i].c2y, info[i + 1].x,
                   info[i + 1].y);
    }
}

} // namespace

void pr_phrase(const CRVLIST *crv_p, int linetype, int filled, int staffno)
{
    std::vector<float> xs, ys;
    int n = crv_arrays(crv_p, &xs, &ys);
    if (filled == YES) {
        // The staff's scale thins the shape on small staffs: at scale 0.5 the middle is at most
        // 0.75 points thick. linetype plays no part in a filled curve.
        double scale = svpath(staffno, STAFFSCALE)->staffscale;
        pr_allcurve(xs.data(), ys.data(), n, 1.5 / 72.0 * scale, YES);
    } else {
        do_linetype(linetype);
        pr_allcurve(xs.data(), ys.data(), n, 0.0, NO);
    }
}

void calccurve(CURVEINFO *info, int num)
{
    // All lengths come first, since the bend at a point needs the segments on both sides of it. A
    // zero length would later be a divisor.
    for (int i = 0; i + 1 < num; i++) {
        double len = std::hypot((double)info[i + 1].x - info[i].x, (double)info[i + 1].y - info[i].y);
        if (len == 0.0) {
            ufatal("two curve points are equal");
        }
        info[i].len = static_cast<float>(len);
    }
    for (int i = 1; i + 1 < num; i++) {
        double a = info[i - 1].len, b = info[i].len;
        double d = std::hypot((double)info[i + 1].x - info[i - 1].x,
                              (double)info[i + 1].y - info[i - 1].y);
        // Law of cosines for the angle between the two chords at point i: pi on a straight run,
        // pi/2 at a square corner. For (0,0), (1,0), (1,1) a = b = 1 and d * d = 2, so the cosine
        // is 0.
        double cosine = (a * a + b * b - d * d) / (2.0 * a * b);
        // Rounding on a straight run can push the cosine just below -1, where acos would give NaN.
        if (cosine < -1.0) {
            cosine = -1.0;
        }
        // A cosine of 1 means an angle of 0, for which the tangent taken below has no usable
        // value. The negated test catches NaN as well.
        if (!(cosine < 1.0)) {
            ufatal("curve bends all the way back on itself");
        }
        info[i].bendang = static_cast<float>(std::acos(cosine));

        const CURVEINFO &p = info[i - 1], &q = info[i], &r = info[i + 1];
        bool same;
        // The sign is 1 for a right turn and -1 for a left turn, seen along the path. A vertical
        // first chord has no slope to extend to r.x, so it is decided by the side r lies on.
        if (p.x == q.x) {
            same = (q.y > p.y) == (q.x <= r.x);
        } else {
            double line_y = p.y + ((double)q.y - p.y) / ((double)q.x - p.x) * ((double)r.x - p.x);
            same = (line_y > r.y) == (q.x > p.x);
        }
        info[i].bendsign = same ? 1 : -1;
    }
    // An end point has no bend of its own and borrows its neighbour's, so with three points each
    // segment gets a symmetric arc.
    if (num >= 3) {
        info[0].bendang = info[1].bendang;
        info[0].bendsign = info[1].bendsign;
        info[num - 1].bendang = info[num - 2].bendang;
        info[num - 1].bendsign = info[num - 2].bendsign;
    } else {
        // Two points: no turn anywhere, the straight chord.
        for (int i = 0; i < num; i++) {
            info[i].bendang = static_cast<float>(PI);
            info[i].bendsign = 1;
        }
    }
    for (int i = 0; i < num; i++) {
        // bendsign x tan((pi - bendang) / 2): 0 on a straight run.
        double t = info[i].bendsign * std::tan((PI - info[i].bendang) / 2.0);
        info[i].ctlang = std::isfinite(t) ? static_cast<float>(t) : 0.0f;
    }
    for (int i = 0; i + 1 < num; i++) {
        findcontrol(info, i);
    }
}

// Control points stand at one and two thirds of the chord, moved to its left by a third of its
// length times ctlang. Both segments at a point share that ctlang, so their tangents meet halfway
// between the chords and the join is smooth. For (0,0) to (3,0) with ctlang 1 at both ends they
// are (1,1) and (2,1).
void findcontrol(CURVEINFO *info, int i)
{
    CURVEINFO &p = info[i];
    const CURVEINFO &q = info[i + 1];
    double len = p.len;
    double e = ((double)q.x - p.x) / len;
    double m = ((double)q.y - p.y) / len;
    double k1 = len * p.ctlang / 3.0;
    double k2 = len * q.ctlang / 3.0;
    p.c1x = static_cast<float>(p.x + len * e / 3.0 - k1 * m);
    p.c1y = static_cast<float>(p.y + len * m / 3.0 + k1 * e);
    p.c2x = static_cast<float>(p.x + 2.0 * len * e / 3.0 - k2 * m);
    p.c2y = static_cast<float>(p.y + 2.0 * len * m / 3.0 + k2 * e);
}

void pr_allcurve(float *x, float *y, int num, double cwid, int filled)
{
    if (num < 2 || !all_finite(x, y, num) || (filled == YES && !std::isfinite(cwid))) {
        // Nothing sensible can be drawn; a page with a stray path is worse.
        debug(512, "curve of %d points with no usable coordinates not drawn", num);
        return;
    }
    std::vector<CURVEINFO> info(num);
    for (int i = 0; i < num; i++) {
        info[i].x = x[i];
        info[i].y = y[i];
    }
    if (filled != YES) {
        do_newpath();
        do_moveto(x[0], y[0]);
        bezier_path(info);
        do_stroke();
        return;
    }

    // Lengths first, so equal points are refused before anything is written.
    std::vector<double> len(num, 0.0);
    double total = 0.0;
    for (int i = 0; i + 1 < num; i++) {
        len[i] = std::hypot((double)x[i + 1] - x[i], (double)y[i + 1] - y[i]);
        if (len[i] == 0.0) {
            ufatal("two curve points are equal");
        }
        total += len[i];
    }
    // Thickness grows from the fraction thin at each end to full at distance taper. Both formulas
    // join without a jump, at totals of 1/2 and 2/3 inch. A curve of 0.4 inch has taper 0.267 and
    // thin 0.28, so its middle reaches only 0.82 of cwid.
    double taper = total > 0.5 ? 1.0 / 3.0 : total * 2.0 / 3.0;
    double thin = total > 2.0 / 3.0 ? 0.2 : (1.0 - 0.75 * total) * 0.4;
    std::vector<double> ox(num), oy(num);
    double along = 0.0;
    for (int i = 0; i < num; i++) {
        // Distance along the chords to the nearer end, which makes the taper symmetric.
        double m = std::fmin(along, total - along);
        double half = m > taper ? cwid / 2.0 : cwid / 2.0 * (thin + m * (1.0 - thin) / taper);
        int a = i > 0 ? i - 1 : 0;
        int b = i + 1 < num ? i + 1 : num - 1;
        double dx = (double)x[b] - x[a], dy = (double)y[b] - y[a];
        double d = std::hypot(dx, dy);
        if (d == 0.0) {
            // Neighbours on top of each other: offset square to this point's
            // own chord instead.
            b = i + 1 < num ? i + 1 : i;
            a = b - 1;
            dx = (double)x[b] - x[a];
            dy = (double)y[b] - y[a];
            d = std::hypot(dx, dy);
        }
        // The offset is square to the chord between the neighbours and points left of the
        // direction of travel; half is the thickness on one side only.
        ox[i] = -dy / d * half;
        oy[i] = dx / d * half;
        if (i + 1 < num) {
            along += len[i];
        }
    }

    std::vector<CURVEINFO> upper(num), lower(num);
    for (int i = 0; i < num; i++) {
        upper[i].x = static_cast<float>(x[i] + ox[i]);
        upper[i].y = static_cast<float>(y[i] + oy[i]);
        // The lower side is stored from last point to first, so the outline runs out along one
        // side and back along the other.
        int j = num - 1 - i;
        lower[i].x = static_cast<float>(x[j] - ox[j]);
        lower[i].y = static_cast<float>(y[j] - oy[j]);
    }
    do_newpath();
    do_moveto(x[0], y[0]);
    do_line(upper[0].x, upper[0].y);
    bezier_path(upper);
    // Crosses the far end and puts the current point on lower[0], where bezier_path needs it.
    do_line(lower[0].x, lower[0].y);
    bezier_path(lower);
    do_fill();
}

void pr_bend(const CRVLIST *crv_p)
{
    std::vector<float> xs, ys;
    if (crv_arrays(crv_p, &xs, &ys) < 3) {
        pfatal("invalid bend crvlist");
    }
    if (!all_finite(xs.data(), ys.data(), 3)) {
        return;
    }
    do_linetype(LINE_NORMAL);
    do_newpath();
    do_moveto(xs[0], ys[0]);
    do_line(xs[1], ys[1]);
    do_line(xs[2], ys[2]);
    do_stroke();
}

void pr_tabslur(const CRVLIST *crv_p, int linetype)
{
    std::vector<float> xs, ys;
    if (crv_arrays(crv_p, &xs, &ys) < 2) {
        pfatal("invalid tabslur crvlist");
    }
    if (!all_finite(xs.data(), ys.data(), 2)) {
        return;
    }
    // The wavy line has its own drawer, so do_linetype is not called for it.
    if (linetype == LINE_WAVY) {
        draw_wavy(xs[0], ys[0], xs[1], ys[1]);
        return;
    }
    do_linetype(linetype);
    draw_line(xs[0], ys[0], xs[1], ys[1]);
}

void pr_sm_bend(double x, double y)
{
    // The mark rises to the right and steepens as it goes, about 3.9 points wide and 5.25 high. It
    // is stroked in whatever line type is in force, and its size does not follow the staff scale.
    float xs[4] = {static_cast<float>(x), static_cast<float>(x + 1.0 / 48.0),
                   static_cast<float>(x + 0.05), static_cast<float>(x + 0.0541667)};
    float ys[4] = {static_cast<float>(y), static_cast<float>(y + 1.0 / 120.0),
                   static_cast<float>(y + 0.05), static_cast<float>(y + 0.0729167)};
    pr_allcurve(xs, ys, 4, 0.0, NO);
}
