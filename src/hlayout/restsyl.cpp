/*
 * Gives rests and spaces their extents and brings the whole piece to final chord widths. A first
 * walk over the main list finds, per measure, how far each staff's two voices reach towards each
 * other, then takes the chords in order: the rests of a staff get their boxes before its groups
 * are finished. A second walk handles spaces and syllables of visible staffs. Both walks reset the
 * parameters and reapply each SSV as it comes, so lookups see the values in force at that point.
 * Scaling and chord extents must come last, in that order.
 */
#include "hlayout/restsyl.h"

#include <algorithm>
#include <new>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/range.h"
#include "core/rectab.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "hlayout/finalgroup.h"
#include "hlayout/relxchord.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

constexpr double STEP = 1.0 / 24.0;   // a step at staff scale 1
constexpr int DOT_CHAR = 54;          // "dot" in music font 117

// Width of an uncompressible space, computed on first use: half the
// quarter-note head of the "blank" shape plus a point.
float half_us_width = -1.0f;

float us_width()
{
    if (half_us_width < 0.0f) {
        // The font goes in by address, and the width is then read from whichever font nheadchar
        // leaves there.
        int font = FONT_MUSIC0;
        int code = nheadchar(get_shape_num("blank"), 4, UP, &font);
        half_us_width = static_cast<float>(width(font, 12, code) / 2.0 + 1.0 / 72.0);
    }
    return half_us_width;
}

// The staffs of the measure being worked on and their voice limits.
struct MEASSTAFF {
    // Null means the staff has no record in this measure; restsyl stops with a fatal error if a
    // chord member names such a staff.
    STAFF *staff_p = nullptr;
    float limhigh = 0;
    float limlow = 0;
};

// Common walk of highcoord and lowcoord: `up` 1 for the top of the lower
// voice, 0 for the bottom of the upper one.
float voicelimit(GRPSYL *gs_p, GRPSYL *gs3_p, int up, int vno)
{
    // The start value lies far outside the staff, so a voice with nothing but spaces sets no real
    // limit: procrests then finds limhigh below -1/6 and puts the rest at 0.
    double val = up ? -100.0 : 100.0;
    for (GRPSYL *g = gs_p; g != nullptr; g = g->next) {
        if (g->grpcont == NOTES) {
            if (up) {
                double top = g->c[RN];
                if (g->stemdir == UP) {
                    // Only a stem pointing at the other voice counts. A stemroom of 7 steps adds
                    // 6/24, or 0.25 inch, to the top.
                    top += (stemroom(g) - 1.0) * STEP;
                }
                val = std::max(val, top);
            } else {
                double bottom = g->c[RS];
                if (g->stemdir == DOWN) {
                    bottom -= (stemroom(g) - 1.0) * STEP;
                }
                val = std::min(val, bottom);
            }
        } else if (g->grpcont == REST) {
            // Rests may not be placed yet, so each counts as standing at height 0.
            val = up ? std::max(val, 0.0) : std::min(val, 0.0);
        }
    }
    for (GRPSYL *g = gs3_p; g != nullptr; g = g->next) {
        // Voice 3 matters only where it acts as the pseudo voice being measured: 2 for highcoord,
        // 1 for lowcoord. Its stems are not added here.
        if (g->pvno != vno) {
            continue;
        }
        if (g->grpcont == NOTES) {
            val = up ? std::max(val, static_cast<double>(g->c[RN]))
                     : std::min(val, static_cast<double>(g->c[RS]));
        } else if (g->grpcont == REST) {
            val = up ? std::max(val, 0.0) : std::min(val, 0.0);
        }
    }
    return static_cast<float>(nearestline(val));
}

void trace_list(const char *name, GRPSYL *gs_p, GRPSYL *gs3_p)
{
    const GRPSYL *first = gs_p != nullptr ? gs_p : gs3_p;
    if (first != nullptr) {
        debug(32, "%s file=%s line=%d", name, first->inputfile != nullptr ? first->inputfile : "",
              first->inputlineno);
    }
}

}  // namespace

float highcoord(GRPSYL *gs_p, GRPSYL *gs3_p)
{
    trace_list("highcoord", gs_p, gs3_p);
    return voicelimit(gs_p, gs3_p, 1, 2);
}

float lowcoord(GRPSYL *gs_p, GRPSYL *gs3_p)
{
    trace_list("lowcoord", gs_p, gs3_p);
    return voicelimit(gs_p, gs3_p, 0, 1);
}

void restsize(GRPSYL *gs_p, float *wid_p, float *asc_p, float *des_p)
{
    if (gs_p->basictime < -1) {
        *wid_p = 0.7f;
        *asc_p = static_cast<float>(1.0 / 12.0);
        *des_p = static_cast<float>(1.0 / 12.0);
        return;
    }
    // Rests on tab staffs get a box of almost no size, so they take hardly any room.
    if (is_tab_staff(gs_p->staffno)) {
        *wid_p = *asc_p = *des_p = 0.01f;
        return;
    }
    int code = restchar(gs_p->basictime);
    int size = gs_p->grpsize == SMALL ? 7 : 12;
    *wid_p = static_cast<float>(width(FONT_MUSIC0, size, code));
    *asc_p = static_cast<float>(ascent(FONT_MUSIC0, size, code));
    *des_p = static_cast<float>(descent(FONT_MUSIC0, size, code));
}

int hasspace_or_not_vno(GRPSYL *gs_p, RATIONAL start, RATIONAL end, int vno)
{
    // The span includes its start but not its end. With start 1/4 and end 1/2, a group ending at
    // 1/4 is passed over, one from 0 to 1/2 is caught in the first loop, and one starting at 1/4
    // is left to the second. An empty list gives 1.
    RATIONAL t = Zero;
    GRPSYL *g = gs_p;
    // Up to the group that holds the start time.
    for (; g != nullptr; g = g->next) {
        // Groups without time value, such as grace groups, never block the span and do not move
        // the clock.
        if (g->grpvalue == ZERO) {
            continue;
        }
        RATIONAL gend = radd(t, g->fulltime);
        if (GT(gend, start)) {
            if (LT(t, start) && g->pvno == vno && g->grpcont != SPACE) {
                return 0;
            }
            break;
        }
        t = gend;
    }
    for (; g != nullptr && LT(t, end); g = g->next) {
        if (g->grpvalue == ZERO) {
            continue;
        }
        if (g->pvno == vno && g->grpcont != SPACE) {
            return 0;
        }
        t = radd(t, g->fulltime);
    }
    return 1;
}

void procrests(CHORD *ch_p, STAFF *staff_p, GRPSYL *gs_p, double limhigh, double limlow)
{
    debug(32, "procrests file=%s line=%d limhigh=%f limlow=%f",
          gs_p->inputfile != nullptr ? gs_p->inputfile : "", gs_p->inputlineno, limhigh, limlow);
    const int staffno = gs_p->staffno;
    GRPSYL *bypv[MAXVOICES + 1] = {};
    // Members of one staff stand together in the chord, so the walk ends at the next staff or at a
    // syllable. Filing them by pseudo voice fixes the order in which rests are placed.
    for (GRPSYL *g = gs_p; g != nullptr && g->staffno == staffno && g->grpsyl == GROUP;
         g = g->gs_p) {
        if (g->grpcont != SPACE && g->pvno >= 1 && g->pvno <= MAXVOICES) {
            bypv[g->pvno] = g;
        }
    }
    const int vscheme = svpath(staffno, VSCHEME)->vscheme;
    const int stafflines = svpath(staffno, STAFFLINES)->stafflines;
    const bool free_scheme = vscheme == V_2FREESTEM || vscheme == V_3FREESTEM;
    // These outlive each turn of the loop because under V_3FREESTEM a rest of pseudo voice 3 picks
    // no other voice itself: it is tested against what an earlier rest left here, or these
    // starting values.
    double y = 0.0;
    int otherpv = 1;
    GRPSYL *otherlist = nullptr;
    for (int pv = 1; pv <= MAXVOICES; pv++) {
        GRPSYL *g = bypv[pv];
        if (g == nullptr || g->grpcont != REST) {
            continue;
        }
        RATIONAL end = radd(ch_p->starttime, g->fulltime);
        float wid, asc, des;
        restsize(g, &wid, &asc, &des);
        if (vscheme == V_2FREESTEM || (vscheme == V_3FREESTEM && pv < 3)) {
            otherpv = 3 - pv;
            otherlist = pv == 1 ? staff_p->groups_p[1] : staff_p->groups_p[0];
        }
        // Under V_1 a rest is always alone. In the free stem schemes the other voice, and voice 3
        // acting as it, must be silent for the rest's full duration; in other schemes the rest
        // always moves off centre.
        bool alone = vscheme == V_1 ||
                     (free_scheme &&
                      hasspace_or_not_vno(staff_p->groups_p[2], ch_p->starttime, end, otherpv) &&
                      hasspace(otherlist, ch_p->starttime, end));
        if (alone) {
            y = (g->basictime == 1 && stafflines == 1) ? -1.0 / 12.0 : 0.0;
        } else {
            bool lower_present = false;
            if (pv == 1) {
                // Four steps above the lower voice, but never below the middle: limhigh 0.25 gives
                // about 0.417, while -0.25 gives 0. The limit is on a line and all shifts here are
                // even numbers of steps, so the rest stays on a line.
                y = limhigh < -1.0 / 6.0 ? 0.0 : limhigh + 1.0 / 6.0;
                // Looks at the whole measure rather than this chord, so voice 1 rests of equal
                // length get the same correction throughout.
                lower_present = !hasspace(staff_p->groups_p[1], Zero, Score.time);
                for (GRPSYL *v3 = staff_p->groups_p[2]; v3 != nullptr && !lower_present;
                     v3 = v3->next) {
                    lower_present = v3->pvno == 2 && v3->grpcont != SPACE;
                }
            } else if (pv == 2) {
                // Mirror image of voice 1. lower_present stays false, so the second set of
                // corrections applies.
                y = limlow > 1.0 / 6.0 ? 0.0 : limlow - 1.0 / 6.0;
            }
            // A voice-3 rest that is not alone keeps the height of the rest
            // placed before it.
            if (lower_present) {
                // Corrections are in staff spaces of 1/12 inch. With limhigh 0.25, a half rest
                // drops from 0.417 to 0.333; a 256th rest meets both later conditions and rises by
                // two spaces.
                if (g->basictime <= 2 && y > 0.0) {
                    y -= 1.0 / 12.0;
                }
                if (g->basictime > 15) {
                    y += 1.0 / 12.0;
                }
                if (g->basictime == 256) {
                    y += 1.0 / 12.0;
                }
            } else {
                if (g->basictime >= 128) {
                    y -= 1.0 / 12.0;
                }
                if (g->basictime == -1) {
                    y += 1.0 / 12.0;
                }
            }
        }
        // An explicit distance, in steps from the middle, overrides all the placing above: 4 gives
        // 1/6 inch.
        if (g->restdist != NOTSET) {
            y = g->restdist * STEP;
        }
        g->c[RX] = 0.0f;
        // The group's own RY stays 0; the real height is kept in restc[RY], which moverestvert
        // later shifts.
        g->c[RY] = 0.0f;
        g->c[RE] = wid / 2.0f;
        // Padding and pad go on the west side only, which makes RW more negative.
        g->c[RW] = -wid / 2.0f - g->padding - vvpath(staffno, g->vno, PAD)->pad;
        g->c[RN] = static_cast<float>(y + asc);
        g->c[RS] = static_cast<float>(y - des);
        if (g->dots > 0) {
            // Each dot adds its width at size 12 plus two points, for small rests too.
            g->c[RE] += static_cast<float>(g->dots * (width(FONT_MUSIC0, 12, DOT_CHAR) + 1.0 / 36.0));
        }
        // An existing array is reused; a new one starts zeroed. The copy is taken before
        // finalgroupproc sees the group.
        if (g->restc == nullptr) {
            g->restc = new (std::nothrow) float[NUMCTYPE]();
            if (g->restc == nullptr) {
                l_no_mem(__FILE__, __LINE__);
            }
        }
        g->restc[RX] = g->c[RX];
        g->restc[RE] = g->c[RE];
        g->restc[RW] = g->c[RW];
        g->restc[RN] = g->c[RN];
        g->restc[RS] = g->c[RS];
        g->restc[RY] = static_cast<float>(y);
    }
}

void procspaces(GRPSYL *gs_p)
{
    for (GRPSYL *g = gs_p; g != nullptr; g = g->next) {
        if (g->grpcont != SPACE) {
            continue;
        }
        if (g->uncompressible) {
            // Grace groups in front, or a clef in mid-measure, may already
            // have taken the west further out: keep the wider edge.
            float hu = us_width();
            g->c[RE] = hu / 2.0f;
            g->c[RW] = std::min(g->c[RW], -hu / 2.0f - vvpath(g->staffno, g->vno, PAD)->pad);
        }
        // Padding applies to compressible spaces as well. It is subtracted from the current edge,
        // so a second call on the same list would count it twice.
        g->c[RW] -= g->padding;
    }
}

void restsyl()
{
    debug(16, "restsyl");
    initstructs();
    init_rectab();
    MEASSTAFF staffs[MAXSTAFFS + 1];
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_CHHEAD) {
            continue;
        }
        // Without this reset, a staff missing from the measure would still show the previous
        // measure's record and pass the check below.
        for (MEASSTAFF &ms : staffs) {
            ms = MEASSTAFF{};
        }
        // Limits need every group of the measure, so they are found before any chord is visited.
        for (MAINLL *m = mll_p->next; m != nullptr && m->str == S_STAFF; m = m->next) {
            STAFF *staff_p = m->u.staff_p;
            int s = staff_p->staffno;
            if (s < 1 || s > MAXSTAFFS) {
                pfatal("staff number %d out of range in restsyl", s);
            }
            staffs[s].staff_p = staff_p;
            if (staff_p->visible && svpath(s, VSCHEME)->vscheme != V_1) {
                staffs[s].limhigh = highcoord(staff_p->groups_p[1], staff_p->groups_p[2]);
                staffs[s].limlow = lowcoord(staff_p->groups_p[0], staff_p->groups_p[2]);
            }
        }
        CHORD *prevch_p = nullptr;
        for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
            GRPSYL *gs_p = ch_p->gs_p;
            while (gs_p != nullptr) {
                if (gs_p->grpsyl == SYLLABLE) {
                    gs_p = gs_p->gs_p;
                    continue;
                }
                int s = gs_p->staffno;
                if (s < 1 || s > MAXSTAFFS || staffs[s].staff_p == nullptr) {
                    pfatal("chord member of staff %d has no staff in its measure", s);
                }
                procrests(ch_p, staffs[s].staff_p, gs_p, staffs[s].limhigh, staffs[s].limlow);
                // finalgroupproc returns the member to go on with, which moves the loop past the
                // staff just finished.
                gs_p = finalgroupproc(gs_p, prevch_p);
            }
            prevch_p = ch_p;
        }
    }
    free_rectab();

    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF || mll_p->u.staff_p->visible != 1) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        for (GRPSYL *list : staff_p->groups_p) {
            procspaces(list);
        }
        for (int l = 0; l < staff_p->nsyllists; l++) {
            procsyls(staff_p->syls_p[l]);
        }
    }

    // Everything so far is at staff scale 1, while relxchord works in final inches, so the scales
    // must be applied before it.
    apply_staffscale();
    relxchord();
}
