// End points of phrase marks, ties and slurs.
#include "vlayout/curvepts.h"

#include <cmath>
#include <new>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/nav.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "core/stuff.h"
#include "core/togroup.h"
#include "music/tielookup.h"
#include "postscript/tupgeom.h"
#include "text/fonts.h"
#include "vlayout/bendcurve.h"
#include "vlayout/curveshape.h"

namespace {

// Finds the two ends and the middle of a phrase mark, tie or slur and stores the curve shaped from
// them on its STUFF. phrase_points and tieslur_points both go through curve_points, which settles
// the side, places the ends with phrase_end or with tieslur_first and then tieslur_last, adjusts
// pieces carried across a score break, and passes the linked points to search_curve. The order of
// the tie and slur calls matters, since tieslur_last uses the first call's adjustment and may
// still move the first point. x is a page position, while y is measured from the staff.
int note_index(const GRPSYL *gs_p, const NOTE *note_p)
{
    for (int n = 0; gs_p != nullptr && n < gs_p->nnotes; n++) {
        if (&gs_p->notelist[n] == note_p) {
            return n;
        }
    }
    return -1;
}

// big steps for a normal note, small for a cue-size one.
double fsteps(const NOTE *note_p, double big, double small)
{
    return (note_p->notesize == SMALL ? small : big) * Stepsize;
}

// The group's with list is absent or on the side away from the stem.
bool list_away(const GRPSYL *g_p)
{
    return g_p->nwith == 0 || g_p->normwith == 0;
}

// The group's with list is absent or on its normal side.
bool list_normal(const GRPSYL *g_p)
{
    return g_p->nwith == 0 || g_p->normwith == 1;
}

bool is_first(const GRPSYL *g_p, const NOTE *note_p)
{
    return g_p->nnotes > 0 && note_p == &g_p->notelist[0];
}

bool is_last(const GRPSYL *g_p, const NOTE *note_p)
{
    return g_p->nnotes > 0 && note_p == &g_p->notelist[g_p->nnotes - 1];
}

int opposite(int dir)
{
    return dir == UP ? DOWN : UP;
}

CRVLIST *new_point(double x, double y)
{
    auto *p_p = new (std::nothrow) CRVLIST{};
    if (p_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    p_p->x = static_cast<float>(x);
    p_p->y = static_cast<float>(y);
    return p_p;
}

// x where a piece carried onto a new score starts: just after the score's
// clefs and signatures, never far left of its group; right at the group
// when a bar line comes first.
double carryin_x(MAINLL *mll_p, const GRPSYL *beg_p, int phrase, bool *at_bar_p)
{
    // Searches backwards, and whichever node comes first decides. If the signature's edge gives
    // 1.0 but the group's west edge less five steps is 1.8, the curve starts at 1.8.
    for (MAINLL *m_p = mll_p; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->bar_p != nullptr) {
            *at_bar_p = false;
            double x = m_p->u.clefsig_p->bar_p->c[AE] - 0.12 * Staffscale;
            return std::fmax(x, beg_p->c[AW] - 5.0 * Stepsize);
        }
        if (m_p->str == S_BAR) {
            *at_bar_p = true;
            return beg_p->c[AW];
        }
    }
    pfatal("missing CELFSIG when carrying over %s mark", phrase ? "phrase" : "tie/slur");
}

// The right edge of the score's music, where carried-out pieces end.
double right_edge(MAINLL *mll_p)
{
    // Page sizes are divided by the scale to match the music's coordinates: a width of 8.5 at
    // scale 0.5 gives 17, less the margin.
    double margin = eff_rightmargin(mll_p);
    if (margin < 0.0) {
        // An automatic margin not known yet: the parameter's.
        margin = Score.rightmargin / Score.scale;
    }
    return Score.pagewidth / Score.scale - margin;
}

// Free part of the group's stem beyond its notes, less a step.
double free_stem(const GRPSYL *g_p)
{
    // A group without notes yields 0, which keeps phrase_end from attaching there. A stem of 7
    // steps on a chord spanning 4 leaves 7 - 4 - 1 = 2.
    if (g_p->grpcont != NOTES || g_p->nnotes == 0) {
        return 0.0;
    }
    return g_p->stemlen -
           (g_p->notelist[0].stepsup - g_p->notelist[g_p->nnotes - 1].stepsup) * Stepsize -
           Stepsize;
}

// One end of a phrase at group g (first or last), written to the record.
void phrase_end(CURVETRY *ct_p, GRPSYL *g_p, STAFF *staff_p, bool first, bool carried,
                CRVLIST *p_p)
{
    int place = ct_p->place;
    double sign = ct_p->sign;
    // A phrase ending and another starting on the same group stay 1.5 Stdpad apart.
    double x = g_p->c[AX] + (first ? 0.75 : -0.75) * Stdpad;
    double y;
    // A space has no edge to start from, so the end is set three steps outside the staff.
    if (g_p->grpcont == SPACE) {
        y = sign * (halfstaffhi(g_p->staffno) + 3.0 * Stepsize);
    } else {
        double e = place == PL_ABOVE ? g_p->c[RN] : g_p->c[RS];
        double k = place == PL_ABOVE ? g_p->c[AN] : g_p->c[AS];
        y = e + eff_tupext(g_p, staff_p, place) + 2.0 * sign * Stdpad;
        if (k != 0.0 && (g_p->curveflags & (first ? 1 : 2))) {
            y += k;
        }
    }
    double d = free_stem(g_p);
    // The end may sit halfway along a long stem only if nothing sticks out on the side where the
    // curve leaves: a start needs a group without flags or the last of its beam, an end needs a
    // group with no beam coming from its left.
    bool attach = !carried && is_stemside(g_p, place) && d > 4.0 * Stepsize &&
                  (first ? (g_p->basictime <= 7 || g_p->beamloc == ENDITEM)
                         : (g_p->beamloc != ENDITEM && g_p->beamloc != INITEM));
    if (attach) {
        double stemend;
        if (g_p->stemdir == UP) {
            // With the top note at 0 and d of 6 steps the curve meets the stem at 1 + 3 = 4; the
            // tip is at 7 and stemend at 6, one step short of it.
            y = g_p->notelist[0].stepsup * Stepsize + Stepsize + d / 2.0;
            stemend = y + d / 2.0 - Stepsize;
        } else {
            y = g_p->notelist[g_p->nnotes - 1].stepsup * Stepsize - Stepsize - d / 2.0;
            stemend = y - d / 2.0 + Stepsize;
        }
        x = g_p->c[AX] + g_p->stemx + (first ? Stepsize : -Stepsize);
        if (first) {
            ct_p->beg_on_stem = 1;
            ct_p->beg_stemend = stemend;
        } else {
            ct_p->end_on_stem = 1;
            ct_p->end_stemend = stemend;
        }
    }
    p_p->x = static_cast<float>(x);
    p_p->y = static_cast<float>(y);
}

// First point of a tie or slur at its start note; returns the adjustment
// a1 away from the note.
double tieslur_first(GRPSYL *beg_p, NOTE *note_p, int place, int carryin, CRVLIST *p_p)
{
    bool above = place == PL_ABOVE;
    bool grace = beg_p->grpvalue == ZERO;
    double y = note_p->c[RY];
    double x;
    double a1 = 0.0;
    // The order of these cases counts. The first four put the start above or below the note and
    // move y off it by a1; the last starts beside the head at the note's own height and leaves a1
    // at 0, which tells tieslur_last that there is nothing to pass on.
    if (beg_p->stemdir == UP && !above && is_last(beg_p, note_p)) {
        x = list_away(beg_p) ? note_p->c[AX] + 2.0 * Stdpad : note_p->c[AE];
        a1 = list_away(beg_p) ? fsteps(note_p, 1.7, 1.2) : fsteps(note_p, 1.2, 0.9);
        y -= a1;
    } else if (beg_p->stemdir == DOWN && above && is_first(beg_p, note_p)) {
        x = list_away(beg_p) ? note_p->c[AX] + 2.0 * Stdpad : note_p->c[AE];
        a1 = list_away(beg_p) ? fsteps(note_p, 1.7, 1.2) : fsteps(note_p, 1.2, 0.9);
        y += a1;
    } else if ((beg_p->basictime <= 1 || (grace && beg_p->basictime <= 7)) &&
               beg_p->stemdir == UP && above && is_first(beg_p, note_p)) {
        x = list_normal(beg_p) ? note_p->c[AX] + Stdpad : note_p->c[AE];
        a1 = list_normal(beg_p) ? fsteps(note_p, 1.7, 1.2) : fsteps(note_p, 1.2, 0.9);
        y += a1;
    } else if (beg_p->stemdir == DOWN && !above && is_last(beg_p, note_p) && !carryin) {
        bool plain = beg_p->basictime > 1 || list_normal(beg_p);
        x = plain ? beg_p->c[AX] : beg_p->c[AE];
        a1 = plain ? fsteps(note_p, 1.7, 1.2) : fsteps(note_p, 1.2, 0.9);
        y -= a1;
    } else {
        x = beg_p->c[AX] + notehorz(beg_p, note_p, RE) + Stdpad;
    }

    if (!carryin) {
        // Notes run from top to bottom, so n - 1 is the next higher one. A neighbour one step away
        // and set to the right would be crossed by the curve, so the start moves 1.5 steps farther
        // right.
        int n = note_index(beg_p, note_p);
        if (above && n > 0) {
            const NOTE *up_p = &beg_p->notelist[n - 1];
            if (up_p->stepsup == note_p->stepsup + 1 && up_p->c[RX] > note_p->c[RX]) {
                x += 1.5 * Stepsize;
            }
        } else if (!above && n >= 0 && n + 1 < beg_p->nnotes) {
            const NOTE *down_p = &beg_p->notelist[n + 1];
            if (down_p->stepsup == note_p->stepsup - 1 && down_p->c[RX] > note_p->c[RX]) {
                x += 1.5 * Stepsize;
            }
        }
    }
    p_p->x = static_cast<float>(x);
    p_p->y = static_cast<float>(y);
    return a1;
}

void raise(CRVLIST *p_p, double amount)
{
    p_p->y = static_cast<float>(p_p->y + amount);
}

// Last point of a tie or slur that is not carried in, at its end note.
// Returns false when the curve has no end group to go to.
bool tieslur_last(MAINLL *mll_p, STUFF *stuff_p, GRPSYL *beg_p, NOTE *note_p, int place,
                  double a1, CRVLIST *first_p, CRVLIST *p_p, GRPSYL **endg_p_p)
{
    bool tie = stuff_p->curveno < 0;
    bool above = place == PL_ABOVE;
    GRPSYL *endg_p = stuff_p->endgrp_p;
    if (endg_p == nullptr) {
        endg_p = find_next_group(mll_p, beg_p, tie ? "tie" : "slur");
    }
    if (endg_p == nullptr) {
        return false;
    }
    NOTE *end_p;
    if (tie) {
        // A tie's end must agree in letter, accidental and octave; the cast keeps a high character
        // code from turning negative. A slur below passes -1 in place of the accidental.
        end_p = find_matching_note(endg_p, mll_p, note_p->letter,
                                   (unsigned char)note_p->acclist[0], note_p->octave, "tie");
    } else {
        if (stuff_p->curveno >= note_p->nslurto || note_p->slurtolist == nullptr) {
            pfatal("curve_points: unable to find matching note that had been found earlier");
        }
        const SLURTO *to_p = &note_p->slurtolist[stuff_p->curveno];
        if (to_p->octave >= IN_UPWARD && to_p->octave <= OUT_DOWNWARD) {
            pfatal("curve_points called on slide to nowhere");
        }
        end_p = find_matching_note(endg_p, nullptr, to_p->letter, -1, to_p->octave,
                                   "slur/slide");
    }
    if (end_p == nullptr) {
        pfatal("curve_points: unable to find matching note that had been found earlier");
    }
    *endg_p_p = endg_p;

    double y = end_p->c[RY];
    double x;
    double a2 = 0.0;
    // These cases mirror those of tieslur_first, with x taken on the left of the head; a2 is the
    // shift that the other end may have to follow.
    if (endg_p->stemdir == UP && !above && is_last(endg_p, end_p)) {
        x = list_away(endg_p) ? end_p->c[AX] - 2.0 * Stdpad : end_p->c[AW];
        a2 = list_away(endg_p) ? fsteps(end_p, 1.7, 1.2) : fsteps(end_p, 1.2, 0.9);
        y -= a2;
    } else if (endg_p->stemdir == DOWN && above && is_first(endg_p, end_p)) {
        x = list_away(endg_p) ? end_p->c[AX] - 2.0 * Stdpad : end_p->c[AW];
        a2 = list_away(endg_p) ? fsteps(end_p, 1.7, 1.2) : fsteps(end_p, 1.2, 0.9);
        y += a2;
    } else if (endg_p->basictime <= 1 && endg_p->stemdir == DOWN && !above &&
               is_last(endg_p, end_p)) {
        x = list_normal(endg_p) ? end_p->c[AX] - Stdpad : end_p->c[AW];
        a2 = list_normal(endg_p) ? fsteps(end_p, 1.7, 1.2) : fsteps(end_p, 1.2, 0.9);
        y -= a2;
    } else if (endg_p->stemdir == UP && above && is_first(endg_p, end_p)) {
        x = endg_p->c[AX];
        a2 = fsteps(end_p, 1.7, 1.2);
        y += a2;
        // Grace groups aside, tieslur_first left such a start at its note's height, so it rises by
        // the same distance and the two ends agree.
        if (beg_p->stemdir == UP && beg_p->basictime > 1 && is_first(beg_p, note_p)) {
            raise(first_p, fsteps(note_p, 1.7, 1.2));
        }
    } else if (beg_p->grpvalue == ZERO) {
        x = end_p->c[AX] + notehorz(endg_p, end_p, RW);
    } else {
        x = tieslurx(endg_p, end_p, place) - 2.0 * Stdpad;
    }
    p_p->x = static_cast<float>(x);
    p_p->y = static_cast<float>(y);

    // tieslur_first has put such a start under its note, while the cases above left this end at
    // note height; lowering it makes them agree. Otherwise, for a tie, the start's a1 is passed on
    // to an inner note of the end chord if there is room.
    if (endg_p->stemdir == DOWN && beg_p->stemdir == DOWN && !above && is_last(beg_p, note_p) &&
        is_last(endg_p, end_p) && endg_p->basictime > 1) {
        raise(p_p, -fsteps(note_p, 1.7, 1.2));
    } else if (tie && a1 != 0.0) {
        raise(p_p, inner_adj(endg_p, end_p, a1, place));
    }
    if (tie && a2 != 0.0) {
        raise(first_p, inner_adj(beg_p, note_p, a2, place));
    }

    // Going from stem up to stem down, one outer end was moved off its note and the other was not;
    // this moves the other one likewise.
    if (beg_p->stemdir == UP && endg_p->stemdir == DOWN) {
        if (above && is_first(beg_p, note_p) && is_first(endg_p, end_p) && beg_p->basictime > 1) {
            raise(first_p, fsteps(note_p, 1.7, 1.2));
        } else if (!above && is_last(beg_p, note_p) && is_last(endg_p, end_p) &&
                   endg_p->basictime > 1) {
            raise(p_p, -fsteps(end_p, 1.7, 1.2));
        }
    }
    return true;
}

// The side of a tie or slur: a carried-in piece bends like the piece it
// continues.
int tieslur_side(MAINLL *mll_p, STUFF *stuff_p, GRPSYL *beg_p, NOTE *note_p)
{
    if (!stuff_p->carryin) {
        return bulge_direction(mll_p, beg_p, note_index(beg_p, note_p), stuff_p->curveno);
    }
    // The search starts from the voice's first group, so that prevgrpsyl steps out of this measure
    // and sets pos_p to the node of the staff it reaches.
    GRPSYL *head_p = beg_p;
    while (head_p->prev != nullptr) {
        head_p = head_p->prev;
    }
    MAINLL *pos_p = mll_p;
    GRPSYL *prev_p = prevgrpsyl(head_p, &pos_p);
    if (prev_p == nullptr || pos_p == nullptr || pos_p->str != S_STAFF) {
        pfatal("failed to find costaff_p's mainll");
    }
    const STUFF *co_p = stuff_p->costuff_p;
    const STUFF *st_p = pos_p->u.staff_p->stuff_p;
    // Checks that the earlier piece really belongs to the staff reached, since the direction is
    // then worked out from that staff and that piece's starting note.
    while (st_p != nullptr && st_p != co_p) {
        st_p = st_p->next;
    }
    if (st_p == nullptr || co_p->beggrp_p == nullptr) {
        pfatal("failed to find costaff_p from mainll");
    }
    return bulge_direction(pos_p, co_p->beggrp_p, note_index(co_p->beggrp_p, co_p->begnote_p),
                           co_p->curveno);
}

} // namespace

void phrase_points(MAINLL *mll_p, STUFF *stuff_p)
{
    curve_points(mll_p, stuff_p, 1);
}

void tieslur_points(MAINLL *mll_p, STUFF *stuff_p)
{
    if (nowhere_slide(stuff_p)) {
        return;
    }
    curve_points(mll_p, stuff_p, 0);
}

void curve_points(MAINLL *mll_p, STUFF *stuff_p, int phrase)
{
    debug(32, "curve_points lineno %d", stuff_p->inputlineno);
    GRPSYL *beg_p = stuff_p->beggrp_p;
    GRPSYL *end_p = stuff_p->endgrp_p;
    NOTE *note_p = stuff_p->begnote_p;
    if (phrase && (beg_p == nullptr || end_p == nullptr)) {
        pfatal("no group associated with phrase");
    }
    if (!phrase && beg_p == nullptr) {
        pfatal("no group associated with tie/slur");
    }
    if (!phrase && note_index(beg_p, note_p) < 0) {
        pfatal("no group associated with tie/slur");
    }

    CURVETRY ct;
    ct.mll_p = mll_p;
    ct.begin_p = beg_p;
    if (phrase) {
        ct.place = stuff_p->place;
    } else {
        int dir = tieslur_side(mll_p, stuff_p, beg_p, note_p);
        ct.place = dir == UP ? PL_ABOVE : PL_BELOW;
        stuff_p->place = static_cast<short>(ct.place);
    }
    ct.sign = ct.place == PL_ABOVE ? 1.0 : -1.0;

    CRVLIST *first_p = new_point(0.0, 0.0);
    CRVLIST *last_p = new_point(0.0, 0.0);
    ct.first_p = first_p;
    ct.last_p = last_p;
    GRPSYL *touch_end_p = nullptr;

    if (phrase) {
        STAFF *end_staff_p = chmgrp2staffm(mll_p, end_p)->u.staff_p;
        phrase_end(&ct, beg_p, mll_p->u.staff_p, true, stuff_p->carryin != 0, first_p);
        if (stuff_p->carryin) {
            bool at_bar = false;
            first_p->x = static_cast<float>(carryin_x(mll_p, beg_p, 1, &at_bar));
        }
        phrase_end(&ct, end_p, end_staff_p, false, stuff_p->carryout != 0, last_p);
        ct.end_p = end_p;
    } else {
        double a1 = tieslur_first(beg_p, note_p, ct.place, stuff_p->carryin, first_p);
        if (stuff_p->carryin) {
            bool at_bar = false;
            first_p->x = static_cast<float>(carryin_x(mll_p, beg_p, 0, &at_bar));
            // The curve's end on this score is the group it goes to.
            last_p->x = static_cast<float>(beg_p->c[AW] + (at_bar ? 0.12 * Staffscale : 0.0));
            // The 0.12 above is there because, after a bar line, carryin_x returned this same west
            // edge and the piece would have no length. y starts level with the first point.
            last_p->y = first_p->y;
            if (ct.place == PL_ABOVE && is_first(beg_p, note_p)) {
                last_p->x = note_p->c[AX];
                // Grace groups aside, tieslur_first left y at the note's height in this case, so
                // both ends move a step off the head.
                if (beg_p->basictime > 1 && beg_p->stemdir == UP) {
                    raise(first_p, Stepsize);
                    raise(last_p, Stepsize);
                }
            } else if (ct.place == PL_BELOW && is_last(beg_p, note_p) &&
                       (beg_p->stemdir == UP || beg_p->basictime <= 1)) {
                last_p->x = note_p->c[AX];
                // tieslur_first passes over its stem-down case for a carried-in piece, so the
                // start is still at the note's height and both ends go down a step.
                if (beg_p->basictime <= 1 && beg_p->stemdir == DOWN) {
                    raise(first_p, -Stepsize);
                    raise(last_p, -Stepsize);
                }
            }
            ct.end_p = beg_p;
        } else {
            GRPSYL *endg_p = nullptr;
            if (!tieslur_last(mll_p, stuff_p, beg_p, note_p, ct.place, a1, first_p, last_p,
                              &endg_p)) {
                // Nothing to go to (the end of the piece): no curve.
                debug(32, "curve at line %d has no group to end at; not drawn",
                      stuff_p->inputlineno);
                // ct has not been handed to the search yet, so these two points are still owned
                // here; an earlier curve on the STUFF stays.
                delete first_p;
                delete last_p;
                return;
            }
            ct.end_p = endg_p;
        }
        if (stuff_p->carryout) {
            touch_end_p = beg_p;
        }
    }
    if (stuff_p->carryout) {
        last_p->x = static_cast<float>(right_edge(mll_p));
    }
    // Every curve runs left to right, a carried-in piece at least a step.
    if (!std::isfinite(first_p->x) || !std::isfinite(first_p->y)) {
        first_p->x = beg_p->c[AX];
        first_p->y = static_cast<float>(ct.sign * (halfstaffhi(beg_p->staffno) + 3.0 * Stepsize));
    }
    if (!std::isfinite(last_p->y)) {
        last_p->y = first_p->y;
    }
    // Written as a negation so that a last x that is not a number is caught too. A start at 5.0
    // with an end at 4.9 gets its end at 5.0 plus a step.
    if (!(last_p->x >= first_p->x + Stepsize)) {
        last_p->x = static_cast<float>(first_p->x + Stepsize);
    }

    CRVLIST *mid_p = new_point((first_p->x + last_p->x) / 2.0, (first_p->y + last_p->y) / 2.0);
    first_p->next = mid_p;
    mid_p->prev = first_p;
    mid_p->next = last_p;
    last_p->prev = mid_p;
    ct.tries = 0;
    // Comes before the use of minbulge below, which nothing else in this function sets.
    set_try_params(&ct);

    if (stuff_p->carryout && phrase) {
        // Pushes the open end a third of the least bulge outwards. The middle point was worked out
        // before this and does not follow it.
        raise(ct.last_p, ct.sign * ct.minbulge / 3.0);
    }
    CRVLIST *crv_p = search_curve(&ct, stuff_p->inputlineno, touch_end_p);
    // The old curve is freed once the new one exists, so the function can run again for the same
    // STUFF.
    free_crvlist(stuff_p->crvlist_p);
    stuff_p->crvlist_p = crv_p;
}

int bulge_direction(MAINLL *mll_p, GRPSYL *gs_p, int noteidx, int slurno)
{
    if (noteidx < 0 || noteidx >= gs_p->nnotes) {
        pfatal("couldn't find note in chord");
    }
    const NOTE *note_p = &gs_p->notelist[noteidx];
    if (slurno < 0) {
        if (note_p->tiedir != UNKNOWN) {
            return note_p->tiedir;
        }
    } else if (slurno < note_p->nslurto && note_p->slurtolist != nullptr &&
               note_p->slurtolist[slurno].slurdir != UNKNOWN) {
        return note_p->slurtolist[slurno].slurdir;
    }

    const STAFF *staff_p = mll_p != nullptr && mll_p->str == S_STAFF ? mll_p->u.staff_p : nullptr;
    if (staff_p != nullptr && staff_p->groups_p[0] != nullptr && staff_p->groups_p[1] != nullptr) {
        RATIONAL start = Zero;
        for (const GRPSYL *g_p = gs_p->prev; g_p != nullptr; g_p = g_p->prev) {
            start = radd(start, g_p->fulltime);
        }
        // A grace group takes no time; 1/1024 gives hasspace a span that is not empty.
        RATIONAL end = gs_p->grpvalue == ZERO ? radd(start, RATIONAL{1, 1024})
                                              : radd(start, gs_p->fulltime);
        const GRPSYL *other_p = gs_p->vno == 1 ? staff_p->groups_p[1] : staff_p->groups_p[0];
        // When the other voice leaves no space during this group, the curve bends the way of this
        // group's own stem.
        if (!hasspace(other_p, start, end)) {
            return gs_p->stemdir;
        }
    }

    if (gs_p->nnotes <= 1) {
        // A lone grace note of basictime 4 goes by the stem of the group after it.
        if (gs_p->grpvalue == ZERO && gs_p->basictime == 4 && gs_p->next != nullptr) {
            return opposite(gs_p->next->stemdir);
        }
        return opposite(gs_p->stemdir);
    }
    // In a stem-up chord of three, note 0 bends up with the stem and notes 1 and 2 bend down.
    if ((gs_p->stemdir == DOWN && noteidx == gs_p->nnotes - 1) ||
        (gs_p->stemdir == UP && noteidx == 0)) {
        return gs_p->stemdir;
    }
    return opposite(gs_p->stemdir);
}

double tieslurx(GRPSYL *gs_p, NOTE *note_p, int place)
{
    // Left limit used when something stands before the note: the group's west edge, with its
    // padding taken off again.
    double blocked = gs_p->c[AW] + gs_p->padding + vvpath(gs_p->staffno, gs_p->vno, PAD)->pad;
    if (note_p->c[AX] > gs_p->c[AX] && gs_p->stemdir == UP) {
        return blocked;
    }
    bool above = place == PL_ABOVE;
    for (int n = 0; n < gs_p->nnotes; n++) {
        const NOTE *other_p = &gs_p->notelist[n];
        if (!has_accs(other_p->acclist)) {
            continue;
        }
        // Positive k means the other note is higher. The note's own accidental has k = 0 and
        // blocks in none of the cases.
        int k = other_p->stepsup - note_p->stepsup;
        int acc = standard_acc(other_p->acclist);
        bool blocks = false;
        // Above, an accidental 3 steps up matters only for '#'; below, those 2 to 4 steps down
        // count, and one a step down counts on both sides. A nonzero result outside these three
        // blocks nothing.
        if (acc == '#' || acc == '&' || acc == 'B') {
            blocks = (above && (k == 1 || k == 2)) || (above && k == 3 && acc == '#') ||
                     k == -1 || (!above && k <= -2 && k >= -4);
        } else if (acc == 0) {
            int size = other_p->notesize == SMALL ? 7 : 12;
            double tallest = 0.0, deepest = 0.0;
            for (int i = 0; i + 1 < 8 && other_p->acclist[i] != 0; i += 2) {
                int font = (unsigned char)other_p->acclist[i];
                int code = (unsigned char)other_p->acclist[i + 1];
                tallest = std::fmax(tallest, height(font, size, code));
                deepest = std::fmax(deepest, descent(font, size, code));
            }
            blocks = (above && k > 0 && tallest / Stepsize > k) ||
                     (!above && k < 0 && deepest / Stepsize > -k);
        }
        if (blocks) {
            return blocked;
        }
    }
    return gs_p->c[AX] + notehorz(gs_p, note_p, RW);
}

double inner_adj(GRPSYL *gs_p, NOTE *note_p, double amount, int place)
{
    if (gs_p->nnotes <= 2) {
        return 0.0;
    }
    int n = note_index(gs_p, note_p);
    if (n < 0) {
        pfatal("couldn't find note in chord");
    }
    if (n == 0 || n == gs_p->nnotes - 1) {
        return 0.0;
    }
    // For stepsup 6, 3, 0 the middle note has a gap of 3 above and takes the amount; with a
    // neighbour at 4 the gap is 1, there is no room, and it stays.
    if (place == PL_ABOVE) {
        return gs_p->notelist[n - 1].stepsup - note_p->stepsup > 1 ? amount : 0.0;
    }
    return note_p->stepsup - gs_p->notelist[n + 1].stepsup > 1 ? -amount : 0.0;
}

double eff_tupext(GRPSYL *gs_p, STAFF *staff_p, int place)
{
    if (gs_p->tuploc == NOITEM) {
        return gs_p->tupextend;
    }
    if (tupdir(gs_p, staff_p) != place) {
        return 0.0;
    }
    // The number's size and the bracket are asked of the tuplet's first group.
    GRPSYL *first_p = gs_p;
    while (first_p->tuploc != STARTITEM && first_p->tuploc != LONEITEM && first_p->prev != nullptr) {
        first_p = first_p->prev;
    }
    float west = 0, east = 0, numheight = 0;
    tupnumsize(first_p, &west, &east, &numheight, staff_p);
    // Within two steps of the number the full extent counts; farther out only the bracket does.
    // With tupextend 0.2 a group well to the left keeps 0.15 with a bracket and 0 without one.
    if (!(gs_p->c[AE] < west - 2.0 * Stepsize) && !(gs_p->c[AW] > east + 2.0 * Stepsize)) {
        return gs_p->tupextend;
    }
    return tupgetsbrack(first_p) ? 0.75 * gs_p->tupextend : 0.0;
}
