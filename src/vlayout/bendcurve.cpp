// Bends, tablature slurs and slides.
#include "vlayout/bendcurve.h"

#include <cmath>
#include <new>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "core/stuff.h"
#include "music/chordnotes.h"
#include "music/tielookup.h"
#include "vlayout/curvepts.h"
#include "vlayout/curveshape.h"

namespace {

// Builds curves from a few computed points, in place of the shape found by the curve search.
// bend_points still runs that search, but only to get the two ends, and puts one new point between
// them. tabslur_points first offers the item to nowhere_slide, and only if that declines does it
// look up both notes and work out a sloping line. Both kinds of slide finish in do_nowhere, which
// replaces whatever list the item had.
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

// Matches by address, not by pitch, so note_p must point into this group's own notelist. A null
// group gives -1.
int note_index(const GRPSYL *gs_p, const NOTE *note_p)
{
    for (int n = 0; gs_p != nullptr && n < gs_p->nnotes; n++) {
        if (&gs_p->notelist[n] == note_p) {
            return n;
        }
    }
    return -1;
}

// Read as unsigned so that a byte of 128 or more does not turn negative and reverse the comparison
// of frets.
int fret_of(const NOTE *note_p)
{
    return (unsigned char)note_p->acclist[0];
}

// The right edge of the score's music, where carried-out pieces end.
double right_edge(MAINLL *mll_p)
{
    double margin = eff_rightmargin(mll_p);
    // A negative result is taken as no margin, and the score's own margin, brought to the same
    // units, is used instead.
    if (margin < 0.0) {
        margin = Score.rightmargin / Score.scale;
    }
    return Score.pagewidth / Score.scale - margin;
}

// +1 when the start note's accidental in effect is the higher, -1 when
// the lower; the same accidental on the same note is no slide at all.
int acc_slant(GRPSYL *start_g_p, NOTE *start_p, MAINLL *start_mll_p, GRPSYL *end_g_p,
              NOTE *end_p, MAINLL *end_mll_p)
{
    MAINLL *spos_p = start_mll_p;
    MAINLL *epos_p = end_mll_p;
    int a1 = eff_acc(start_g_p, start_p, &spos_p);
    int a2 = eff_acc(end_g_p, end_p, &epos_p);
    if (a1 == a2) {
        l_ufatal(end_g_p->inputfile, end_g_p->inputlineno, "can't slide to the same note");
    }
    return a1 > a2 ? 1 : -1;
}

} // namespace

void bend_points(MAINLL *mll_p, STUFF *stuff_p)
{
    curve_points(mll_p, stuff_p, 0);
    CRVLIST *first_p = stuff_p->crvlist_p;
    if (first_p == nullptr) {
        return;
    }
    // Only the ends of the searched curve are kept.
    CRVLIST *last_p = first_p;
    while (last_p->next != nullptr) {
        last_p = last_p->next;
    }
    // Frees the points between the ends; next is read before its owner is deleted.
    CRVLIST *p_p = first_p->next;
    while (p_p != last_p) {
        CRVLIST *next_p = p_p->next;
        delete p_p;
        p_p = next_p;
    }
    double x1 = first_p->x, y1 = first_p->y;
    double x2 = last_p->x, y2 = last_p->y;
    double dx = std::fabs(x2 - x1);
    double s = 2.7 * Stepsize;
    // Short bends get flatter arcs. For ends 8 Stepsize apart, s is 2.7 Stepsize and the limits
    // are 5.4 and 9.45, so h is 0.65 * 2.7 = 1.755 Stepsize.
    double h = dx < 2.0 * s ? 0.35 * s : (dx < 3.5 * s ? 0.65 * s : s);
    double mx = (x1 + x2) / 2.0;
    double my = (y1 + y2) / 2.0;
    bool above = stuff_p->place == PL_ABOVE;
    CRVLIST *mid_p;
    // A level chord has no finite perpendicular slope, so it is handled apart and the division
    // below never sees a near-zero height difference.
    if (std::fabs(y2 - y1) < 0.001) {
        mid_p = new_point(mx, above ? my + h : my - h);
    } else {
        // h away from the midpoint, square to the chord.
        double m = (x1 - x2) / (y2 - y1);
        // m is the slope of the perpendicular and t the x part of a step of length h along it.
        // From (0,0) to (4,3) with h 1, m is -4/3 and t is 0.6; above the chord off is -0.6, which
        // puts the point at (1.4, 2.3). The sign of off follows the chord's direction so that m *
        // off is upward for an item above.
        double t = std::sqrt(h * h / (m * m + 1.0));
        double off = y1 > y2 ? t : -t;
        if (!above) {
            off = -off;
        }
        mid_p = new_point(mx + off, my + m * off);
    }
    first_p->next = mid_p;
    mid_p->prev = first_p;
    mid_p->next = last_p;
    last_p->prev = mid_p;
    sane_crvlist(first_p);
}

void tabslur_points(MAINLL *mll_p, STUFF *stuff_p)
{
    if (nowhere_slide(stuff_p)) {
        return;
    }
    GRPSYL *start_g_p, *end_g_p;
    NOTE *start_p = nullptr, *end_p;
    MAINLL *start_mll_p = mll_p, *end_mll_p = mll_p;
    bool tab = is_tab_staff(mll_p->u.staff_p->staffno) != 0;
    // On a carried-in piece the item's own note is the one slid to, so the start is sought
    // backwards: the first note in the previous group with a slurto entry that names the end note.
    // On a tablature staff the letter alone decides.
    if (stuff_p->carryin) {
        end_g_p = stuff_p->beggrp_p;
        end_p = stuff_p->begnote_p;
        if (end_g_p == nullptr || end_p == nullptr) {
            pfatal("can't find note being slid from");
        }
        start_g_p = prevgrpsyl(end_g_p, &start_mll_p);
        for (int n = 0; start_g_p != nullptr && n < start_g_p->nnotes && start_p == nullptr; n++) {
            NOTE *cand_p = &start_g_p->notelist[n];
            for (int s = 0; s < cand_p->nslurto && cand_p->slurtolist != nullptr; s++) {
                const SLURTO *to_p = &cand_p->slurtolist[s];
                if (to_p->letter == end_p->letter && (tab || to_p->octave == end_p->octave)) {
                    start_p = cand_p;
                    break;
                }
            }
        }
        if (start_p == nullptr) {
            pfatal("can't find note being slid from");
        }
    } else {
        start_g_p = stuff_p->beggrp_p;
        start_p = stuff_p->begnote_p;
        if (start_g_p == nullptr || start_p == nullptr || stuff_p->curveno < 0 ||
            stuff_p->curveno >= start_p->nslurto || start_p->slurtolist == nullptr) {
            pfatal("failed to find endnote in tabslur_points");
        }
        // Moves end_mll_p along with the group, so that later lookups use the measure the end note
        // is in.
        end_g_p = nextgrpsyl(start_g_p, &end_mll_p);
        if (end_g_p == nullptr) {
            pfatal("failed to find next group in tabslur_points");
        }
        const SLURTO *to_p = &start_p->slurtolist[stuff_p->curveno];
        end_p = find_matching_note(end_g_p, end_mll_p, to_p->letter, -1, to_p->octave, "slide");
        if (end_p == nullptr) {
            pfatal("failed to find endnote in tabslur_points");
        }
    }

    // A positive slant makes the line descend from left to right.
    double k;
    if (tab) {
        // A slide from fret 7 to fret 5 gives 1: the line starts one step above its note and ends
        // one step below.
        k = fret_of(start_p) > fret_of(end_p) ? 1.0 : -1.0;
    } else {
        // For two different notes k stays 0, since their own heights already slope the line.
        k = 0.0;
        bool same = start_p->letter == end_p->letter && start_p->octave == end_p->octave;
        if (same) {
            k = acc_slant(start_g_p, start_p, start_mll_p, end_g_p, end_p, end_mll_p);
        }
        // The start note lies in the previous score, so the piece drawn here hangs on the end
        // note's height alone. Half a step each way gives it its slope, from the pitches or, when
        // they compare equal, from the accidentals.
        if (stuff_p->carryin) {
            int cmp = notecomp(start_p, end_p);
            if (cmp != 0) {
                k = cmp < 0 ? 0.5 : -0.5;
            } else {
                k = 0.5 * acc_slant(start_g_p, start_p, start_mll_p, end_g_p, end_p, end_mll_p);
            }
        }
    }

    double end_west = end_g_p->c[AX] + notehorz(end_g_p, end_p, RW);
    double x1, y1;
    if (stuff_p->carryin) {
        x1 = end_west - 3.0 * Stepsize;
        y1 = end_p->c[RY] + k * Stepsize;
    } else {
        x1 = start_p->c[AE] + Stdpad;
        y1 = start_p->c[RY] + k * Stepsize;
    }
    double x2 = stuff_p->carryout ? right_edge(end_mll_p) - Stepsize : end_west - Stdpad;
    double y2 = end_p->c[RY] - k * Stepsize;
    // Keeps a carried-in piece at least one Stepsize long, so it cannot vanish or run backwards.
    if (!(x2 >= x1 + Stepsize) && stuff_p->carryin) {
        x2 = x1 + Stepsize;
    }
    do_nowhere(stuff_p, x1, y1, x2, y2);
}

int nowhere_slide(STUFF *stuff_p)
{
    NOTE *note_p = stuff_p->begnote_p;
    if (stuff_p->curveno < 0 || note_p == nullptr || note_p->slurtolist == nullptr ||
        stuff_p->curveno >= note_p->nslurto) {
        return 0;
    }
    // For these slides the octave field holds a direction code instead of an octave. Any other
    // value returns 0, and tabslur_points goes on to look for a second note.
    int octave = note_p->slurtolist[stuff_p->curveno].octave;
    if (octave < IN_UPWARD || octave > OUT_DOWNWARD) {
        return 0;
    }
    GRPSYL *g_p = stuff_p->beggrp_p;
    int n = note_index(g_p, note_p);
    if (n < 0) {
        pfatal("couldn't find note in chord for slide");
    }
    // Notes are listed from the top down, so the lower index is the higher note.
    const NOTE *above_p = n > 0 ? &g_p->notelist[n - 1] : nullptr;
    const NOTE *below_p = n + 1 < g_p->nnotes ? &g_p->notelist[n + 1] : nullptr;
    double len = NOWHERE_SLIDE_LEN * Staffscale;
    double xw = g_p->c[AX] + notehorz(g_p, note_p, RW);
    double xe = g_p->c[AX] + notehorz(g_p, note_p, RE);
    double y = note_p->c[RY];
    // Stays 0 unless a note one step away sits on the side the line occupies. Then both ends shift
    // by Stdpad away from that note, which keeps the slope.
    double pad = 0.0;
    switch (octave) {
    case IN_UPWARD:
        if (below_p != nullptr && below_p->stepsup == note_p->stepsup - 1 &&
            below_p->c[RX] < note_p->c[RX]) {
            pad = Stdpad;
        }
        do_nowhere(stuff_p, xw, y - Stepsize + pad, xw + len, y + pad);
        break;
    case IN_DOWNWARD:
        if (above_p != nullptr && above_p->stepsup == note_p->stepsup + 1 &&
            above_p->c[RX] < note_p->c[RX]) {
            pad = Stdpad;
        }
        do_nowhere(stuff_p, xw, y + Stepsize - pad, xw + len, y - pad);
        break;
    case OUT_UPWARD:
        if (above_p != nullptr && above_p->stepsup == note_p->stepsup + 1 &&
            above_p->c[RX] > note_p->c[RX]) {
            pad = Stdpad;
        }
        do_nowhere(stuff_p, xe - len, y - pad, xe, y + Stepsize - pad);
        break;
    default:  // OUT_DOWNWARD
        if (below_p != nullptr && below_p->stepsup == note_p->stepsup - 1 &&
            below_p->c[RX] > note_p->c[RX]) {
            pad = Stdpad;
        }
        do_nowhere(stuff_p, xe - len, y + pad, xe, y - Stepsize + pad);
        break;
    }
    return 1;
}

void do_nowhere(STUFF *stuff_p, double x1, double y1, double x2, double y2)
{
    CRVLIST *first_p = new_point(x1, y1);
    CRVLIST *last_p = new_point(x2, y2);
    first_p->next = last_p;
    last_p->prev = first_p;
    // The new points are already made, so the old list can go. The head is taken from what
    // sane_crvlist returns, not from first_p.
    free_crvlist(stuff_p->crvlist_p);
    stuff_p->crvlist_p = sane_crvlist(first_p);
    stuff_p->place = PL_ABOVE;
}
