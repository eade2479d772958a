// Repeats played out in MIDI output, and the list fix-ups they need.
#include "midi/midirepeat.h"

#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "midi/midi.h"
#include "midi/miditune.h"
#include "music/bar.h"
#include "music/grpsyl.h"

namespace {

// Stands before the head of the list, for a walk that must go on with the
// first record of the piece.
MAINLL Before_head;

// Where a walk goes on after a jump back to the start of a passage: after
// the repeat-start bar, or from the first STAFF record of the piece.
MAINLL *continue_after(MAINLL *start_p)
{
    if (start_p->str == S_BAR) {
        return start_p;
    }
    if (start_p->prev != nullptr) {
        return start_p->prev;
    }
    Before_head.next = Mainllhc_p;
    return &Before_head;
}

bool is_repeat_end(int bartype)
{
    return bartype == REPEATEND || bartype == REPEATBOTH;
}

bool has_bar_before(const MAINLL *mll_p)
{
    for (mll_p = mll_p->prev; mll_p != nullptr; mll_p = mll_p->prev) {
        if (mll_p->str == S_BAR) {
            return true;
        }
    }
    return false;
}

int voices_of(int staffno)
{
    return vscheme_voices(svpath(staffno, VSCHEME)->vscheme);
}

}  // namespace

int adj_map_for_repeat_if_needed(int, int bartype, int rpt_state, int *map_index_p,
                                 int *saved_map_index_p)
{
    if (!Tuning_used) {
        return 0;
    }
    if (bartype == REPEATSTART && rpt_state == 0) {
        *saved_map_index_p = *map_index_p;
    } else if (is_repeat_end(bartype) && rpt_state == 0) {
        if (*map_index_p != *saved_map_index_p) {
            *map_index_p = *saved_map_index_p;
            set_map_index(*map_index_p);
            // The file is never finished, so the restored map needs no
            // message of its own.
            ufatal("Changing tuning related parameters during a repeated section is not allowed");
        }
    } else if (is_repeat_end(bartype)) {
        *saved_map_index_p = *map_index_p;
    }
    return 0;
}

int repeats(MAINLL **mll_p_p, int *rpt_state_p, MAINLL **rpt_start_p, int mfd,
            int *map_index_p, int *saved_map_index_p)
{
    MAINLL *bar_mll_p = *mll_p_p;
    const BAR *bar_p = bar_mll_p->u.bar_p;
    int bytes = adj_map_for_repeat_if_needed(mfd, bar_p->bartype, *rpt_state_p, map_index_p,
                                             saved_map_index_p);

    if (bar_p->endingloc == STARTITEM && *rpt_state_p == 1) {
        // A first ending the second time through: skip to its repeat end,
        // keeping only the changes of visibility on the way.
        MAINLL *m_p = bar_mll_p->next;
        for (; m_p != nullptr; m_p = m_p->next) {
            if (m_p->str == S_BAR && is_repeat_end(m_p->u.bar_p->bartype)) {
                break;
            }
            if (m_p->str == S_SSV && m_p->u.ssv_p->used[VISIBLE] != 0) {
                const SSV *ssv_p = m_p->u.ssv_p;
                SSV vis;
                vis.context = ssv_p->context;
                vis.staffno = ssv_p->staffno;
                vis.voiceno = ssv_p->voiceno;
                vis.used[VISIBLE] = ssv_p->used[VISIBLE];
                vis.visible = ssv_p->visible;
                vis.hidesilent = ssv_p->hidesilent;
                asgnssv(&vis);
            }
        }
        *rpt_state_p = 0;
        if (m_p == nullptr) {
            // No repeat end follows: the rest of the piece is skipped.
            *rpt_start_p = Mainlltc_p;
            *mll_p_p = Mainlltc_p;
        } else {
            *rpt_start_p = m_p;
            *mll_p_p = m_p;
        }
        return bytes;
    }

    switch (bar_p->bartype) {
    case REPEATSTART:
        *rpt_start_p = bar_mll_p;
        break;
    case REPEATEND:
    case REPEATBOTH:
        if (*rpt_state_p == 1) {
            *rpt_state_p = 0;
            *rpt_start_p = bar_mll_p;
            break;
        }
        *rpt_state_p = 1;
        initstructs();
        for (MAINLL *m_p = Mainllhc_p; m_p != nullptr && m_p != *rpt_start_p; m_p = m_p->next) {
            if (m_p->str == S_SSV) {
                asgnssv(m_p->u.ssv_p);
            }
        }
        *mll_p_p = continue_after(*rpt_start_p);
        break;
    default:
        break;
    }
    return bytes;
}

void split_end(MAINLL *mll_p)
{
    MAINLL *prevbar_p = mll_p->prev;
    while (prevbar_p != nullptr && prevbar_p->str != S_BAR) {
        prevbar_p = prevbar_p->prev;
    }
    if (prevbar_p == nullptr) {
        pfatal("split_end was unable to find previous bar");
    }
    BAR *end_p = mll_p->u.bar_p;
    MAINLL *copybar_p = newMAINLLstruct(S_BAR, mll_p->inputlineno);
    copybar_p->inputfile = mll_p->inputfile;
    *copybar_p->u.bar_p = *end_p;

    prevbar_p->u.bar_p->endingloc = STARTITEM;

    MAINLL *where_p = mll_p;
    for (MAINLL *m_p = prevbar_p->next; m_p != mll_p; m_p = m_p->next) {
        if (m_p->str != S_STAFF) {
            continue;
        }
        const STAFF *staff_p = m_p->u.staff_p;
        MAINLL *copy_p = newMAINLLstruct(S_STAFF, m_p->inputlineno);
        copy_p->inputfile = m_p->inputfile;
        *copy_p->u.staff_p = *staff_p;
        // The copy has lists of its own for every voice that has one, so
        // that the passes which change one measure leave the other alone.
        for (int v = 0; v < MAXVOICES; v++) {
            copy_p->u.staff_p->groups_p[v] =
                staff_p->groups_p[v] != nullptr ? clone_gs_list(staff_p->groups_p[v], YES)
                                                : nullptr;
        }
        insertMAINLL(copy_p, where_p);
        where_p = copy_p;
    }

    if (end_p->bartype == REPEATBOTH) {
        end_p->bartype = REPEATEND;
        copybar_p->u.bar_p->bartype = REPEATSTART;
    } else {
        copybar_p->u.bar_p->bartype = SINGLEBAR;
    }
    end_p->endingloc = STARTITEM;
    copybar_p->u.bar_p->endingloc = ENDITEM;
    insertMAINLL(copybar_p, where_p);
}

void fix_grace_after_repeatend()
{
    // Grace notes at the start of a measure that follows a repeat end.
    MAINLL *prevbar_p = nullptr;
    bool begins_with_grace = false;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            const STAFF *staff_p = mll_p->u.staff_p;
            int nvoices = voices_of(staff_p->staffno);
            for (int v = 0; v < nvoices && v < MAXVOICES; v++) {
                const GRPSYL *gs_p = staff_p->groups_p[v];
                if (gs_p != nullptr && gs_p->grpvalue == ZERO) {
                    begins_with_grace = true;
                }
            }
        } else if (mll_p->str == S_BAR) {
            // A repeat end in the first measure has no measure before it to
            // mark as a first ending; its graces just shorten it both times.
            if (begins_with_grace && prevbar_p != nullptr &&
                is_repeat_end(prevbar_p->u.bar_p->bartype) &&
                prevbar_p->u.bar_p->endingloc == NOITEM && has_bar_before(prevbar_p)) {
                split_end(prevbar_p);
            }
            prevbar_p = mll_p;
            begins_with_grace = false;
        }
    }

    // Repeat starts that also begin an ending.
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str != S_BAR) {
            continue;
        }
        BAR *bar_p = mll_p->u.bar_p;
        if ((bar_p->bartype != REPEATSTART && bar_p->bartype != REPEATBOTH) ||
            bar_p->endingloc != STARTITEM) {
            continue;
        }
        bar_p->endingloc = NOITEM;
        MAINLL *where_p = mll_p;
        for (int s = 1; s <= Score.staffs && s <= MAXSTAFFS; s++) {
            MAINLL *staff_mll_p = newMAINLLstruct(S_STAFF, -1);
            STAFF *staff_p = staff_mll_p->u.staff_p;
            staff_p->staffno = static_cast<short>(s);
            staff_p->visible = svpath(s, VISIBLE)->visible;
            int nvoices = voices_of(s);
            for (int v = 0; v < nvoices && v < MAXVOICES; v++) {
                add_meas_space(&staff_p->groups_p[v], s, v + 1);
                staff_p->groups_p[v]->fulltime = Zero;
            }
            insertMAINLL(staff_mll_p, where_p);
            where_p = staff_mll_p;
        }
        MAINLL *invis_p = newMAINLLstruct(S_BAR, -1);
        invis_p->u.bar_p->bartype = INVISBAR;
        invis_p->u.bar_p->endingloc = STARTITEM;
        insertMAINLL(invis_p, where_p);
        mll_p = invis_p;
    }
}
