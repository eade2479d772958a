// Relative vertical placement of staffs, groups and beams on the rectangle
// table, and the per-staff extents that the staff spacing reads.
#include "vlayout/relvert.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pending.h"
#include "core/range.h"
#include "core/rectab.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "music/bar.h"
#include "postscript/layoutqry.h"
#include "vlayout/curverect.h"
#include "text/fonts.h"
#include "vlayout/lyrmarks.h"
#include "vlayout/scoreindex.h"
#include "vlayout/stackstuff.h"

namespace {

constexpr int C_DOT = 54;  // "dot" in music font 117

// A line steep enough to need more pieces than this is covered with this
// many, each reaching the outer end of its piece; beams never come close.
constexpr int MAXLINERECTS = 1000;

// Ends closer than this (inches) are one x: no slope is taken between them.
constexpr double MINLINEDX = 1e-6;

const char *file_of(const MAINLL *mll_p)
{
    return mll_p != nullptr && mll_p->inputfile != nullptr ? mll_p->inputfile : "";
}

int line_of(const MAINLL *mll_p)
{
    return mll_p != nullptr ? mll_p->inputlineno : 0;
}

// Commits one rectangle at Reclim.  Layout never makes a coordinate that is
// not a number; if one gets here it is a bug, stopped before it can spread
// into the staff extents and onto the page.
void add_rect(double n, double s, double w, double e)
{
    if (!std::isfinite(n) || !std::isfinite(s) || !std::isfinite(w) || !std::isfinite(e)) {
        pfatal("rectangle with an edge that is not a finite number (n %f, s %f, w %f, e %f)", n, s,
               w, e);
    }
    RECTAB &r = Rectab[static_cast<std::size_t>(Reclim)];
    r.n = static_cast<float>(n);
    r.s = static_cast<float>(s);
    r.w = static_cast<float>(w);
    r.e = static_cast<float>(e);
    r.relevant = 0;
    r.tried = 0;
    inc_reclim();
}

// A rectangle on the side being placed: above it reaches from the middle
// line up to `top`, below from `bottom` up to it.
void add_side_rect(int place, double top, double bottom, double w, double e)
{
    if (place == PL_ABOVE) {
        add_rect(std::max(top, 0.0), 0.0, w, e);
    } else {
        add_rect(0.0, std::min(bottom, 0.0), w, e);
    }
}

// The number over a multirest or measure repeat is drawn from the first
// visible voice of the measure, which must be the multirest or repeat.
bool mrnum_drawable(const STAFF *staff_p)
{
    for (int v = 0; v < MAXVOICES; v++) {
        if (vvpath(staff_p->staffno, v + 1, VISIBLE)->visible) {
            const GRPSYL *gs_p = staff_p->groups_p[v];
            return gs_p != nullptr && (gs_p->grpcont == NOTES || gs_p->grpcont == REST);
        }
    }
    return false;
}

// A note's own y, or `fallback` for a note without coordinates.
double note_y(const NOTE *note_p, double fallback)
{
    return note_p->c != nullptr ? note_p->c[RY] : fallback;
}

// The dots and accidentals of a group's notes on its own staff, on both
// sides: they may stick out of the group's box.
void note_rects(const GRPSYL *gs_p)
{
    if (gs_p->notelist == nullptr) {
        return;
    }
    for (int n = 0; n < gs_p->nnotes; n++) {
        // Notes that a cross-staff stem puts on the other staff take room there.
        if ((gs_p->stemto == CS_ABOVE && n <= gs_p->stemto_idx) ||
            (gs_p->stemto == CS_BELOW && n >= gs_p->stemto_idx)) {
            continue;
        }
        const NOTE *note_p = &gs_p->notelist[n];
        bool outer_dot = (n == 0 && note_p->ydotr > 0.0f) ||
                         (n == gs_p->nnotes - 1 && note_p->ydotr < 0.0f);
        if (gs_p->dots > 0 && note_p->stepsup % 2 == 0 && outer_dot) {
            int size = note_p->notesize == SMALL ? 7 : 12;
            double h = Stdpad + Staffscale * ascent(FONT_MUSIC, size, C_DOT);
            double y = gs_p->c[RY] + note_p->ydotr;
            double x = gs_p->c[AX] + gs_p->xdotr;
            add_rect(y + h, y - h, x - h, x + h + (gs_p->dots - 1) * 2.0 * (h + Stdpad));
        }
        if (has_accs(note_p->acclist) && note_p->c != nullptr) {
            float asc = 0.0f;
            float des = 0.0f;
            float wid = 0.0f;
            accdimen(note_p, &asc, &des, &wid);
            double w = gs_p->c[AX] + note_p->accwest;
            double y = note_y(note_p, 0.0);
            add_rect(y + asc * Staffscale, y - des * Staffscale, w, w + wid * Staffscale);
        }
    }
}

// The mark levels of one side, in order; an empty level ends the side.
void domarks(MAINLL *feed_p, int s, int place)
{
    const char *order = svpath(s, ABOVEORDER + place)->markorder[place];
    for (int level = 1; level <= 9; level++) {
        long mask = 0;
        for (int k = 0; k < NUM_MARK; k++) {
            if (order[k] == level) {
                mask |= 1L << k;
            }
        }
        if (mask == 0) {
            break;
        }
        if (mask == 1L << MK_LYRICS) {
            dolyrics(feed_p, s, place);
        } else if (mask == 1L << MK_ENDING) {
            if (place == PL_ABOVE) {
                doendings(feed_p, s);
            }
        } else if (mask == 1L << MK_REHEARSAL) {
            if (place == PL_ABOVE) {
                dorehears(feed_p, s);
            }
        } else if (mask == 1L << MK_PEDAL) {
            if (place == PL_BELOW) {
                dopedal(feed_p, s);
            }
        } else {
            domiscstuff(feed_p, s, place, mask);
        }
    }
}

// Everything of staff s on one side, in the order later items must see the
// earlier ones.
void doside(MAINLL *feed_p, int s, int place)
{
    Reclim = 0;
    dostaff(s, place);
    dogroups(feed_p, s, place);
    dobeamalt(feed_p, s, place);
    docurve(feed_p, s, place, 0);
    dotuplet(feed_p, s, place);
    docurve(feed_p, s, place, 1);
    domarks(feed_p, s, place);
}

}  // namespace

void relvert()
{
    debug(16, "relvert");
    initstructs();
    MAINLL *mll_p = Mainllhc_p;
    for (; mll_p != nullptr && mll_p->str != S_FEED; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        }
    }
    init_rectab();
    hold_score_index(true);
    while (mll_p != nullptr) {
        const ScoreIndex &index = score_index(mll_p);
        if (index.has_bar) {
            for (int s = 1; s <= Score.staffs && s <= MAXSTAFFS; s++) {
                if (svpath(s, VISIBLE)->visible == YES) {
                    procstaff(mll_p, s);
                }
            }
        }
        // The store moves on to the next FEED.
        for (MAINLL *ssv_p : index.ssvs) {
            asgnssv(ssv_p->u.ssv_p);
        }
        mll_p = index.end_p;
    }
    hold_score_index(false);
    free_rectab();
}

void procstaff(MAINLL *feed_p, int s)
{
    debug(32, "procstaff file=%s line=%d s=%d", file_of(feed_p), line_of(feed_p), s);
    set_staffscale(s);
    double least = staffvertspace(s) / 2.0 + 3.0 * Stepsize;

    doside(feed_p, s, PL_ABOVE);
    double north = least;
    for (int i = 0; i < Reclim; i++) {
        north = std::max(north, static_cast<double>(Rectab[static_cast<std::size_t>(i)].n));
    }

    doside(feed_p, s, PL_BELOW);
    double south = -least;
    for (int i = 0; i < Reclim; i++) {
        south = std::min(south, static_cast<double>(Rectab[static_cast<std::size_t>(i)].s));
    }

    // Between staffs only the marks stack, on a floor at the middle line.
    Reclim = 0;
    add_rect(0.0, 0.0, 0.0, Score.pagewidth / Score.scale);
    domarks(feed_p, s, PL_BETWEEN);
    double between = 0.0;
    for (int i = 0; i < Reclim; i++) {
        between = std::max(between, static_cast<double>(Rectab[static_cast<std::size_t>(i)].n));
    }

    if (!std::isfinite(north) || !std::isfinite(south) || !std::isfinite(between)) {
        l_pfatal(file_of(feed_p), line_of(feed_p),
                 "staff %d extents are not finite numbers (north %f, south %f, between %f)", s,
                 north, south, between);
    }
    for (const StaffEntry &entry : staff_entries(score_index(feed_p), s)) {
        STAFF *staff_p = entry.mll_p->u.staff_p;
        staff_p->c[RN] = static_cast<float>(north);
        staff_p->c[RY] = 0.0f;
        staff_p->c[RS] = static_cast<float>(south);
        staff_p->betweenheight = static_cast<float>(between);
    }
}

void dostaff(int s, int place)
{
    debug(32, "dostaff s=%d place=%d", s, place);
    double edge = halfstaffhi(s) + Stdpad;
    add_side_rect(place, edge, -edge, 0.0, Score.pagewidth / Score.scale);
}

void dogroups(MAINLL *feed_p, int s, int place)
{
    debug(32, "dogroups file=%s line=%d s=%d place=%d", file_of(feed_p), line_of(feed_p), s, place);
    const ScoreIndex &index = score_index(feed_p);
    savessvstate();
    std::size_t applied = 0;
    for (const StaffEntry &entry : staff_entries(index, s)) {
        // Changes of other staffs cannot touch this staff's groups.
        for (; applied < entry.ssvs_before; applied++) {
            const SSV *ssv_p = index.ssvs[applied]->u.ssv_p;
            if (ssv_p->staffno == 0 || ssv_p->staffno == s) {
                asgnssv(ssv_p);
            }
        }
        STAFF *staff_p = entry.mll_p->u.staff_p;
        for (int v = 0; v < MAXVOICES; v++) {
            llgrps(staff_p, staff_p->groups_p[v], place);
        }
    }
    restoressvstate();
}

void llgrps(STAFF *staff_p, GRPSYL *gs_p, int place)
{
    int s = staff_p->staffno;
    bool tab = is_tab_staff(s) == YES;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p->grpcont == SPACE || (gs_p->grpcont == REST && tab)) {
            continue;
        }
        bool multi = gs_p->basictime < -1;
        if (place == PL_ABOVE &&
            ((multi && svpath(s, PRINTMULTNUM)->printmultnum == YES) ||
             (is_mrpt(gs_p) && svpath(s, NUMBERMRPT)->numbermrpt == YES))) {
            if (mrnum_drawable(staff_p)) {
                float x = 0.0f;
                float y = 0.0f;
                double height = 0.0;
                double width = 0.0;
                mrnum(staff_p, &x, &y, &height, &width);
                add_rect(y + height, 0.0, x, x + width);
            }
            continue;
        }
        if (multi) {
            continue;
        }

        // The box always reaches the middle line.
        add_side_rect(place, gs_p->c[RN], gs_p->c[RS], gs_p->c[AW], gs_p->c[AE]);

        if (gs_p->clef != NOCLEF && gs_p->clef != TABCLEF) {
            float top = 0.0f;
            float bottom = 0.0f;
            clefvert(gs_p->clef, YES, &top, &bottom);
            double e = gs_p->c[AW] - Staffscale / 36.0;
            double w = e - clefwidth(gs_p->clef, YES) * Staffscale;
            add_rect(top * Staffscale, bottom * Staffscale, w, e);
        }
        if (gs_p->grpcont == NOTES && !tab) {
            note_rects(gs_p);
        }
    }
}

void dobeamalt(MAINLL *feed_p, int s, int place)
{
    debug(32, "dobeamalt file=%s line=%d s=%d place=%d", file_of(feed_p), line_of(feed_p), s,
          place);
    int stemdir = place == PL_ABOVE ? UP : DOWN;
    for (const StaffEntry &entry : staff_entries(score_index(feed_p), s)) {
        STAFF *staff_p = entry.mll_p->u.staff_p;
        for (int v = 0; v < MAXVOICES; v++) {
            for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
                if (gs_p->grpcont == NOTES && gs_p->grpvalue == NORMAL &&
                    gs_p->beamloc == STARTITEM && gs_p->beamto == CS_SAME &&
                    gs_p->stemdir == stemdir) {
                    onebeamalt(gs_p);
                }
            }
        }
    }
}

void onebeamalt(GRPSYL *gs_p)
{
    double x1 = gs_p->c[AX];
    double y1 = getstemendvert(gs_p);
    GRPSYL *end_p = gs_p->next;
    while (end_p != nullptr && !(end_p->grpvalue == NORMAL && end_p->beamloc == ENDITEM)) {
        end_p = end_p->next;
    }
    if (end_p == nullptr) {
        l_pfatal(gs_p->inputfile, gs_p->inputlineno, "beam or alt group has no ENDITEM");
    }
    double x2 = end_p->c[AX];
    double y2 = getstemendvert(end_p);
    if (end_p->basictime > 1) {
        // The line runs along the stems, not the groups' centres.
        double shift = getstemshift(end_p);
        if (end_p->stemdir == UP) {
            x1 += shift;
            x2 += shift;
        } else {
            x1 -= shift;
            x2 -= shift;
        }
    }
    linerects(x1, y1, x2, y2, end_p->stemdir, halfstaffhi(end_p->staffno));
}

float getstemendvert(const GRPSYL *gs_p)
{
    bool up = gs_p->stemdir == UP;
    double y;
    bool stemside_with = gs_p->nwith > 0 && gs_p->withlist != nullptr && gs_p->normwith != YES;
    if (!stemside_with || gs_p->nnotes <= 0 || gs_p->notelist == nullptr) {
        y = up ? gs_p->c[RN] : gs_p->c[RS];
    } else if (up) {
        // The group's extent includes the "with" items past the stem end.
        y = note_y(&gs_p->notelist[gs_p->nnotes - 1], gs_p->c[RS]) + gs_p->stemlen;
    } else {
        y = note_y(&gs_p->notelist[0], gs_p->c[RN]) - gs_p->stemlen;
    }
    if (gs_p->beamloc != NOITEM) {
        // The beam is thicker than the stem's end.
        y += up ? 1.5 * Stdpad : -1.5 * Stdpad;
    }
    return static_cast<float>(y);
}

void linerects(double x1, double y1, double x2, double y2, int side, double halfstaff)
{
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2) ||
        !std::isfinite(halfstaff)) {
        pfatal("line (%f, %f) to (%f, %f) has a coordinate that is not a finite number", x1, y1,
               x2, y2);
    }
    // The staff's own rectangle covers a line inside it.
    if (std::fabs(y1) < halfstaff && std::fabs(y2) < halfstaff) {
        return;
    }
    if (y1 == y2 || std::fabs(x2 - x1) < MINLINEDX) {
        // Level, or too steep to take a slope: one rectangle to the outer end.
        double w = std::min(x1, x2);
        double e = std::max(x1, x2);
        if (side == 1) {
            add_rect(std::max(y1, y2), 0.0, w, e);
        } else {
            add_rect(0.0, std::min(y1, y2), w, e);
        }
        return;
    }
    double span = x2 - x1;
    if (span <= 0.0) {
        return;
    }
    double m = (y1 - y2) / (x1 - x2);
    double b = y1 - m * x1;
    // One rectangle per step of rise; a count fixed in advance, so a step
    // below the precision of x cannot keep the walk in place.
    double dx = Stepsize / std::fabs(m);
    double pieces = std::ceil(span / dx);
    if (!(pieces <= MAXLINERECTS)) {
        pieces = MAXLINERECTS;
        dx = span / MAXLINERECTS;
    }
    int count = std::max(1, static_cast<int>(pieces));
    for (int i = 0; i < count; i++) {
        double x = x1 + i * dx;
        if (x >= x2) {
            break;
        }
        double xe = i == count - 1 ? x2 : std::min(x + dx, x2);
        if (side == 1) {
            add_rect(m > 0.0 ? m * xe + b : m * x + b, 0.0, x, xe);
        } else {
            add_rect(0.0, m > 0.0 ? m * x + b : m * xe + b, x, xe);
        }
    }
}
