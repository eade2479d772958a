// Curves and tuplets on the rectangle table.
#include "vlayout/curverect.h"

#include <algorithm>
#include <cmath>

#include "core/curve.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/rectab.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "core/stuff.h"
#include "music/csstieslur.h"
#include "postscript/tupgeom.h"
#include "vlayout/bendcurve.h"
#include "vlayout/curvepts.h"
#include "vlayout/relvert.h"
#include "vlayout/scoreindex.h"

namespace {

// A steep piece is covered by at most this many rectangles, so a slope
// near the vertical cannot fill the table.
constexpr int MAXPIECERECTS = 200;

// Fills the slot at Reclim before inc_reclim moves the limit on, so that slot has to exist on
// entry. The reference r is not used after the call.
void add_rect(double n, double s, double w, double e)
{
    RECTAB &r = Rectab[Reclim];
    r.n = static_cast<float>(n);
    r.s = static_cast<float>(s);
    r.w = static_cast<float>(w);
    r.e = static_cast<float>(e);
    inc_reclim();
}

const char *file_of(const MAINLL *m_p)
{
    return m_p != nullptr && m_p->inputfile != nullptr ? m_p->inputfile : "";
}

// A do_which other than 1 selects the ties, slurs, tablature slurs and bends. curve_list relies on
// this filter, because its default branch takes whatever is left to be a phrase mark.
bool wanted(int type, int do_which)
{
    if (do_which == 1) {
        return type == ST_PHRASE;
    }
    return type == ST_TIESLUR || type == ST_TABSLUR || type == ST_BEND;
}

// The point list of one curve item, unless cross-staff stems decide it.
void curve_list(MAINLL *mll_p, STUFF *st_p)
{
    // The cross-staff check gets the address of this copy, so mll_p still names the item's own
    // staff node when the points are built.
    MAINLL *pos_p = mll_p;
    switch (st_p->stuff_type) {
    case ST_TIESLUR:
        if (!css_affects_tieslurbend(st_p, &pos_p)) {
            tieslur_points(mll_p, st_p);
        }
        break;
    case ST_TABSLUR:
        tabslur_points(mll_p, st_p);
        break;
    case ST_BEND:
        if (!css_affects_tieslurbend(st_p, &pos_p)) {
            bend_points(mll_p, st_p);
        }
        break;
    default:  // ST_PHRASE
        if (!css_affects_phrase(st_p, mll_p)) {
            phrase_points(mll_p, st_p);
        }
        break;
    }
}

} // namespace

// The pass for PL_ABOVE has to come first for a staff, since it builds the lists and a later pass
// only reads them. The table gets its rectangles in each pass.
void docurve(MAINLL *feed_p, int s, int place, int do_which)
{
    debug(32, "docurve file=%s line=%d s=%d place=%d do_which=%d", file_of(feed_p),
          feed_p != nullptr ? feed_p->inputlineno : 0, s, place, do_which);
    double h = halfstaffhi(s);
    for (const StaffEntry &entry : staff_entries(score_index(feed_p), s)) {
        MAINLL *m_p = entry.mll_p;
        for (STUFF *st_p = m_p->u.staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
            if (!wanted(st_p->stuff_type, do_which)) {
                continue;
            }
            // The points are made once, in the first (upper) pass.
            if (place == PL_ABOVE) {
                curve_list(m_p, st_p);
            }
            // curve_list builds nothing here when cross-staff stems decide the item, so an item
            // with no list is normal and takes no room.
            if (st_p->crvlist_p != nullptr) {
                curverect(s, st_p, h);
            }
        }
    }
}

void curverect(int, const STUFF *stuff_p, double halfstaff)
{
    const CRVLIST *list_p = stuff_p->crvlist_p;
    // Bends and tablature slurs run straight between their points. For the others a straight piece
    // would cut across the bow, so each interval is split at its middle x on the curve: three
    // points give four pieces.
    bool straight = stuff_p->stuff_type == ST_BEND || stuff_p->stuff_type == ST_TABSLUR;
    for (const CRVLIST *p_p = list_p; p_p != nullptr && p_p->next != nullptr; p_p = p_p->next) {
        const CRVLIST *q_p = p_p->next;
        if (straight) {
            curvepiecerect(p_p->x, p_p->y, q_p->x, q_p->y, halfstaff);
            continue;
        }
        double xm = (p_p->x + q_p->x) / 2.0;
        double ym = curve_y_at_x(list_p, xm);
        curvepiecerect(p_p->x, p_p->y, xm, ym, halfstaff);
        curvepiecerect(xm, ym, q_p->x, q_p->y, halfstaff);
    }
}

void curvepiecerect(double x1, double y1, double x2, double y2, double halfstaff)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) {
        return;
    }
    // A piece with both ends inside the staff adds nothing. If just one end is outside, the whole
    // piece is covered.
    if (std::fabs(y1) < halfstaff && std::fabs(y2) < halfstaff) {
        return;
    }
    float margin = 2.0f * Stdpad;
    // This case must come before the slope is computed: equal x would divide by zero there, and a
    // slope of 0 would do so in dx. Clamping against 0 stretches the rectangle to the middle line,
    // so a level piece at y 0.2 reaches from 0.2 plus the margin down to 0.
    if (y1 == y2 || x1 == x2) {
        // Level, or upright with no slope to follow: one rectangle.
        add_rect(std::max(std::max(y1, y2) + margin, 0.0), std::min(std::min(y1, y2) - margin, 0.0),
                 std::min(x1, x2), std::max(x1, x2));
        return;
    }
    if (x2 < x1) {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    float m = static_cast<float>((y1 - y2) / (x1 - x2));
    float b = static_cast<float>(y1 - m * x1);
    // Along dx the piece rises or falls by one Stepsize: a slope of 0.5 gives slices two Stepsizes
    // wide. Steeper pieces get narrower slices, until the cap below widens them again.
    float dx = Stepsize / std::fabs(m);
    float span = static_cast<float>(x2 - x1);
    if (!(span / dx <= MAXPIECERECTS)) {
        dx = span / MAXPIECERECTS;
    }
    // The turn beyond the cap picks up a sliver that float rounding may leave before x2; otherwise
    // the break ends the loop.
    for (int i = 0; i <= MAXPIECERECTS; i++) {
        float x = static_cast<float>(x1) + i * dx;
        if (!(x < x2)) {
            break;
        }
        float xe = std::min(x + dx, static_cast<float>(x2));
        // The top is taken at the slice's higher end and the bottom at its lower end, so the
        // slanted line stays inside the rectangle. On a rising piece the top comes from the right
        // edge xe and the bottom from x.
        float n = (m > 0 ? m * xe : m * x) + b + margin;
        float s = (m < 0 ? m * xe : m * x) + b - margin;
        add_rect(std::max(n, 0.0f), std::min(s, 0.0f), x, xe);
    }
}

void dotuplet(MAINLL *feed_p, int s, int place)
{
    debug(32, "dotuplet file=%s line=%d s=%d place=%d", file_of(feed_p),
          feed_p != nullptr ? feed_p->inputlineno : 0, s, place);
    if (is_tab_staff(s)) {
        return;
    }
    for (const StaffEntry &entry : staff_entries(score_index(feed_p), s)) {
        MAINLL *m_p = entry.mll_p;
        STAFF *staff_p = m_p->u.staff_p;
        for (GRPSYL *list_p : staff_p->groups_p) {
            for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
                // Testing for the group that opens the tuplet handles each tuplet once, and a
                // tuplet of one group opens and closes on the same group. tupdir then leaves it to
                // the pass for its own side.
                if ((g_p->tuploc == STARTITEM || g_p->tuploc == LONEITEM) &&
                    g_p->printtup != PRINTTUP_NO && tupdir(g_p, staff_p) == place) {
                    onetuplet(staff_p, g_p, place);
                }
            }
        }
    }
}

void onetuplet(STAFF *staff_p, GRPSYL *first_p, int place)
{
    bool above = place == PL_ABOVE;
    double x1 = first_p->c[AX];
    double y1 = first_p->tupextend + (above ? first_p->c[RN] : first_p->c[RS]);
    GRPSYL *end_p = first_p;
    // An end mark counts only on a NORMAL group, so other groups that carry one are passed over. A
    // lone NORMAL group stops the loop at once and serves as both ends.
    while (end_p != nullptr &&
           !(end_p->grpvalue == NORMAL && (end_p->tuploc == ENDITEM || end_p->tuploc == LONEITEM))) {
        end_p = end_p->next;
    }
    if (end_p == nullptr) {
        pfatal("tuplet has no ENDITEM");
    }
    double x2 = end_p->c[AX];
    double y2 = end_p->tupextend + (above ? end_p->c[RN] : end_p->c[RS]);
    // Without a bracket only the number takes room, centred at the mean of the two end heights.
    // Its width comes from tupnumsize.
    if (!tupgetsbrack(first_p)) {
        float west = 0, east = 0, height = 0;
        tupnumsize(first_p, &west, &east, &height, staff_p);
        double mid = (y1 + y2) / 2.0;
        add_rect(mid + height / 2.0, mid - height / 2.0, west, east);
        return;
    }
    // The shift of the last group widens the bracket at both ends.
    double shift = getstemshift(end_p);
    linerects(x1 - shift, y1, x2 + shift, y2, above ? 1 : 2, halfstaffhi(end_p->staffno));
}
