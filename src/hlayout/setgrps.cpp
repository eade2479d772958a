// Group placement and voice sharing.
#include "hlayout/setgrps.h"

#include <algorithm>
#include <cstdlib>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/rectab.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "hlayout/procbunch.h"
#include "music/bar.h"

namespace {

// Room of a roll west of its group.
constexpr double ROLLROOM = 5.0 / 36.0;

// Note lists are read as running from the highest note down, so element 0 is the top and the last
// element the bottom. This helper and bottom_step index without a test: callers must first rule
// out a group with no notes, as proc1or2voices and compat do.
int top_step(const GRPSYL *g_p)
{
    return g_p->notelist[0].stepsup;
}

int bottom_step(const GRPSYL *g_p)
{
    return g_p->notelist[g_p->nnotes - 1].stepsup;
}

// Puts the group's notes in one column of the table from row `start` on.
void fill_column(NOTETABLE &rows, GRPSYL *g_p, bool second, int start)
{
    // The rows point into the group's own note list, so a change made through the table changes
    // the group. clear_rows must have made at least start + nnotes rows beforehand.
    for (int n = 0; n < g_p->nnotes; n++) {
        NOTEROW &row = rows[static_cast<size_t>(start + n)];
        (second ? row.second : row.first) = &g_p->notelist[n];
    }
}

void rollroom(GRPSYL *g_p)
{
    // Another 5/36 inch comes off at each call, so a group may get this once per placement. It
    // runs after procsome, when the west already covers the grace groups, so the roll's room lies
    // west of those too.
    if (g_p->roll != NOITEM) {
        g_p->c[RW] -= (float)ROLLROOM;
    }
}

// After two groups were placed at one x: ties and slurs, rolls, and one
// west for a roll that runs through both.
void finish_pair(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    apply_tsp(mll_p, staff_p, gs1_p);
    apply_tsp(mll_p, staff_p, gs2_p);
    rollroom(gs1_p);
    rollroom(gs2_p);
    // These two values on the first group mean that its roll goes on into the second, so both need
    // the same west edge. With wests of -0.30 and -0.25, both end at -0.30.
    if (gs1_p->roll == STARTITEM || gs1_p->roll == INITEM) {
        float west = std::min(gs1_p->c[RW], gs2_p->c[RW]);
        gs1_p->c[RW] = west;
        gs2_p->c[RW] = west;
    }
}

bool has_slide(const GRPSYL *g_p, int kind1, int kind2)
{
    for (int n = 0; n < g_p->nnotes; n++) {
        const NOTE *note_p = &g_p->notelist[n];
        for (int s = 0; s < note_p->nslurto; s++) {
            // For a slide the octave field holds its kind, which is why it is compared with slide
            // constants here. One match on one note settles it.
            int oct = note_p->slurtolist[s].octave;
            if (oct == kind1 || oct == kind2) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void clear_rows(NOTETABLE &rows, int nnotes)
{
    // The extra row is made even for zero notes, since the empty row is what ends the table.
    // assign also wipes the widths left by the preceding placement.
    rows.assign(static_cast<size_t>(std::max(nnotes, 0) + 1), NOTEROW{});
}

int rows_used(const NOTETABLE &rows)
{
    int n = 0;
    // The size test must come first: it ends the count on a table whose last row is filled, before
    // the row past the end would be read.
    while (static_cast<size_t>(n) < rows.size() &&
           (rows[static_cast<size_t>(n)].first != nullptr ||
            rows[static_cast<size_t>(n)].second != nullptr)) {
        n++;
    }
    return n;
}

// Two walks over the main list. The first places groups chord by chord through procallvoices,
// which also settles the pvno of each group; the second chooses the "with" sides and reads those
// pvno values, so the walks can't be merged or swapped. Both start from initstructs and apply each
// S_SSV as it is met, so that the parameters in force are those of the place in the score.
void setgrps()
{
    debug(16, "setgrps");
    initstructs();
    init_rectab();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_CHHEAD) {
            // The measure's staffs, found once, so that no group has to
            // walk back to the head of its list to find its own.
            MAINLL *staffm[MAXSTAFFS + 1] = {};
            // The staffs are expected directly behind the chord head; the scan ends at the first
            // entry of another kind. The array has one extra element because staff numbers start
            // at 1.
            for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str == S_STAFF;
                 m_p = m_p->next) {
                int s = m_p->u.staff_p->staffno;
                if (s >= 1 && s <= MAXSTAFFS) {
                    staffm[s] = m_p;
                }
            }
            for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                GRPSYL *gs_p = ch_p->gs_p;
                while (gs_p != nullptr) {
                    // Syllables share the chord's list with the groups but are not placed here.
                    // procallvoices stops at one, so they have to be stepped over in this loop.
                    if (gs_p->grpsyl == SYLLABLE) {
                        gs_p = gs_p->gs_p;
                        continue;
                    }
                    int s = gs_p->staffno;
                    MAINLL *m_p = s >= 1 && s <= MAXSTAFFS ? staffm[s] : nullptr;
                    // The call returns the first member after this staff's groups, which is what
                    // moves the loop on. A staff number with no entry in the array falls back to a
                    // search from the chord head.
                    gs_p = procallvoices(m_p != nullptr ? m_p : chmgrp2staffm(mll_p, gs_p), gs_p);
                }
            }
        }
    }
    free_rectab();

    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_STAFF) {
            GRPSYL **voices = mll_p->u.staff_p->groups_p;
            for (int v = 0; v < MAXVOICES; v++) {
                for (GRPSYL *gs_p = voices[v]; gs_p != nullptr; gs_p = gs_p->next) {
                    if (gs_p->nwith == 0) {
                        continue;
                    }
                    GRPSYL *other_p = nullptr;
                    if (v == 0) {
                        other_p = voices[1];
                    } else if (v == 1) {
                        other_p = voices[0];
                    } else if (gs_p->pvno == 1) {
                        // A voice 3 group that stands in for voice 1 has voice 2 as its opposite,
                        // and the other way round. One that kept pvno 3 has no single opposite, so
                        // null is passed.
                        other_p = voices[1];
                    } else if (gs_p->pvno == 2) {
                        other_p = voices[0];
                    }
                    setwithside(gs_p, other_p, voices[2]);
                }
            }
        }
    }
}

// Places what one staff has at one chord time. Groups are first sorted by voice, then the
// accidental flag is set, voice 3 may take over the side of a missing voice, and pairs that can
// interact go to proc1or2voices together; the rest go alone. The order matters: the flag has to be
// set before placement, since can_overlap reads it.
GRPSYL *procallvoices(MAINLL *mll_p, GRPSYL *gs_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int staffno = gs_p->staffno;
    bool tab = is_tab_staff(staffno) != 0;

    // The staff's groups at this time, voice by voice.
    GRPSYL *after_p = gs_p;
    GRPSYL *byvoice[MAXVOICES] = {};
    for (; after_p != nullptr && after_p->grpsyl == GROUP && after_p->staffno == staffno;
         after_p = after_p->gs_p) {
        // pvno starts again from the real voice number, so that a side given to voice 3 holds for
        // this chord alone.
        after_p->pvno = after_p->vno;
        if (after_p->vno >= 1 && after_p->vno <= MAXVOICES) {
            byvoice[after_p->vno - 1] = after_p;
        }
    }
    GRPSYL *notes[MAXVOICES] = {};
    int nnotegrps = 0;
    // byvoice is in voice order whatever the order in the chord, and this packs it. With voices 1
    // and 3 sounding, notes[0] is voice 1 and notes[1] voice 3; the vno tests below rely on that
    // order.
    for (GRPSYL *g_p : byvoice) {
        if (g_p != nullptr && g_p->grpcont == NOTES) {
            notes[nnotegrps++] = g_p;
        }
    }

    int contra = nnotegrps >= 2 ? contra_accs(gs_p) : 0;
    int accflag;
    // The flag is 1 for a single note group, for contradicting accidentals, and for two groups
    // without horizontal offsets. Three groups that agree, or two with an offset, get 0.
    // proc1or2voices may still clear it when it puts two groups side by side.
    if (nnotegrps < 2 || contra) {
        accflag = 1;
    } else if (nnotegrps == 3) {
        accflag = 0;
    } else {
        accflag = notes[0]->ho_usage == HO_NONE && notes[1]->ho_usage == HO_NONE ? 1 : 0;
    }
    for (int i = 0; i < nnotegrps; i++) {
        notes[i]->accs_placed = (short)accflag;
    }

    NOTETABLE rows;
    GRPSYL *sounding[MAXVOICES] = {};
    int nsounding = 0;
    for (GRPSYL *g_p : byvoice) {
        if (g_p == nullptr) {
            continue;
        }
        if (g_p->grpcont == SPACE) {
            // A space has nothing to place itself, but grace groups can stand in front of it and
            // still need their x. Spaces are also kept out of the sounding count, so they don't
            // stop voice 3 from changing sides.
            procgrace(rows, mll_p, staff_p, g_p);
        } else {
            sounding[nsounding++] = g_p;
        }
    }

    // Voice 3 beside a rest takes the side the other voice leaves free.
    if (nsounding == 2 && sounding[1]->vno == 3 &&
        (sounding[0]->grpcont == REST || sounding[1]->grpcont == REST) && !tab &&
        sounding[0]->ho_usage == HO_NONE && sounding[1]->ho_usage == HO_NONE) {
        GRPSYL *a_p = sounding[0], *v3_p = sounding[1];
        bool arest = a_p->grpcont == REST, v3rest = v3_p->grpcont == REST;
        if (a_p->vno == 1 && (arest || a_p->stemdir == UP) && (v3rest || v3_p->stemdir == DOWN)) {
            v3_p->pvno = 2;
        } else if (a_p->vno == 2 && (arest || a_p->stemdir == DOWN) &&
                   (v3rest || v3_p->stemdir == UP)) {
            v3_p->pvno = 1;
        }
    }

    if (nnotegrps == 0) {
        return after_p;
    }

    bool done[MAXVOICES] = {};
    if (nnotegrps >= 2 && notes[0]->vno == 1 && notes[1]->vno == 2 && !tab) {
        // vfyoffset runs before the offsets are tested, so the test sees the values as they stand
        // after it.
        vfyoffset(notes[0], notes[1]);
        // Groups with horizontal offsets are placed alone below; their
        // offsets apply when the staff's groups are set against each other.
        if (notes[0]->ho_usage == HO_NONE && notes[1]->ho_usage == HO_NONE) {
            proc1or2voices(mll_p, staff_p, notes[0], notes[1], contra);
            done[0] = done[1] = true;
        }
    } else if (nnotegrps == 2 && nsounding == 2 && !tab && notes[0]->ho_usage == HO_NONE &&
               notes[1]->ho_usage == HO_NONE) {
        GRPSYL *a_p = notes[0], *b_p = notes[1];
        if (a_p->vno == 1 && b_p->vno == 3 && a_p->stemdir == UP && b_p->stemdir == DOWN) {
            b_p->pvno = 2;
            proc1or2voices(mll_p, staff_p, a_p, b_p, contra);
            done[0] = done[1] = true;
        } else if (a_p->vno == 2 && b_p->vno == 3 && a_p->stemdir == DOWN && b_p->stemdir == UP) {
            b_p->pvno = 1;
            // Voice 3 is passed first here because its stem is up: proc1or2voices takes its first
            // group as the upper one, whatever the voice numbers are.
            proc1or2voices(mll_p, staff_p, b_p, a_p, contra);
            done[0] = done[1] = true;
        }
    }
    // What was not paired is placed as if alone: groups with horizontal offsets, a third voice,
    // and groups on a tablature staff.
    for (int i = 0; i < nnotegrps; i++) {
        if (!done[i]) {
            proc1or2voices(mll_p, staff_p, notes[i], nullptr, contra);
        }
    }
    return after_p;
}

int contra_accs(GRPSYL *gs_p)
{
    int staffno = gs_p->staffno;
    for (GRPSYL *a_p = gs_p; a_p != nullptr && a_p->grpsyl == GROUP && a_p->staffno == staffno;
         a_p = a_p->gs_p) {
        if (a_p->grpcont != NOTES) {
            continue;
        }
        // Starting after a_p compares each pair of groups once.
        for (GRPSYL *b_p = a_p->gs_p;
             b_p != nullptr && b_p->grpsyl == GROUP && b_p->staffno == staffno; b_p = b_p->gs_p) {
            if (b_p->grpcont != NOTES) {
                continue;
            }
            for (int i = 0; i < a_p->nnotes; i++) {
                const NOTE *na_p = &a_p->notelist[i];
                for (int j = 0; j < b_p->nnotes; j++) {
                    const NOTE *nb_p = &b_p->notelist[j];
                    // Both notes must carry accidentals to contradict each other. A sharp against
                    // a bare note of the same pitch is no conflict; a sharp against a flat is.
                    if (na_p->letter == nb_p->letter && na_p->octave == nb_p->octave &&
                        has_accs(na_p->acclist) == YES && has_accs(nb_p->acclist) == YES &&
                        eq_accs(na_p->acclist, nb_p->acclist) != YES) {
                        return 1;
                    }
                }
            }
        }
    }
    return 0;
}

// Tries the closest arrangement first and falls through to wider ones: clear of each other at one
// x, shared heads, a unison with separate heads, and last side by side. gs1_p must be the upper
// group. On return the extents include grace groups and the room for rolls.
void proc1or2voices(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p, int contra)
{
    if (is_mrpt(gs1_p)) {
        // A measure repeat gets a token width of 0.02 inch around x 0. The test looks at the first
        // group, but both groups are set.
        for (GRPSYL *g_p : {gs1_p, gs2_p}) {
            if (g_p != nullptr) {
                g_p->c[RX] = 0;
                g_p->c[RE] = 0.01f;
                g_p->c[RW] = -0.01f;
            }
        }
        return;
    }
    NOTETABLE rows;
    clear_rows(rows, gs1_p->nnotes + (gs2_p != nullptr ? gs2_p->nnotes : 0));
    fill_column(rows, gs1_p, false, 0);

    // Without a real pair each group is placed alone. The recursive call passes null as its second
    // group, so it goes no deeper than one level.
    if (gs2_p == nullptr || gs1_p->nnotes == 0 || gs2_p->nnotes == 0) {
        procsome(rows, mll_p, staff_p, gs1_p, nullptr);
        apply_tsp(mll_p, staff_p, gs1_p);
        rollroom(gs1_p);
        if (gs2_p != nullptr) {
            proc1or2voices(mll_p, staff_p, gs2_p, nullptr, contra);
        }
        return;
    }

    int b1 = bottom_step(gs1_p);
    int t2 = top_step(gs2_p);

    // Rolls of voices 1 and 2 that meet become one roll through both.
    if (gs1_p->roll != NOITEM && gs2_p->roll != NOITEM && gs1_p->roll != INITEM &&
        gs2_p->roll != INITEM && b1 - t2 <= 2 && gs1_p->vno == 1 && gs2_p->vno == 2) {
        gs1_p->roll = gs1_p->roll == LONEITEM ? STARTITEM : gs1_p->roll == ENDITEM ? INITEM
                                                                                    : gs1_p->roll;
        gs2_p->roll = gs2_p->roll == LONEITEM ? ENDITEM : gs2_p->roll == STARTITEM ? INITEM
                                                                                    : gs2_p->roll;
    }

    bool apart_exception = false;
    if (b1 > t2) {
        // Two kinds of gap still need more care. One is an undotted lower note on a line, as at
        // step 0, with a dotted upper note at step 1. The other is a stem pointing towards the
        // other group with a gap under 3: at lower step 0, upper step 2 falls through but 3 is
        // placed here.
        apart_exception = (b1 == t2 + 1 && t2 % 2 == 0 && gs2_p->dots == 0 && gs1_p->dots > 0) ||
                          ((gs1_p->stemdir == DOWN || gs2_p->stemdir == UP) && b1 < t2 + 3);
        if (!apart_exception) {
            fill_column(rows, gs2_p, true, gs1_p->nnotes);
            procsome(rows, mll_p, staff_p, gs1_p, gs2_p);
            finish_pair(mll_p, staff_p, gs1_p, gs2_p);
            return;
        }
    }

    if (!apart_exception && compat(rows, gs1_p, gs2_p)) {
        procsome(rows, mll_p, staff_p, gs1_p, gs2_p);
        finish_pair(mll_p, staff_p, gs1_p, gs2_p);
        return;
    }

    for (NOTEROW &row : rows) {
        row.second = nullptr;
    }
    // Unison with separate heads.
    const NOTE *bot1_p = &gs1_p->notelist[gs1_p->nnotes - 1];
    const NOTE *top2_p = &gs2_p->notelist[0];
    // The second groups' heads go in rows of their own, since compat refused to share them. The
    // lists of conditions keep the unison free of dots, accidentals, rolls and parentheses between
    // the heads, and the neighbours must be more than one step away on both sides.
    if (b1 == t2 && gs1_p->dots == 0 && has_accs(top2_p->acclist) != YES &&
        gs2_p->roll == NOITEM && !bot1_p->note_paren && !top2_p->note_paren &&
        (gs1_p->nnotes == 1 || gs1_p->notelist[gs1_p->nnotes - 2].stepsup > b1 + 1) &&
        (gs2_p->nnotes == 1 || gs2_p->notelist[1].stepsup < t2 - 1)) {
        fill_column(rows, gs2_p, true, gs1_p->nnotes);
        procsome(rows, mll_p, staff_p, gs1_p, gs2_p);
        apply_tsp(mll_p, staff_p, gs2_p);
        rollroom(gs1_p);
        return;
    }

    // Side by side.
    if (!contra) {
        // Contradicting accidentals keep the flag at 1, so each group holds its own. The flag must
        // be settled before procsome and can_overlap.
        gs1_p->accs_placed = 0;
        gs2_p->accs_placed = 0;
    }
    // Each group is placed in a table of its own, so both now have extents about their own x. The
    // shift is worked out from those extents.
    procsome(rows, mll_p, staff_p, gs1_p, nullptr);
    clear_rows(rows, gs2_p->nnotes);
    fill_column(rows, gs2_p, false, 0);
    procsome(rows, mll_p, staff_p, gs2_p, nullptr);

    double s = can_overlap(gs1_p, gs2_p);
    bool roll1 = gs1_p->roll != NOITEM, roll2 = gs2_p->roll != NOITEM;
    if (s != 0) {
        rollroom(gs1_p);
        rollroom(gs2_p);
    } else if (roll1 && !roll2) {
        // Half the overlap goes to each group. With gs2_p's west at -0.08 and gs1_p's east at
        // 0.10, s is -0.09: the first moves 0.09 left, the second 0.09 right, and both edges meet
        // at 0.01.
        s = (gs2_p->c[RW] - gs1_p->c[RE]) / 2.0;
        rollroom(gs1_p);
    } else if (roll2 && !roll1) {
        s = (gs2_p->c[RE] - gs1_p->c[RW]) / 2.0;
        rollroom(gs2_p);
    } else {
        double first_left = gs1_p->c[RE] - gs2_p->c[RW];
        double second_left = gs2_p->c[RE] - gs1_p->c[RW];
        // The first group goes left unless the other order saves 0.1 inch.
        if (second_left + 0.1 > first_left) {
            s = (gs2_p->c[RW] - gs1_p->c[RE]) / 2.0;
            rollroom(gs1_p);
        } else {
            s = (gs2_p->c[RE] - gs1_p->c[RW]) / 2.0;
            rollroom(gs2_p);
        }
    }
    // The shifts are opposite, so the groups end 2 * s apart. Tie and slur room is added
    // afterwards; added earlier, it would widen the east edges and push the groups further apart.
    shiftgs(gs1_p, s);
    shiftgs(gs2_p, -s);
    apply_tsp(mll_p, staff_p, gs1_p);
    apply_tsp(mll_p, staff_p, gs2_p);
}

// Sharing works when the first group's lowest notes are the second group's highest. With steps 6,
// 4, 2 and 4, 2, -1, start is 1 and two heads are shared; rows 1 and 2 hold both notes and -1 goes
// in row 3. The two groups must have equal dots and the same kind of head: half with half, or
// quarter and shorter with each other.
int compat(NOTETABLE &rows, GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    if (gs1_p->basictime < 2 || gs2_p->basictime < 2 ||
        (gs1_p->basictime == 2) != (gs2_p->basictime == 2) || gs1_p->dots != gs2_p->dots ||
        gs1_p->nnotes == 0 || gs2_p->nnotes == 0) {
        return 0;
    }
    int start = -1;
    for (int n = 0; n < gs1_p->nnotes; n++) {
        if (gs1_p->notelist[n].stepsup == top_step(gs2_p)) {
            start = n;
            break;
        }
    }
    if (start < 0) {
        return 0;
    }
    int shared = gs1_p->nnotes - start;
    if (gs2_p->nnotes < shared) {
        return 0;
    }
    for (int k = 0; k < shared; k++) {
        const NOTE *a_p = &gs1_p->notelist[start + k];
        const NOTE *b_p = &gs2_p->notelist[k];
        if (a_p->stepsup != b_p->stepsup) {
            return 0;
        }
        // Two shared notes one step apart rule sharing out.
        if (k > 0 && gs2_p->notelist[k - 1].stepsup - b_p->stepsup == 1) {
            return 0;
        }
        if (a_p->notesize != b_p->notesize || a_p->headshape != b_p->headshape) {
            return 0;
        }
        if (has_accs(a_p->acclist) == YES && has_accs(b_p->acclist) == YES &&
            eq_accs(a_p->acclist, b_p->acclist) != YES) {
            return 0;
        }
    }

    // Changes start only after all tests have passed, so a return of 0 leaves the notes and the
    // table as they were.
    for (int k = 0; k < shared; k++) {
        NOTE *a_p = &gs1_p->notelist[start + k];
        NOTE *b_p = &gs2_p->notelist[k];
        rows[static_cast<size_t>(start + k)].second = b_p;
        a_p->headchar = b_p->headchar;
        a_p->headfont = b_p->headfont;
        a_p->c[RN] = b_p->c[RN];
        a_p->c[RS] = b_p->c[RS];
        // An accidental on one of the two notes is copied to its partner, so both describe the one
        // head. Parentheses on just one of them are dropped from both.
        if (has_accs(a_p->acclist) != YES) {
            std::copy(b_p->acclist, b_p->acclist + 8, a_p->acclist);
        } else if (has_accs(b_p->acclist) != YES) {
            std::copy(a_p->acclist, a_p->acclist + 8, b_p->acclist);
        }
        if (a_p->note_paren != b_p->note_paren) {
            a_p->note_paren = b_p->note_paren = 0;
        }
        if (a_p->acc_paren != b_p->acc_paren) {
            a_p->acc_paren = b_p->acc_paren = 0;
        }
    }
    for (int k = shared; k < gs2_p->nnotes; k++) {
        rows[static_cast<size_t>(gs1_p->nnotes + k - shared)].second = &gs2_p->notelist[k];
    }
    // The lowest head may have been replaced above, so the group's south is taken again from it.
    gs1_p->c[RS] = gs1_p->notelist[gs1_p->nnotes - 1].c[RS];
    return 1;
}

// A nonzero result moves gs1_p right and gs2_p left by that amount. The tests therefore rule out
// what stands west of the first group (grace groups, accidentals, a roll, slides in) and what
// stands east of the second (dots, a flag, slides out), as well as stems that point inwards.
double can_overlap(GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    bool crossing = false;
    bool dblwhole = gs1_p->basictime == 0 || gs2_p->basictime == 0;
    for (int i = 0; i < gs1_p->nnotes; i++) {
        const NOTE *a_p = &gs1_p->notelist[i];
        for (int j = 0; j < gs2_p->nnotes; j++) {
            const NOTE *b_p = &gs2_p->notelist[j];
            // Set when a parenthesis is involved and a first-group note lies below a second-group
            // one. It stays set for the pairs still to come and raises the distance they need from
            // 2 steps to 3, or with a double whole note from 3 to 4.
            if (a_p->stepsup < b_p->stepsup && (a_p->note_paren || b_p->note_paren)) {
                crossing = true;
            }
            int d = std::abs(a_p->stepsup - b_p->stepsup);
            if (d <= 1 || (d == 2 && crossing)) {
                return 0;
            }
            if (dblwhole && (d <= 2 || (d == 3 && crossing))) {
                return 0;
            }
        }
    }
    if (gs1_p->slash_alt > 0 || gs2_p->slash_alt > 0) {
        return 0;
    }
    if (gs1_p->accs_placed) {
        for (int i = 0; i < gs1_p->nnotes; i++) {
            if (has_accs(gs1_p->notelist[i].acclist) == YES) {
                return 0;
            }
        }
    }
    if ((gs1_p->prev != nullptr && gs1_p->prev->grpvalue == ZERO) ||
        (gs1_p->roll != NOITEM && gs2_p->roll == NOITEM) ||
        has_slide(gs1_p, IN_UPWARD, IN_DOWNWARD) || gs2_p->dots > 0 ||
        (gs2_p->basictime >= 8 && gs2_p->beamloc == NOITEM) ||
        has_slide(gs2_p, OUT_UPWARD, OUT_DOWNWARD) || gs1_p->stemdir == DOWN ||
        gs2_p->stemdir == UP) {
        return 0;
    }
    // Groups alike in size get 1/48 inch, a mixed pair 1/32; crossing brings these to 1/24 and
    // 5/96. Since both groups move, they end twice that far apart.
    double shift = allsmall(gs1_p, gs1_p) == allsmall(gs2_p, gs2_p) ? 1.0 / 48.0 : 1.0 / 32.0;
    if (crossing) {
        shift += 1.0 / 48.0;
    }
    return shift;
}

void apply_tsp(MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs_p)
{
    double east = 0;
    for (int n = 0; n < gs_p->nnotes; n++) {
        east = std::max(east, notehorz(gs_p, &gs_p->notelist[n], RE));
    }
    double pad = mll_p != nullptr ? tieslurpad(mll_p, staff_p, gs_p) : 0.0;
    // The east edge can grow here but not shrink. With notes reaching 0.10, a pad of 0.05, x at
    // 0.02 and east at 0.14, 0.15 exceeds 0.12 and east becomes 0.17.
    if (east + pad > gs_p->c[RE] - gs_p->c[RX]) {
        gs_p->c[RE] = (float)(gs_p->c[RX] + east + pad);
    }
}

// The main groups come first because procgrace sets grace groups against their west edge.
// procgrace reuses the table, so its rows can't be relied on after this call.
void procsome(NOTETABLE &rows, MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    procbunch(rows, mll_p, staff_p, gs1_p, gs2_p);
    procgrace(rows, mll_p, staff_p, gs1_p);
    if (gs2_p != nullptr) {
        procgrace(rows, mll_p, staff_p, gs2_p);
    }
}

void procgrace(NOTETABLE &rows, MAINLL *mll_p, STAFF *staff_p, GRPSYL *gs_p)
{
    // Walks leftwards from the nearest grace group, so g_p->next already has its final west. With
    // that at -0.10 and the grace group's own extent from -0.07 to 0.08, d is -0.18 and the extent
    // becomes -0.25 to -0.10; gs_p's west follows to -0.25.
    for (GRPSYL *g_p = gs_p->prev; g_p != nullptr && g_p->grpvalue == ZERO; g_p = g_p->prev) {
        clear_rows(rows, g_p->nnotes);
        fill_column(rows, g_p, false, 0);
        g_p->accs_placed = 1;
        procbunch(rows, mll_p, staff_p, g_p, nullptr);
        float d = g_p->next->c[RW] - g_p->c[RE];
        g_p->c[RX] = d;
        g_p->c[RW] += d;
        g_p->c[RE] += d;
        gs_p->c[RW] = g_p->c[RW];
    }
}
