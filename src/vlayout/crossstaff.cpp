// Cross-staff stems on page coordinates.  The first stem pass could only
// guess where the notes on the other staff lie; now every staff has its
// page y, so the moved notes are put on the other staff's lines, the stems
// and beams touching them are made again, and the curves whose ends moved
// are shaped anew.
#include "vlayout/crossstaff.h"

#include <cmath>
#include <vector>

#include "core/curve.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/numutil.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "core/stuff.h"
#include "hlayout/beamstem.h"
#include "music/csstieslur.h"
#include "vlayout/bendcurve.h"
#include "vlayout/curvepts.h"
#include "vlayout/curveshape.h"

namespace {

// Stores a page y; a value that is not a finite number is a layout bug,
// reported with its input line rather than written to the page.
float finite_y(double y, const char *file, int line, const char *what)
{
    if (!std::isfinite(y)) {
        l_pfatal(file != nullptr ? file : "", line, "page y of %s is not a finite number", what);
    }
    return static_cast<float>(y);
}

void add_y(float *c, double delta)
{
    for (int i : {RN, RY, RS, AN, AY, AS}) {
        c[i] = static_cast<float>(c[i] + delta);
    }
}

// Steps of the note above the middle line of a staff in `clef`.
int steps_on(int clef, const NOTE *note_p)
{
    int l = note_p->letter - 'a';
    if (l < 0 || l > 6) {
        pfatal("bad note letter in cross-staff stem");
    }
    return clef + 7 * note_p->octave + Letshift[l] - 34;
}

// The next visible staff of the same measure after mll_p, or none.
MAINLL *next_visible(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str == S_STAFF; m_p = m_p->next) {
        if (m_p->u.staff_p->visible) {
            return m_p;
        }
    }
    return nullptr;
}

MAINLL *prev_visible(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p->prev; m_p != nullptr && m_p->str == S_STAFF; m_p = m_p->prev) {
        if (m_p->u.staff_p->visible) {
            return m_p;
        }
    }
    return nullptr;
}

// Moves the group, and the grace groups right before it, right by `shift`.
void move_right(GRPSYL *gs_p, double shift)
{
    auto one = [shift](GRPSYL *g_p) {
        for (int i : {AW, AX, AE}) {
            g_p->c[i] = static_cast<float>(g_p->c[i] + shift);
        }
        if (g_p->grpcont == NOTES && g_p->notelist != nullptr) {
            for (int n = 0; n < g_p->nnotes; n++) {
                float *c = g_p->notelist[n].c;
                if (c != nullptr) {
                    for (int i : {AW, AX, AE}) {
                        c[i] = static_cast<float>(c[i] + shift);
                    }
                }
            }
        }
    };
    one(gs_p);
    for (GRPSYL *g_p = gs_p->prev; g_p != nullptr && g_p->grpvalue == ZERO; g_p = g_p->prev) {
        one(g_p);
    }
}

bool has_notes(const GRPSYL *g_p)
{
    return g_p->grpcont == NOTES && g_p->nnotes > 0 && g_p->notelist != nullptr;
}

// True when G and H, on neighbouring staffs, run into each other.
bool collides(const GRPSYL *g_p, const GRPSYL *h_p)
{
    if (h_p->c[AS] >= g_p->c[AN] || g_p->c[AS] >= h_p->c[AN]) {
        return false;
    }
    if (has_notes(h_p) && has_notes(g_p)) {
        int g_top = g_p->notelist[0].stepsup;
        int g_bot = g_p->notelist[g_p->nnotes - 1].stepsup;
        int h_top = h_p->notelist[0].stepsup;
        int h_bot = h_p->notelist[h_p->nnotes - 1].stepsup;
        if (g_p->stemdir == DOWN && h_p->stemdir == UP && h_bot - g_top >= 2) {
            return false;
        }
        if (g_p->stemdir == UP && h_p->stemdir == DOWN && g_bot - h_top >= 2) {
            return false;
        }
    }
    return true;
}

// Calls fn(group, start time) for every group of the staff's three voices.
template <typename F> void each_timed_group(STAFF *staff_p, F fn)
{
    for (int v = 0; v < MAXVOICES; v++) {
        RATIONAL t = Zero;
        for (GRPSYL *g_p = staff_p->groups_p[v]; g_p != nullptr; g_p = g_p->next) {
            fn(g_p, t);
            t = radd(t, g_p->fulltime);
        }
    }
}

// ---- curves ----

// The group under a curve item that its clearance ends at, as the curve
// search chose it, or none when it cannot be told.
GRPSYL *clearance_end(MAINLL *mll_p, STUFF *st_p)
{
    if (st_p->stuff_type == ST_PHRASE) {
        return st_p->endgrp_p;
    }
    if (st_p->carryin || st_p->carryout) {
        return st_p->beggrp_p;
    }
    if (st_p->endgrp_p != nullptr) {
        return st_p->endgrp_p;
    }
    MAINLL *pos_p = mll_p;
    return nextglobnongrace(st_p->beggrp_p, &pos_p);
}

// Leaves again on the groups under a curve that keeps its shape the room it
// takes above or below them, which the zeroing took away, so that an outer
// curve shaped anew still clears it.  The points are on page y now; the
// clearance is measured from the staff's middle line.
void relearn_clearance(MAINLL *mll_p, STUFF *st_p)
{
    if (st_p->crvlist_p == nullptr || st_p->beggrp_p == nullptr) {
        return;
    }
    GRPSYL *last_p = clearance_end(mll_p, st_p);
    if (last_p == nullptr || last_p->vno != st_p->beggrp_p->vno) {
        return;
    }
    double base = mll_p->u.staff_p->c[AY];
    CRVLIST *copy_p = nullptr;
    CRVLIST *tail_p = nullptr;
    for (const CRVLIST *p_p = st_p->crvlist_p; p_p != nullptr; p_p = p_p->next) {
        auto *n_p = new CRVLIST;
        n_p->x = p_p->x;
        n_p->y = static_cast<float>(p_p->y - base);
        n_p->prev = tail_p;
        if (tail_p != nullptr) {
            tail_p->next = n_p;
        } else {
            copy_p = n_p;
        }
        tail_p = n_p;
    }
    final_touches(mll_p, st_p->beggrp_p, last_p, copy_p, st_p->place);
    free_crvlist(copy_p);
}

// The page y of a curve item made again on staff-relative y.
void curve_to_page(STAFF *staff_p, STUFF *st_p)
{
    double base = staff_p->c[AY];
    st_p->c[AY] = finite_y(base + st_p->c[RY], st_p->inputfile, st_p->inputlineno, "curve");
    st_p->c[AN] = finite_y(base + st_p->c[RN], st_p->inputfile, st_p->inputlineno, "curve");
    st_p->c[AS] = finite_y(base + st_p->c[RS], st_p->inputfile, st_p->inputlineno, "curve");
    for (CRVLIST *p_p = st_p->crvlist_p; p_p != nullptr; p_p = p_p->next) {
        p_p->y = finite_y(p_p->y + base, st_p->inputfile, st_p->inputlineno, "curve point");
    }
}

// One curve item of the staff: shaped again when a moved note decides it,
// else only its clearance is left again on its groups.
void redo_curve(MAINLL *mll_p, STUFF *st_p, int phrases)
{
    int t = st_p->stuff_type;
    bool affected;
    if (phrases) {
        if (t != ST_PHRASE) {
            return;
        }
        affected = css_affects_phrase(st_p, mll_p) == YES;
    } else {
        if (t != ST_TIESLUR && t != ST_BEND) {
            return;
        }
        MAINLL *pos_p = mll_p;
        affected = css_affects_tieslurbend(st_p, &pos_p) == YES;
    }
    if (!affected) {
        if (t != ST_BEND) {
            relearn_clearance(mll_p, st_p);
        }
        return;
    }
    debug(32, "curve at line %d shaped again for cross-staff stems", st_p->inputlineno);
    if (t == ST_PHRASE) {
        phrase_points(mll_p, st_p);
    } else if (t == ST_TIESLUR) {
        tieslur_points(mll_p, st_p);
    } else {
        bend_points(mll_p, st_p);
    }
    curve_to_page(mll_p->u.staff_p, st_p);
}

// The curves of one score, in the order the vertical placement shaped them
// (ties, slurs and bends before phrase marks, which must clear them), then
// the page y of every group of the score.
void redo_score(const std::vector<MAINLL *> &staffs)
{
    for (int phrases = 0; phrases <= 1; phrases++) {
        for (MAINLL *m_p : staffs) {
            set_staffscale(m_p->u.staff_p->staffno);
            for (STUFF *st_p = m_p->u.staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
                redo_curve(m_p, st_p, phrases);
            }
        }
    }
    for (MAINLL *m_p : staffs) {
        STAFF *staff_p = m_p->u.staff_p;
        double base = staff_p->c[AY];
        for (GRPSYL *voice_p : staff_p->groups_p) {
            for (GRPSYL *g_p = voice_p; g_p != nullptr; g_p = g_p->next) {
                g_p->c[AN] = finite_y(base + g_p->c[RN], g_p->inputfile, g_p->inputlineno, "group");
                g_p->c[AY] = finite_y(base + g_p->c[RY], g_p->inputfile, g_p->inputlineno, "group");
                g_p->c[AS] = finite_y(base + g_p->c[RS], g_p->inputfile, g_p->inputlineno, "group");
            }
        }
    }
}

void redo_curves()
{
    std::vector<MAINLL *> staffs;
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
        } else if (m_p->str == S_BAR) {
            for (TIMEDSSV *t_p = m_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                asgnssv(&t_p->ssv);
            }
        } else if (m_p->str == S_FEED) {
            redo_score(staffs);
            staffs.clear();
        } else if (m_p->str == S_STAFF) {
            staffs.push_back(m_p);
        }
    }
    redo_score(staffs);
}

}  // namespace

void one_css(STAFF *staff_p, STAFF *other_p, GRPSYL *gs_p, RATIONAL start)
{
    set_staffscale(staff_p->staffno);
    if (!has_notes(gs_p)) {
        return;
    }

    // The other staff's clef at the group's time.
    int clef = svpath(other_p->staffno, CLEF)->clef;
    bool found = false;
    RATIONAL found_at = Zero;
    for (int v = 0; v < MAXVOICES; v++) {
        RATIONAL t = Zero;
        for (GRPSYL *g_p = other_p->groups_p[v]; g_p != nullptr && !GT(t, start); g_p = g_p->next) {
            if (g_p->clef != NOCLEF && (!found || GT(t, found_at))) {
                clef = g_p->clef;
                found = true;
                found_at = t;
            }
            t = radd(t, g_p->fulltime);
        }
    }

    int last = gs_p->nnotes - 1;
    int idx = gs_p->stemto_idx < 0 ? 0 : gs_p->stemto_idx > last ? last : gs_p->stemto_idx;
    int from = gs_p->stemto == CS_ABOVE ? 0 : idx;
    int to = gs_p->stemto == CS_ABOVE ? idx : last;

    NOTE *first_p = &gs_p->notelist[from];
    first_p->stepsup = static_cast<short>(steps_on(clef, first_p));
    double delta = first_p->stepsup * Stepsize + other_p->c[AY] - first_p->c[AY];
    for (int n = from; n <= to; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        note_p->stepsup = static_cast<short>(steps_on(clef, note_p));
        add_y(note_p->c, delta);
        if (gs_p->dots > 0) {
            note_p->ydotr = static_cast<float>(note_p->ydotr + delta);
        }
    }

    if ((gs_p->stemto == CS_ABOVE && gs_p->stemdir == UP) ||
        (gs_p->stemto == CS_BELOW && gs_p->stemdir == DOWN)) {
        return;
    }
    bool all_moved = gs_p->stemto == CS_ABOVE ? idx == last : idx == 0;
    if (gs_p->stemlen != 0.0f && !(all_moved && gs_p->beamloc == NOITEM)) {
        gs_p->stemlen = static_cast<float>(gs_p->stemlen + std::fabs(delta));
    }
    if (gs_p->stemdir == UP) {
        const float *c = gs_p->notelist[last].c;
        gs_p->c[RS] = c[RS] - Stdpad;
        gs_p->c[AS] = c[AS] - Stdpad;
    } else {
        const float *c = gs_p->notelist[0].c;
        gs_p->c[RN] = c[RN] + Stdpad;
        gs_p->c[AN] = c[AN] + Stdpad;
    }
}

void avoidone(MAINLL *mll_p, GRPSYL *gs_p, RATIONAL)
{
    if (gs_p->ho_usage != HO_NONE) {
        return;
    }
    MAINLL *other_p = gs_p->stemto == CS_ABOVE ? prev_visible(mll_p) : next_visible(mll_p);
    if (other_p == nullptr) {
        pfatal("missing staff in avoidone");
    }
    int o = other_p->u.staff_p->staffno;

    GRPSYL *h_p;
    if (gs_p->stemto == CS_ABOVE) {
        CHORD *ch_p = gs2ch(mll_p, gs_p);
        h_p = ch_p != nullptr ? ch_p->gs_p : nullptr;
    } else {
        h_p = gs_p->grpvalue == ZERO ? nextnongrace(gs_p) : gs_p;
    }
    while (h_p != nullptr && h_p->grpsyl == GROUP && h_p->staffno < o) {
        h_p = h_p->gs_p;
    }
    if (h_p == nullptr || h_p->grpsyl != GROUP || h_p->staffno != o) {
        return;
    }

    bool any = false;
    double east = 0.0;
    for (; h_p != nullptr && h_p->grpsyl == GROUP && h_p->staffno == o; h_p = h_p->gs_p) {
        if (h_p->grpcont == SPACE || h_p->is_meas || !collides(gs_p, h_p)) {
            continue;
        }
        east = any ? std::fmax(east, h_p->c[AE]) : h_p->c[AE];
        any = true;
    }
    double shift = east - gs_p->c[AW];
    if (!any || shift <= 0.0) {
        return;
    }

    // The groups of this staff in the chord move together.
    std::vector<GRPSYL *> movers;
    if (gs_p->vno == 1) {
        GRPSYL *g_p = gs_p->grpvalue == ZERO ? nextnongrace(gs_p) : gs_p;
        for (; g_p != nullptr && g_p->grpsyl == GROUP && g_p->staffno == gs_p->staffno;
             g_p = g_p->gs_p) {
            movers.push_back(g_p);
        }
    } else {
        CHORD *ch_p = gs2ch(mll_p, gs_p);
        GRPSYL *g_p = ch_p != nullptr ? ch_p->gs_p : nullptr;
        while (g_p != nullptr && g_p->grpsyl == GROUP && g_p->staffno < gs_p->staffno) {
            g_p = g_p->gs_p;
        }
        for (; g_p != nullptr && g_p->grpsyl == GROUP && g_p->staffno == gs_p->staffno;
             g_p = g_p->gs_p) {
            movers.push_back(g_p);
        }
    }
    set_staffscale(gs_p->staffno);
    for (GRPSYL *g_p : movers) {
        if (g_p->next != nullptr && g_p->c[AX] + shift + Stepsize >= g_p->next->c[AX]) {
            shift = g_p->next->c[AX] - g_p->c[AX] - Stepsize;
        }
    }
    if (shift <= 0.0) {
        return;
    }
    for (GRPSYL *g_p : movers) {
        if (g_p->ho_usage != HO_NONE) {
            continue;
        }
        if (g_p->beamloc != NOITEM && has_notes(g_p)) {
            GRPSYL *n_p = g_p->beamloc == STARTITEM ? nextsimilar(g_p) : prevsimilar(g_p);
            if (n_p != nullptr && has_notes(n_p)) {
                double dx = find_x_stem(n_p) - find_x_stem(g_p);
                double slope = dx != 0.0 ? (find_y_stem(n_p) - find_y_stem(g_p)) / dx : 0.0;
                double dy = slope * shift;
                if (g_p->stemdir == UP) {
                    g_p->stemlen = static_cast<float>(g_p->stemlen + dy);
                    g_p->c[RN] = static_cast<float>(g_p->c[RN] + dy);
                    g_p->c[AN] = static_cast<float>(g_p->c[AN] + dy);
                } else {
                    g_p->stemlen = static_cast<float>(g_p->stemlen - dy);
                    g_p->c[RS] = static_cast<float>(g_p->c[RS] + dy);
                    g_p->c[AS] = static_cast<float>(g_p->c[AS] + dy);
                }
            }
        }
        move_right(g_p, shift);
    }
}

void horzavoid()
{
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        each_timed_group(m_p->u.staff_p, [m_p](GRPSYL *g_p, RATIONAL t) {
            if (g_p->stemto != CS_SAME) {
                avoidone(m_p, g_p, t);
            }
        });
    }
}

void proc_css()
{
    debug(16, "proc_css");
    initstructs();
    MAINLL *prev_p = nullptr;  // the last visible staff of this measure
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
            continue;
        }
        if (m_p->str != S_STAFF) {
            if (m_p->str == S_BAR) {
                for (TIMEDSSV *t_p = m_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                    asgnssv(&t_p->ssv);
                }
            }
            prev_p = nullptr;
            continue;
        }
        STAFF *staff_p = m_p->u.staff_p;
        if (!staff_p->visible) {
            continue;
        }
        MAINLL *next_p = next_visible(m_p);
        each_timed_group(staff_p, [&](GRPSYL *g_p, RATIONAL t) {
            if (g_p->stemto == CS_ABOVE) {
                if (prev_p == nullptr) {
                    l_ufatal(g_p->inputfile, g_p->inputlineno,
                             "cannot cross staff stem 'with above' from top visible staff");
                }
                one_css(staff_p, prev_p->u.staff_p, g_p, t);
            } else if (g_p->stemto == CS_BELOW) {
                if (next_p == nullptr) {
                    l_ufatal(g_p->inputfile, g_p->inputlineno,
                             "cannot cross staff stem 'with below' from bottom visible staff");
                }
                one_css(staff_p, next_p->u.staff_p, g_p, t);
            }
        });
        prev_p = m_p;
    }

    CSSpass = YES;
    beamstem();
    horzavoid();

    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        for (GRPSYL *voice_p : m_p->u.staff_p->groups_p) {
            for (GRPSYL *g_p = voice_p; g_p != nullptr; g_p = g_p->next) {
                g_p->c[AN] = 0.0f;
                g_p->c[AS] = 0.0f;
            }
        }
    }
    initstructs();
    redo_curves();
}
