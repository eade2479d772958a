/*
 * Places the groups of one staff at one chord side by side, then measures lyrics and scales the
 * results. finalgroupproc gathers the staff's groups from the chord's list, moves them by numeric
 * offsets, sets voices 1 and 2 apart, fits voice 3 where v3pack allows, and only then deals with
 * accidentals and the clef, which depend on where the groups ended up. procsyls works on its own
 * on lyric lists. Distances are worked out for staff scale 1 until apply_staffscale multiplies
 * them in place, so that step has to follow the others and run once.
 */
#include "hlayout/finalgroup.h"

#include <algorithm>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "hlayout/accstack.h"
#include "core/range.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "music/bar.h"
#include "music/lyrics.h"
#include "text/fonts.h"
#include "text/lastchar.h"
#include "text/measure.h"
#include "text/walker.h"

namespace {

constexpr double STEP = 1.0 / 24.0;   // a step at staff scale 1

bool is_lr(const GRPSYL *g)
{
    return g->ho_usage == HO_LEFT || g->ho_usage == HO_RIGHT;
}

char ho_char(const GRPSYL *g)
{
    // Meant for groups that passed is_lr: every usage other than HO_LEFT comes out as '+'.
    return g->ho_usage == HO_LEFT ? '-' : '+';
}

// y of a note relative to the staff's middle line.
double note_y(const NOTE *n)
{
    // Without coordinates the height comes from the step count: stepsup 3 gives 3/24 = 0.125.
    return n->c != nullptr ? n->c[RY] : n->stepsup * STEP;
}

bool any_accs(const GRPSYL *g)
{
    for (int n = 0; n < g->nnotes; n++) {
        if (has_accs(g->notelist[n].acclist)) {
            return true;
        }
    }
    return false;
}

// Lowest point of the group's notes with their accidentals, from `start`.
double acc_low(const GRPSYL *g, double start)
{
    for (int n = 0; n < g->nnotes; n++) {
        const NOTE *note_p = &g->notelist[n];
        // Notes without accidentals are passed over, so `start` comes back unchanged when there
        // are none; v3pack relies on that and passes in the edge of the outermost note.
        if (has_accs(note_p->acclist)) {
            float des = 0;
            accdimen(note_p, nullptr, &des, nullptr);
            start = std::min(start, note_y(note_p) - des);
        }
    }
    return start;
}

double acc_high(const GRPSYL *g, double start)
{
    for (int n = 0; n < g->nnotes; n++) {
        const NOTE *note_p = &g->notelist[n];
        if (has_accs(note_p->acclist)) {
            float asc = 0;
            accdimen(note_p, &asc, nullptr, nullptr);
            start = std::max(start, note_y(note_p) + asc);
        }
    }
    return start;
}

bool on_line(int stepsup)
{
    return stepsup % 2 == 0;
}

// The earliest of the grace groups right before the group, or the group.
GRPSYL *first_grace(GRPSYL *g)
{
    while (g->prev != nullptr && g->prev->grpvalue == ZERO) {
        g = g->prev;
    }
    return g;
}

void scale_coords(float *c, double s, bool horizontal)
{
    c[RX] = static_cast<float>(c[RX] * s);
    c[RN] = static_cast<float>(c[RN] * s);
    c[RY] = static_cast<float>(c[RY] * s);
    c[RS] = static_cast<float>(c[RS] * s);
    if (horizontal) {
        c[RE] = static_cast<float>(c[RE] * s);
        c[RW] = static_cast<float>(c[RW] * s);
    }
}

void scale_group(GRPSYL *g, double s, bool css_marked)
{
    // A measure repeat keeps its fixed horizontal extent.
    scale_coords(g->c, s, !is_mrpt(g));
    // The dot position and padding are scaled even for a measure repeat; only its RE and RW are
    // exempt.
    g->xdotr = static_cast<float>(g->xdotr * s);
    g->padding = static_cast<float>(g->padding * s);
    if (g->grpcont == NOTES) {
        for (int n = 0; n < g->nnotes; n++) {
            NOTE *note_p = &g->notelist[n];
            if (note_p->c != nullptr) {
                scale_coords(note_p->c, s, true);
            }
            note_p->accwest = static_cast<float>(note_p->accwest * s);
            note_p->ydotr = static_cast<float>(note_p->ydotr * s);
            note_p->lparenwest = static_cast<float>(note_p->lparenwest * s);
            note_p->rpareneast = static_cast<float>(note_p->rpareneast * s);
            if (!css_marked) {
                continue;
            }
            // The cross-staff mark is 140 steps of 1/24, here at the staff's scale because ydotr
            // has just been multiplied by s. With s = 0.5 it is about 2.917; subtracting the
            // unscaled 5.833 would put the dots far off their note.
            const double mark = s * 140.0 / 24.0;
            // Notes from the top down to and including stemto_idx carry the mark when the stem
            // goes to the staff above: stepsup 143 becomes 3 again. For the staff below, the notes
            // from stemto_idx to the end have it with the opposite sign.
            if (g->stemto == CS_ABOVE && n <= g->stemto_idx) {
                note_p->stepsup = static_cast<short>(note_p->stepsup - 140);
                note_p->ydotr = static_cast<float>(note_p->ydotr - mark);
            } else if (g->stemto == CS_BELOW && n >= g->stemto_idx) {
                note_p->stepsup = static_cast<short>(note_p->stepsup + 140);
                note_p->ydotr = static_cast<float>(note_p->ydotr + mark);
            }
        }
    }
    if (g->grpcont == REST && g->restc != nullptr) {
        scale_coords(g->restc, s, true);
    }
    for (int w = 0; w < g->nwith && g->withlist != nullptr; w++) {
        if (g->withlist[w] != nullptr) {
            resize_string(g->withlist[w], s, g->inputfile, g->inputlineno);
        }
    }
}

}  // namespace

// Starts from the tight position that voice 3's stem suggests and falls back to 3 at the first
// obstacle, so a value other than 3 means every test passed. The last entry of groups must be
// voice 3. Nothing is moved here; finalgroupproc turns the answer into a shift.
int v3pack(GRPSYL *groups[], int count)
{
    if (count <= 1) {
        return 3;
    }
    GRPSYL *v = groups[count - 1];
    // With basictime 1 or less the stem is ignored and the same x is tried. Otherwise an up stem
    // asks for the place just right of the others and a down stem for the place just left.
    const int state = v->basictime <= 1 ? 2 : (v->stemdir == UP ? 1 : 0);
    if (v->pvno != 3) {
        return 3;
    }
    // Packed on the left, voice 3 would have its flag or the start of its beam running right, into
    // the other voices.
    if (state == 0 &&
        ((v->basictime >= 8 && v->beamloc == NOITEM) || v->beamloc == STARTITEM)) {
        return 3;
    }
    // Packed on the right, grace notes before voice 3 would fall where the other voices stand.
    if (state == 1 && v->prev != nullptr && v->prev->grpvalue == ZERO) {
        return 3;
    }
    if (v->slash_alt != 0) {
        return 3;
    }
    // Voice 3 itself goes through this first set of tests too, and is skipped only for the
    // comparisons of pitch. A requested offset of any kind on any group rules out tight packing.
    for (int i = count - 1; i >= 0; i--) {
        GRPSYL *r = groups[i];
        if (r->grpcont != NOTES || r->is_meas || r->ho_usage != HO_NONE || r->nwith > 0 ||
            r->roll != NOITEM || r->nnotes < 1) {
            return 3;
        }
        if (r == v) {
            continue;
        }
        const NOTE *vtop = &v->notelist[0];
        const NOTE *vbot = &v->notelist[v->nnotes - 1];
        const NOTE *rtop = &r->notelist[0];
        const NOTE *rbot = &r->notelist[r->nnotes - 1];
        const bool racc = any_accs(r);
        const bool vacc = any_accs(v);
        if (r->vno == 1) {
            // Voice 1 must lie wholly above voice 3 by at least two steps. With voice 3's top note
            // at step 4, a lowest note at 5 gives 3, while 6 goes on to the closer tests below.
            if (r->stemdir != UP || rbot->stepsup < vtop->stepsup + 2) {
                return 3;
            }
            if (rbot->stepsup == vtop->stepsup + 2) {
                if (state != 2 && (r->basictime <= 0 || v->basictime <= 0)) {
                    return 3;
                }
                // At exactly two steps apart, a dot beside a note on a line can get in the way of
                // the other voice. Voice 3's own dots do not matter in state 1, where it stands to
                // the right.
                if (on_line(vtop->stepsup) && (r->dots > 0 || (state != 1 && v->dots > 0))) {
                    return 3;
                }
            }
            if (r->accs_placed) {
                // The 0.001 keeps notes that merely touch from counting as overlapping. For steps
                // 6 and 4 without accidentals, f is 0.2093 and g is 0.2073, so g > f fails; an
                // accidental reaching further can make it true.
                double f = acc_low(r, note_y(rbot) - STEP + 0.001);
                double g = acc_high(v, note_y(vtop) + STEP - 0.001);
                // Which accidentals matter depends on the side: packed right, those of voice 3
                // reach back over voice 1; packed left, those of voice 1 reach over voice 3; at
                // the same x both need to have some.
                if (g > f &&
                    ((state == 1 && vacc) || (state == 0 && racc) || (state == 2 && vacc && racc))) {
                    return 3;
                }
                if ((state != 2 || racc || vacc) && (vtop->note_paren || rbot->note_paren)) {
                    return 3;
                }
            }
        } else if (r->vno == 2) {
            if (r->stemdir != DOWN || vbot->stepsup < rtop->stepsup + 2) {
                return 3;
            }
            if (vbot->stepsup == rtop->stepsup + 2) {
                if (state != 2 && (r->basictime <= 0 || v->basictime <= 0)) {
                    return 3;
                }
                if (on_line(vbot->stepsup) && state != 1 && (r->dots > 0 || v->dots > 0)) {
                    return 3;
                }
            }
            // Mirror image of the voice 1 test, with voice 2 below. At the same x, accidentals on
            // voice 3 alone are enough to refuse when the top two notes of voice 2 are one step
            // apart.
            if (r->accs_placed) {
                double h = acc_high(r, note_y(rtop) + STEP - 0.001);
                double l = acc_low(v, note_y(vbot) - STEP + 0.001);
                bool second_apart =
                    r->nnotes >= 2 && r->notelist[0].stepsup - r->notelist[1].stepsup == 1;
                if (h > l && ((state == 0 && racc) || (state == 1 && vacc) ||
                              (state == 2 && vacc && (racc || second_apart)))) {
                    return 3;
                }
                if ((state != 2 || racc || vacc) && (vbot->note_paren || rtop->note_paren)) {
                    return 3;
                }
            }
        }
    }
    return state;
}

void fixclef(GRPSYL *gs_p, CHORD *prevch_p)
{
    const int staffno = gs_p->staffno;
    GRPSYL *m[MAXVOICES] = {};
    int count = 0;
    for (GRPSYL *g = gs_p; g != nullptr && g->staffno == staffno && g->grpsyl == GROUP;
         g = g->gs_p) {
        if (count < MAXVOICES) {
            // The clef goes before any grace notes, so each voice is represented by its earliest
            // grace group. Space groups are kept here, unlike in finalgroupproc, since they can
            // carry a clef too.
            m[count++] = first_grace(g);
        }
    }
    if (count == 0 || m[0]->clef == NOCLEF) {
        return;
    }
    const int clef = m[0]->clef;
    const float room = static_cast<float>(clefwidth(clef, YES) + 1.0 / 36.0);
    if (is_mrpt(m[0])) {
        // The groups of a measure repeat share one extent, so the widened west edge is copied to
        // the others with x and the east edge.
        m[0]->c[RW] -= room;
        for (int i = 1; i < count; i++) {
            m[i]->c[RW] = m[0]->c[RW];
            m[i]->c[RX] = m[0]->c[RX];
            m[i]->c[RE] = m[0]->c[RE];
        }
        return;
    }
    int k = 0;
    // The westernmost group is chosen, the earlier voice on a tie, since the clef has to clear
    // everything on the staff.
    for (int i = 1; i < count; i++) {
        if (m[i]->c[RW] < m[k]->c[RW]) {
            k = i;
        }
    }
    // One group carries the clef, whichever voice it was found on.
    for (int i = 0; i < count; i++) {
        m[i]->clef = i == k ? static_cast<short>(clef) : static_cast<short>(NOCLEF);
    }
    // With no chord before it there is no space to borrow, so the clef then always takes its room
    // from its own group.
    bool overlap = prevch_p == nullptr;
    if (prevch_p != nullptr) {
        for (GRPSYL *g = prevch_p->gs_p; g != nullptr; g = g->gs_p) {
            if (g->staffno == staffno && g->grpsyl == GROUP && clef_vert_overlap(clef, g)) {
                overlap = true;
                break;
            }
        }
    }
    if (!overlap) {
        // Nothing in the previous chord is in the clef's way at its height, so it may stand there
        // and no west edge is moved.
        m[k]->clef_east = YES;
        return;
    }
    m[k]->c[RW] -= room;
    // When a grace group holds the clef, the group it leads to needs the same extra room, because
    // fixclef reached the grace notes through that group and the chord lists it.
    if (m[k]->grpvalue == ZERO) {
        GRPSYL *n = m[k]->next;
        while (n != nullptr && n->grpvalue == ZERO) {
            n = n->next;
        }
        if (n != nullptr) {
            n->c[RW] -= room;
        }
    }
}

GRPSYL *finalgroupproc(GRPSYL *gs_p, CHORD *prevch_p)
{
    const int staffno = gs_p->staffno;
    GRPSYL *grp[MAXVOICES] = {};
    int n = 0;
    GRPSYL *after = gs_p;
    for (; after != nullptr && after->staffno == staffno && after->grpsyl == GROUP;
         after = after->gs_p) {
        if (after->grpcont != SPACE && n < MAXVOICES) {
            grp[n++] = after;
        }
    }
    // A staff with only spaces has nothing to shift, but may still have a clef to place.
    if (n == 0) {
        fixclef(gs_p, prevch_p);
        return after;
    }
    const bool tab = is_tab_staff(staffno) != 0;
    if (tab && grp[0]->grpcont == REST) {
        return after;
    }
    for (int i = 0; i < n; i++) {
        if (grp[i]->ho_usage == HO_VALUE) {
            // Numeric offsets count in steps: a ho_value of 6 moves the group by 6/24 = 0.25. They
            // come first so that the other voices are fitted around the group's real position.
            shiftgs(grp[i], grp[i]->ho_value * STEP);
        }
    }
    if (tab) {
        return after;
    }

    if (n >= 2 && grp[0]->vno == 1 && grp[1]->vno == 2) {
        GRPSYL *a = grp[0];
        GRPSYL *b = grp[1];
        vfyoffset(a, b);
        if (is_lr(a) && !is_lr(b)) {
            // The moved group ends up touching the one that stays. If a's east edge is 0.3 and b's
            // west edge is -0.2, moving a left takes -0.5.
            shiftgs(a, a->ho_usage == HO_LEFT ? b->c[RW] - a->c[RE] : b->c[RE] - a->c[RW]);
        } else if (is_lr(b) && !is_lr(a)) {
            shiftgs(b, b->ho_usage == HO_LEFT ? a->c[RW] - b->c[RE] : a->c[RE] - b->c[RW]);
        } else if (a->ho_usage == HO_LEFT && b->ho_usage == HO_RIGHT) {
            // Both voices give way by half the overlap. With a's east edge at 0.3 and b's west
            // edge at -0.1, d is 0.2 and the two meet at 0.1.
            double d = (a->c[RE] - b->c[RW]) / 2.0;
            shiftgs(a, -d);
            shiftgs(b, d);
        } else if (a->ho_usage == HO_RIGHT && b->ho_usage == HO_LEFT) {
            double d = (b->c[RE] - a->c[RW]) / 2.0;
            shiftgs(a, d);
            shiftgs(b, -d);
        }
    } else if (grp[0]->vno != 3 && is_lr(grp[0])) {
        l_warning(grp[0]->inputfile, grp[0]->inputlineno,
                  "voice %d cannot have horizontal offset '%c' since voice %d is not present; "
                  "ignoring it",
                  grp[0]->vno, ho_char(grp[0]), grp[0]->vno == 1 ? 2 : 1);
        // Cleared so that v3pack, which refuses tight packing for any group with an offset, is not
        // swayed by one that was ignored.
        grp[0]->ho_usage = HO_NONE;
    }

    GRPSYL *v = grp[n - 1];
    if (n >= 2 && v->pvno == 3 && v->ho_usage != HO_VALUE) {
        switch (v3pack(grp, n)) {
        case 3:
            // A left or right request on voice 3 also arrives here, because v3pack answers 3 for
            // it. Without a request voice 3 goes to the right. The loops stop at n - 2 to leave
            // voice 3 out of the edge it is moved to.
            if (v->ho_usage == HO_LEFT) {
                float west = grp[0]->c[RW];
                for (int i = 1; i < n - 1; i++) {
                    west = std::min(west, grp[i]->c[RW]);
                }
                shiftgs(v, west - v->c[RE]);
            } else {
                float east = grp[0]->c[RE];
                for (int i = 1; i < n - 1; i++) {
                    east = std::max(east, grp[i]->c[RE]);
                }
                shiftgs(v, east - v->c[RW]);
            }
            break;
        case 0:
            // Brings the west edge of voice 3's head one step west of its neighbour, so the down
            // stem passes clear. With a head 0.3 wide and a west edge of -0.2, the shift is 0.15 -
            // 0.042 - 0.2 = -0.092. Case 1 does the same on the east side for an up stem.
            shiftgs(v, widest_head(v) / 2.0 - STEP + grp[n - 2]->c[RW]);
            break;
        case 1:
            shiftgs(v, grp[0]->c[RE] + STEP - widest_head(v) / 2.0);
            break;
        default:
            break;
        }
    } else if (grp[0]->vno == 3 && is_lr(grp[0])) {
        l_warning(grp[0]->inputfile, grp[0]->inputlineno,
                  "voice 3 cannot have horizontal offset '%c' since voices 1 and 2 are not "
                  "present; ignoring it",
                  ho_char(grp[0]));
        grp[0]->ho_usage = HO_NONE;
    }

    applyaccs(grp, n);
    // The clef comes last because it compares west edges, which the shifts above change.
    fixclef(gs_p, prevch_p);
    return after;
}

void procsyls(GRPSYL *syl_p)
{
    if (syl_p != nullptr) {
        debug(32, "procsyls file=%s line=%d", syl_p->inputfile != nullptr ? syl_p->inputfile : "",
              syl_p->inputlineno);
    }
    for (GRPSYL *s = syl_p; s != nullptr; s = s->next) {
        double pre, main_w, post;
        sylwidth(s->syllable, &pre, &main_w, &post);
        double east;
        s->c[RX] = 0.0f;
        // Without a set position, the share `align` of the main part lies west of x, and the
        // leading part hangs out further. With align 0.25, main_w 0.4 and pre 0.05, west is -0.15
        // and east is 0.3 before post is added.
        if (s->sylposition == NOTSET) {
            double align = svpath(s->staffno, LYRICSALIGN)->lyricsalign;
            s->c[RW] = static_cast<float>(-align * main_w - pre);
            east = (1.0 - align) * main_w;
        } else {
            double p = s->sylposition / 72.0;
            s->c[RW] = static_cast<float>(p - pre);
            east = p + main_w;
        }
        s->c[RE] = static_cast<float>(east + post);
        int last = last_char(s->syllable);
        if (last == 0) {
            continue;
        }
        int font = FONT_TR, size = 12;
        end_fontsize(s->syllable, &font, &size);
        float space = static_cast<float>(width(font, size, ' '));
        // A syllable followed by another keeps a space's width after it unless it ends in a
        // hyphen. At the end of the list only a hyphen matters, and takes that width off; the
        // remaining cases leave the east edge alone.
        if (s->next != nullptr && last != '-') {
            s->c[RE] += space;
        } else if (s->next == nullptr && last == '-') {
            s->c[RE] -= space;
        }
    }
}

void apply_staffscale()
{
    debug(16, "apply_staffscale");
    Ignore_staffscale = 0;
    // The parameter store is reset and replayed along the list, so each staff gets the scale in
    // force at its own measure, not the last one set.
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        const int staffno = staff_p->staffno;
        const double s = svpath(staffno, STAFFSCALE)->staffscale;
        // The note steps carry the cross-staff mark only where they were
        // computed from the clef: visible five-line staffs.
        const bool css_marked = staff_p->visible && !is_tab_staff(staffno) &&
                                svpath(staffno, STAFFLINES)->stafflines == 5;
        for (GRPSYL *list : staff_p->groups_p) {
            for (GRPSYL *g = list; g != nullptr; g = g->next) {
                scale_group(g, s, css_marked);
            }
        }
        for (int l = 0; l < staff_p->nsyllists; l++) {
            for (GRPSYL *syl = staff_p->syls_p[l]; syl != nullptr; syl = syl->next) {
                scale_coords(syl->c, s, true);
                if (syl->syllable != nullptr) {
                    resize_string(syl->syllable, s, syl->inputfile, syl->inputlineno);
                }
            }
        }
        for (STUFF *st = staff_p->stuff_p; st != nullptr; st = st->next) {
            if (st->string != nullptr) {
                // Stuff marked `all` does not belong to a single staff, so it takes the score's
                // scale.
                resize_string(st->string, st->all ? Score.staffscale : s, st->inputfile,
                              st->inputlineno);
            }
        }
    }
}
