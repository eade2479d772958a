// Splitting of user curves across scores.  Every length is in inches.
#include "vlayout/curvesplit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "vlayout/linesplit.h"

namespace {

// One unit of bulge. With staff scale 1, a bulge of 6 puts a point 6/24 = 0.25 inch off the chord.
constexpr double STEPSIZE = 1.0 / 24.0;
// Least length left for a piece at a score's edge. It keeps lengths positive where a point lies at
// or past the margin or pseudo bar, and decides when a point is too near the margin to keep both.
constexpr double MINPIECE = 0.1;

bool same_score(const COORD_INFO *a_p, const COORD_INFO *b_p)
{
    return a_p->page == b_p->page && a_p->score == b_p->score;
}

// Page decides first and score only breaks ties, so score 1 of page 3 comes after score 4 of page
// 2.
bool earlier(const COORD_INFO *a_p, const COORD_INFO *b_p)
{
    return a_p->page < b_p->page || (a_p->page == b_p->page && a_p->score < b_p->score);
}

// Relies on the S_CLEFSIG node coming directly after the score feed. A missing node or bar ends
// the run, with the curve's input file and line in the message, so callers use the result without
// a null check.
BAR *pseudo_bar_of(const MAINLL *feed_mll_p, const char *file, int line)
{
    if (feed_mll_p == nullptr || feed_mll_p->next == nullptr ||
        feed_mll_p->next->str != S_CLEFSIG || feed_mll_p->next->u.clefsig_p->bar_p == nullptr) {
        l_pfatal(file, line, "missing clefsig info after newscore");
    }
    return feed_mll_p->next->u.clefsig_p->bar_p;
}

// A new point array; the old one is kept, since the tag table may still
// point into it.
INPCOORD *new_points(int n)
{
    INPCOORD *list_p = new (std::nothrow) INPCOORD[static_cast<size_t>(n)];
    if (list_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    return list_p;
}

// Copies the vector into a fresh array and resets the count with it. References into the former
// coordlist stay readable afterwards, because that array is not freed.
void set_points(CURVE *curve_p, const std::vector<INPCOORD> &points)
{
    INPCOORD *list_p = new_points(static_cast<int>(points.size()));
    for (size_t i = 0; i < points.size(); i++) {
        list_p[i] = points[i];
    }
    curve_p->coordlist = list_p;
    curve_p->ncoord = static_cast<short>(points.size());
}

// A middle point bending a two-point piece by h.
INPCOORD middle(const INPCOORD &a, const INPCOORD &b, int h)
{
    INPCOORD m = a;
    m.hexpr_p = m.vexpr_p = nullptr;
    double len = b.hor - a.hor;
    m.hor = static_cast<float>((a.hor + b.hor) / 2.0);
    m.vert = static_cast<float>((a.vert + b.vert) / 2.0 +
                                h * STEPSIZE * std::sqrt(std::max(0.0, Score.scale * len)));
    return m;
}

const COORD_INFO *xinfo(const CURVE *c_p, int i)
{
    return find_coord(c_p->coordlist[i].hor_p);
}
const COORD_INFO *yinfo(const CURVE *c_p, int i)
{
    return find_coord(c_p->coordlist[i].vert_p);
}

// Returns 1 when point b is higher than point a, -1 when lower and 0 when level. Within one score
// the absolute y values are compared. Across scores those say nothing about shape, so the staff
// numbers decide first, a larger number counting as lower, and on equal staffs the heights above
// each point's own staff line.
int cmpcoords(const CURVE *curve_p, int a, int b)
{
    const COORD_INFO *ax_p = xinfo(curve_p, a);
    const COORD_INFO *ay_p = yinfo(curve_p, a);
    const COORD_INFO *bx_p = xinfo(curve_p, b);
    const COORD_INFO *by_p = yinfo(curve_p, b);
    if (ax_p == nullptr || ay_p == nullptr || bx_p == nullptr || by_p == nullptr) {
        pfatal("couldn't find coord info in cmpcoords");
    }
    double ya = curve_p->coordlist[a].vert;
    double yb = curve_p->coordlist[b].vert;
    if (!same_score(ax_p, bx_p)) {
        int sa = eff_staff(ay_p);
        int sb = eff_staff(by_p);
        if (sa != sb) {
            return sa >= sb ? 1 : -1;
        }
        ya -= getYstaff(ay_p->feed_p, sa);
        yb -= getYstaff(by_p->feed_p, sb);
    }
    return yb > ya ? 1 : (yb == ya ? 0 : -1);
}

// Votes on the bend around the pair i, i + 1: each comparison gives +1 when the inner point is
// higher than its outer neighbour. Heights 0, 1, 0 give 1 + 1 = 2, so the result is 1, upward. Two
// points alone always cancel to 0 and end in the user error.
int bulgedir(const CURVE *curve_p, int i, const char *file, int line)
{
    int last = curve_p->ncoord - 1;
    int c;
    if (i > 0 && i + 2 < curve_p->ncoord) {
        c = cmpcoords(curve_p, i - 1, i) + cmpcoords(curve_p, i + 2, i + 1);
        // The neighbours disagree, as in an S shape, so the first and last segments of the whole
        // curve decide instead.
        if (c == 0) {
            c = cmpcoords(curve_p, 0, 1) + cmpcoords(curve_p, last, last - 1);
        }
    } else {
        c = cmpcoords(curve_p, 0, 1) + cmpcoords(curve_p, last, last - 1);
        // At an end of a curve of four or more points, the segment next to that end adds a third
        // vote, which can settle a tie between the two end segments.
        if (curve_p->ncoord > 3) {
            c += i > 0 ? cmpcoords(curve_p, last - 1, last - 2) : cmpcoords(curve_p, 1, 2);
        }
    }
    if (c == 0) {
        l_ufatal(file, line, "can't determine curve bend direction; try specifying more points");
    }
    return c > 0 ? 1 : -1;
}

// Turns the bulge list of a two-point curve into real points, spaced evenly along the chord and
// offset at right angles to it. Curves with another point count are left alone. Clearing the list
// at the end keeps a later pass from applying the bulges again.
void calc_bulge(CURVE *curve_p, const char *file, int line, bool crosses)
{
    if (curve_p->ncoord != 2) {
        return;
    }
    const INPCOORD &p1 = curve_p->coordlist[0];
    const INPCOORD &p2 = curve_p->coordlist[1];
    const COORD_INFO *x1_p = xinfo(curve_p, 0);
    const COORD_INFO *y1_p = yinfo(curve_p, 0);
    const COORD_INFO *x2_p = xinfo(curve_p, 1);
    const COORD_INFO *y2_p = yinfo(curve_p, 1);
    double g = get_staffscale(x1_p, y1_p, x2_p, y2_p);
    double dx, dy;
    // Across scores the plain coordinate differences are meaningless, so dx becomes the effective
    // length through the scores, and dy the change in height against the staff, or against each
    // score's pseudo bar when the staffs differ.
    if (crosses && x1_p != nullptr && x2_p != nullptr && y1_p != nullptr && y2_p != nullptr) {
        BAR *pbar2_p = pseudo_bar_of(x2_p->feed_p, file, line);
        BAR *pbar1_p = pseudo_bar_of(x1_p->feed_p, file, line);
        dx = find_effXlength(std::max(MINPIECE, score_right_limit(x1_p->feed_p) - p1.hor),
                             std::max(MINPIECE, static_cast<double>(p2.hor - pbar2_p->c[AX])), x1_p, x2_p, nullptr);
        int s1 = eff_staff(y1_p);
        if (s1 == eff_staff(y2_p)) {
            dy = g * ((getYstaff(x1_p->feed_p, s1) - p1.vert) -
                      (getYstaff(x2_p->feed_p, s1) - p2.vert));
        } else {
            dy = (pbar1_p->c[AY] - p1.vert) - (pbar2_p->c[AY] - p2.vert);
        }
    } else {
        dx = p2.hor - p1.hor;
        dy = p2.vert - p1.vert;
    }
    double t = std::sqrt(dx * dx + dy * dy);
    // The chord length is a divisor below, so coinciding ends must stop here.
    if (t < 0.0001) {
        l_ufatal(file, line, "curve endpoints too close together");
    }
    int n = curve_p->nbulge;
    std::vector<INPCOORD> points{p1};
    for (int j = 1; j <= n; j++) {
        INPCOORD p = p1;
        p.hexpr_p = p.vexpr_p = nullptr;
        // Bulge j lies at j/(n + 1) of the chord: two bulges on a level 3 inch chord land 1 and 2
        // inches from the first point. The two lines after the offset turn (along, across) into
        // the chord's direction.
        double along = t * j / (n + 1);
        double across = g * curve_p->bulgelist[j - 1] * STEPSIZE;
        p.hor = static_cast<float>(p.hor + along * dx / t - across * dy / t);
        p.vert = static_cast<float>(p.vert + across * dx / t + along * dy / t);
        points.push_back(p);
    }
    points.push_back(p2);
    set_points(curve_p, points);
    curve_p->bulgelist = nullptr;
    curve_p->nbulge = 0;
}

// A three-point curve across a score wholly between the curve's ends.
void add_crv_seg(const SEGINFO &seg, double slope, double offset, int staffno, int curvetype,
                 int h, double staffscale, const char *file, int line,
                 std::unordered_set<const MAINLL *> *pieces_p)
{
    MAINLL *staff_p = seg.mll_p->next;
    // Stops at the first bar, so a staff absent from this score is reported rather than taken from
    // a later one.
    while (staff_p != nullptr && staff_p->str != S_BAR &&
           !(staff_p->str == S_STAFF && staff_p->u.staff_p->staffno == staffno)) {
        staff_p = staff_p->next;
    }
    if (staff_p == nullptr || staff_p->str != S_STAFF) {
        pfatal("couldn't find Y of staff");
    }
    BAR *pbar_p = pseudo_bar_of(seg.mll_p, file, line);
    double x0 = pbar_p->c[AX];
    double x1 = score_right_limit(seg.mll_p);
    double width = x1 - x0;
    double base = staff_p->u.staff_p->c[AY] + offset;
    double d = h * STEPSIZE * staffscale;
    std::vector<INPCOORD> points(3);
    const double xs[3] = {x0, (x0 + x1) / 2.0, x1};
    // Ends sit d below the sloping baseline and the middle d above it. With h = 1 and scale 1 that
    // is 1/24 each way, an arch 1/12 inch high; h = -1 turns it over.
    const double ys[3] = {base - d + slope * seg.xlength, base + d + slope * (seg.xlength + width / 2),
                          base - d + slope * (seg.xlength + width)};
    for (int k = 0; k < 3; k++) {
        points[k].hor_p = pbar_p->c;
        points[k].vert_p = staff_p->u.staff_p->c;
        points[k].hor = static_cast<float>(xs[k]);
        points[k].vert = static_cast<float>(ys[k]);
    }
    MAINLL *new_p = newMAINLLstruct(S_CURVE, line);
    new_p->inputfile = file;
    new_p->u.curve_p->curvetype = static_cast<short>(curvetype);
    set_points(new_p->u.curve_p, points);
    MAINLL *bar_p = seg.mll_p->next;
    while (bar_p != nullptr && bar_p->str != S_BAR) {
        bar_p = bar_p->next;
    }
    if (bar_p == nullptr) {
        pfatal("couldn't find bar when adding curve segment");
    }
    insertMAINLL(new_p, bar_p->prev);
    if (pieces_p != nullptr) {
        pieces_p->insert(new_p);
    }
}

// Splits at the first crossing pair; returns the new curve of the rest,
// or NULL when nothing is left to split.
MAINLL *split_once(MAINLL *mll_p, double &staffscale, int &h,
                   std::unordered_set<const MAINLL *> *pieces_p)
{
    const char *file = mll_p->inputfile;
    int line = mll_p->inputlineno;
    CURVE *curve_p = mll_p->u.curve_p;
    const COORD_INFO *first_p = nullptr;
    bool crosses = false;
    for (int i = 0; i < curve_p->ncoord; i++) {
        const COORD_INFO *x_p = xinfo(curve_p, i);
        const COORD_INFO *y_p = yinfo(curve_p, i);
        if (x_p == nullptr || y_p == nullptr) {
            continue;
        }
        // One invisible point removes the whole curve, not just the segment that touches it.
        if (is_invis(x_p) == YES || is_invis(y_p) == YES) {
            // Not drawn; only unlinked, as the tag table may point into it.
            unlinkMAINLL(mll_p);
            return nullptr;
        }
        coordcheck(x_p, y_p, file, line);
        // Built-in coordinates are left out of the crossing test; only the other points' scores
        // are compared.
        if (is_builtin(x_p) == YES) {
            continue;
        }
        if (first_p == nullptr) {
            first_p = x_p;
        } else if (!same_score(first_p, x_p)) {
            crosses = true;
        }
    }
    int last = curve_p->ncoord - 1;
    // A negative scale means not yet known. It is worked out once, from the ends of the curve as
    // first seen, and then holds for the pieces too.
    if (staffscale < 0.0) {
        staffscale = get_staffscale(xinfo(curve_p, 0), yinfo(curve_p, 0), xinfo(curve_p, last),
                                    yinfo(curve_p, last));
    }
    if (curve_p->nbulge > 0) {
        int sum = 0;
        for (int b = 0; b < curve_p->nbulge; b++) {
            sum = static_cast<int>(sum + curve_p->bulgelist[b]);
        }
        // Must be read before calc_bulge, which clears the list. Bulges of 3 and -3 sum to 0,
        // leaving h undecided for bulgedir to settle from the points.
        h = sum > 0 ? 1 : (sum < 0 ? -1 : 0);
        calc_bulge(curve_p, file, line, crosses);
        fix_inpcoords(mll_p);
        // The bulges are points now.
        last = curve_p->ncoord - 1;
    }
    if (!crosses) {
        return nullptr;
    }
    int i = 0;
    for (; i + 1 < curve_p->ncoord; i++) {
        const COORD_INFO *infos[4] = {xinfo(curve_p, i), yinfo(curve_p, i), xinfo(curve_p, i + 1),
                                      yinfo(curve_p, i + 1)};
        bool usable = true;
        for (const COORD_INFO *p : infos) {
            usable = usable && p != nullptr && is_builtin(p) == NO;
        }
        if (usable && !(same_score(infos[0], infos[1]) && same_score(infos[0], infos[2]) &&
                        same_score(infos[0], infos[3]))) {
            break;
        }
    }
    if (i + 1 >= curve_p->ncoord) {
        return nullptr;
    }
    const COORD_INFO *xi_p = xinfo(curve_p, i);
    const COORD_INFO *xn_p = xinfo(curve_p, i + 1);
    if (earlier(xn_p, xi_p)) {
        l_ufatal(file, line, "can't draw curve backwards to previous score");
    }
    if (h == 0) {
        h = bulgedir(curve_p, i, file, line);
    }
    int l = eff_staff(yinfo(curve_p, i));
    // A vertical reference to a bar does not select a staff of its own here, so the left point's
    // staff is used at both ends.
    int m = (yinfo(curve_p, i + 1)->flags & CT_BAR) != 0 ? l : eff_staff(yinfo(curve_p, i + 1));
    BAR *pbar_p = pseudo_bar_of(xn_p->feed_p, file, line);

    // The rest, from a new first point at the pseudo bar.
    const INPCOORD &next = curve_p->coordlist[i + 1];
    INPCOORD start = next;
    start.hexpr_p = start.vexpr_p = nullptr;
    start.hor_p = pbar_p->c;
    // Normally the pseudo bar's x, but pulled left when the next point is too near: with the bar
    // at 1.0 and the point at 1.05, the piece starts at 0.95.
    start.hor = std::min(pbar_p->c[AX], static_cast<float>(next.hor - MINPIECE));
    std::vector<INPCOORD> rest{start};
    for (int k = i + 1; k <= last; k++) {
        rest.push_back(curve_p->coordlist[k]);
    }

    // The old curve ends at the right limit of the score it leaves.
    const INPCOORD &p0 = curve_p->coordlist[0];
    double J = std::max(MINPIECE, score_right_limit(xi_p->feed_p) - p0.hor);
    INPCOORD margin = p0;
    margin.hexpr_p = margin.vexpr_p = nullptr;
    margin.hor = static_cast<float>(p0.hor + J);
    margin.vert_p = curve_p->coordlist[i].vert_p;
    margin.vert = curve_p->coordlist[i].vert;

    double len2 = rest[1].hor - rest[0].hor;
    std::vector<SEGINFO> segs;
    double total = find_effXlength(J, len2, xi_p, xn_p, &segs);
    double a = curve_p->coordlist[i].vert - getYstaff(xi_p->feed_p, l);
    double b = rest[0].vert - getYstaff(xn_p->feed_p, m);
    // Slope of the line joining the two ends, with heights taken against the staffs. It is worked
    // out per score because the distance between staffs l and m can differ. On one staff, with a =
    // 0.5, b = 0.3 and total = 4, it is -0.05 per inch.
    auto slope_in = [&](MAINLL *feed_p) {
        // No length (an end left of its pseudo bar): no slope, not infinity.
        return total > 0.0001
                   ? ((getYstaff(feed_p, m) + b) - (getYstaff(feed_p, l) + a)) / total
                   : 0.0;
    };
    margin.vert = static_cast<float>(margin.vert + J * slope_in(xi_p->feed_p));
    // Works backward from the next point: with slope -0.05 and len2 = 2, the start lies 0.1 higher
    // than that point, on the same line the margin end was moved to.
    rest[0].vert = static_cast<float>(rest[0].vert - len2 * slope_in(xn_p->feed_p));
    for (const SEGINFO &seg : segs) {
        add_crv_seg(seg, slope_in(seg.mll_p), a, l, curve_p->curvetype, h, staffscale, file, line,
                    pieces_p);
    }

    std::vector<INPCOORD> kept(curve_p->coordlist, curve_p->coordlist + i + 1);
    // A margin point almost on top of point i is dropped when i > 1, and the piece ends at point
    // i. When i is 1, point 1 is dropped instead and a computed middle replaces it. Either way the
    // kept piece has at least three points.
    bool too_close = i > 0 && margin.hor - curve_p->coordlist[i].hor < MINPIECE;
    if (!too_close || i == 1) {
        if (too_close) {
            kept.resize(1);
        }
        if (kept.size() == 1) {
            kept.push_back(middle(kept[0], margin, h));
        }
        kept.push_back(margin);
    }
    // Only the point after the crossing was left, so a middle point is needed to bring this piece
    // to three points and give it the common bend.
    if (rest.size() == 2) {
        rest.insert(rest.begin() + 1, middle(rest[0], rest[1], h));
    }
    set_points(curve_p, kept);
    MAINLL *new_p = newMAINLLstruct(S_CURVE, line);
    new_p->inputfile = file;
    new_p->u.curve_p->curvetype = curve_p->curvetype;
    set_points(new_p->u.curve_p, rest);
    // Skips the clefsig node, whose presence pseudo_bar_of has already checked, and looks for the
    // first bar of the score that holds the rest.
    MAINLL *bar_p = xn_p->feed_p->next->next;
    while (bar_p != nullptr && bar_p->str != S_BAR) {
        bar_p = bar_p->next;
    }
    if (bar_p == nullptr) {
        pfatal("couldn't find bar when adding curve segment");
    }
    insertMAINLL(new_p, bar_p->prev);
    if (pieces_p != nullptr) {
        pieces_p->insert(new_p);
    }
    // The rest may cross further scores, so chkcurve passes it back in.
    return new_p;
}

}  // namespace

// A staff's own scale applies only when all four coordinates belong to that same valid staff. Any
// null, out of range or differing staff falls back to the score-wide scale.
double get_staffscale(const COORD_INFO *a_p, const COORD_INFO *b_p, const COORD_INFO *c_p,
                      const COORD_INFO *d_p)
{
    if (a_p == nullptr || b_p == nullptr || c_p == nullptr || d_p == nullptr) {
        return Score.staffscale;
    }
    int s = a_p->staffno;
    if (s < 1 || s > MAXSTAFFS || b_p->staffno != s || c_p->staffno != s || d_p->staffno != s) {
        return Score.staffscale;
    }
    return svpath(s, STAFFSCALE)->staffscale;
}

// A negative staffscale asks for the scale to be taken from the curve's ends. h starts at 0,
// undecided, and once set it gives all later pieces the same bend. The loop ends when split_once
// finds no crossing left or removes an invisible curve.
void chkcurve(MAINLL *mll_p, double staffscale, std::unordered_set<const MAINLL *> *pieces_p)
{
    int h = 0;
    // Each pass cuts off one score; a loop rather than recursion keeps a
    // curve over many scores off the stack.
    while (mll_p != nullptr) {
        mll_p = split_once(mll_p, staffscale, h, pieces_p);
    }
}
