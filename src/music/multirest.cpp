// Multirest combining, the trimming of alternating time signatures, and the
// coordinate arrays of rest symbols.
#include "music/multirest.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "music/bar.h"
#include "music/grpsyl.h"
#include "music/tagmove.h"

namespace {

// The run of rest measures being collected by the first walk.
struct RUN {
    MAINLL *start_p = nullptr;  // the multirest goes after it; NULL: at the head
    MAINLL *end_p = nullptr;    // last bar of the run; it stays in the list
    int count = 0;              // measures in the run
    int ok = 1;                 // the run may still grow
    int started = 0;            // start_p has been set
};

void reset(RUN &run)
{
    run.count = 0;
    run.start_p = nullptr;
    run.ok = 1;
    run.started = 0;
}

int visible_staff(int staffno)
{
    return svpath(staffno, VISIBLE)->visible;
}

int visible_voice(int staffno, int vno)
{
    return vvpath(staffno, vno, VISIBLE)->visible;
}

// The bar that ends the measure whose first STAFF is mll_p, or NULL.
MAINLL *measure_bar(MAINLL *mll_p)
{
    while (mll_p != nullptr && mll_p->str != S_BAR) {
        mll_p = mll_p->next;
    }
    return mll_p;
}

// The multirest STAFF of staff s for a run of count measures; first_p is
// that staff's first STAFF record in the run (NULL: none).
MAINLL *multirest_staff(int s, int count, MAINLL *first_p)
{
    MAINLL *mll_p = newMAINLLstruct(S_STAFF, first_p != nullptr ? first_p->inputlineno : -1);
    if (first_p != nullptr) {
        mll_p->inputfile = first_p->inputfile;
    }
    STAFF *staff_p = mll_p->u.staff_p;
    staff_p->staffno = static_cast<short>(s);
    staff_p->visible = static_cast<short>(visible_staff(s));

    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->grpcont = REST;
    gs_p->basictime = static_cast<short>(-count);
    gs_p->fulltime = Score.time;
    gs_p->staffno = static_cast<short>(s);
    gs_p->vno = 1;
    staff_p->groups_p[0] = gs_p;

    int nvoices = staff_voices(s);
    for (int v = 2; v <= nvoices; v++) {
        add_meas_space(&staff_p->groups_p[v - 1], s, v);
        GRPSYL *space_p = staff_p->groups_p[v - 1];
        space_p->basictime = static_cast<short>(-count);
        // The rest symbol goes to the first voice that is seen.
        bool shows = visible_voice(s, v) != 0 && visible_voice(s, 1) == 0 &&
                     (v == 2 || visible_voice(s, 2) == 0);
        if (shows) {
            space_p->grpcont = REST;
        }
    }
    for (GRPSYL *g_p : staff_p->groups_p) {
        if (g_p != nullptr && first_p != nullptr) {
            g_p->inputfile = first_p->inputfile;
            g_p->inputlineno = first_p->inputlineno;
        }
    }
    staff_p->stuff_p = first_p != nullptr ? first_p->u.staff_p->stuff_p : nullptr;
    return mll_p;
}

// Tags on the groups of a dropped measure go to the group of the same voice
// of the multirest (voice 1's when the multirest has no such voice).
void move_staff_tags(STAFF *old_p, STAFF *new_p)
{
    for (int v = 0; v < MAXVOICES; v++) {
        GRPSYL *to_p = new_p->groups_p[v] != nullptr ? new_p->groups_p[v] : new_p->groups_p[0];
        move_list_tags(old_p->groups_p[v], to_p);
    }
    for (int l = 0; l < old_p->nsyllists && old_p->syls_p != nullptr; l++) {
        move_list_tags(old_p->syls_p[l], new_p->groups_p[0]);
    }
}

// The end bar takes the mid-measure changes of the dropped bars ahead of its
// own; a stable sort keeps equal times in their order.
void keep_timed_changes(const std::vector<BAR *> &dropped_bars, BAR *end_p)
{
    std::vector<TIMEDSSV *> changes;
    for (BAR *bar_p : dropped_bars) {
        for (TIMEDSSV *t_p = bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
            changes.push_back(t_p);
        }
        bar_p->timedssv = nullptr;
    }
    if (changes.empty()) {
        return;
    }
    for (TIMEDSSV *t_p = end_p->timedssv; t_p != nullptr; t_p = t_p->next) {
        changes.push_back(t_p);
    }
    std::stable_sort(changes.begin(), changes.end(), [](const TIMEDSSV *a_p, const TIMEDSSV *b_p) {
        return LT(a_p->time_off, b_p->time_off);
    });
    for (size_t i = 0; i < changes.size(); i++) {
        changes[i]->next = i + 1 < changes.size() ? changes[i + 1] : nullptr;
    }
    end_p->timedssv = changes.front();
}

// Whether a parameter record ends the run under way before it is applied:
// the multirest is built with the parameters in force ahead of the record.
bool ends_run(const SSV *ssv_p)
{
    if (ssv_p->used[VISIBLE] != 0 || ssv_p->used[STAFFS] != 0 || ssv_p->used[VSCHEME] != 0) {
        return true;
    }
    if (ssv_p->staffno != 0 && (ssv_p->staffno > MAXSTAFFS || visible_staff(ssv_p->staffno) == 0)) {
        return false;
    }
    for (int index : {CLEF, KEY, TIME, TRANSPOSE, ADDTRANSPOSE}) {
        if (ssv_p->used[index] != 0) {
            return true;
        }
    }
    return false;
}

// The previous bar before mll_p, or NULL.
MAINLL *previous_bar(MAINLL *mll_p)
{
    for (mll_p = mll_p->prev; mll_p != nullptr && mll_p->str != S_BAR; mll_p = mll_p->prev) {
    }
    return mll_p;
}

// Every rest gets the coordinate array of its symbol.
void add_rest_coords(STAFF *staff_p)
{
    for (GRPSYL *list_p : staff_p->groups_p) {
        for (GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
            if (gs_p->grpcont == REST && gs_p->restc == nullptr) {
                gs_p->restc = new (std::nothrow) float[NUMCTYPE]{};
                if (gs_p->restc == nullptr) {
                    l_no_mem(__FILE__, __LINE__);
                }
            }
        }
    }
}

// The walks after combining, made as one: with timevis "y", a signature
// whose next measure is not a multirest shows only its first alternative;
// and every rest gets its symbol's array.
void trim_alt_timesigs_and_add_rest_coords()
{
    initstructs();
    const char *rep_p = nullptr;        // string of the record that last set time
    MAINLL *next_staff_p = nullptr;     // first STAFF ahead of the walk
    bool next_staff_known = false;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_STAFF) {
            add_rest_coords(mll_p->u.staff_p);
            next_staff_known = false;
            continue;
        }
        if (mll_p->str != S_SSV) {
            continue;
        }
        SSV *ssv_p = mll_p->u.ssv_p;
        asgnssv(ssv_p);
        if (Score.timevis != 2) {
            continue;
        }
        if (ssv_p->used[TIME] == 1) {
            rep_p = ssv_p->timerep;
        }
        // Each stretch between two measures is searched once.
        if (!next_staff_known) {
            for (next_staff_p = mll_p->next; next_staff_p != nullptr && next_staff_p->str != S_STAFF;
                 next_staff_p = next_staff_p->next) {
            }
            next_staff_known = true;
        }
        if (next_staff_p == nullptr || rep_p == nullptr) {
            continue;
        }
        const GRPSYL *gs_p = next_staff_p->u.staff_p->groups_p[0];
        if (gs_p != nullptr && gs_p->basictime < -1) {
            continue;
        }
        // The strings of parsed signatures are the records' own copies.
        char *alt_p = const_cast<char *>(std::strchr(rep_p, TSR_ALTERNATING));
        if (alt_p != nullptr) {
            *alt_p = '\0';
        }
    }
}

}  // namespace

int check_all_rests(STAFF *staff_p, int count)
{
    int s = staff_p->staffno;
    if (s < 1 || s > MAXSTAFFS || visible_staff(s) == 0) {
        return 1;
    }
    if (staff_p->nsyllists > 0) {
        return 0;
    }
    for (const STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
        if (st_p->stuff_type == ST_MIDI) {
            continue;
        }
        if (st_p->stuff_type == ST_PHRASE &&
            ((st_p->place == PL_ABOVE && visible_voice(s, 1) == 0) ||
             (st_p->place == PL_BELOW && visible_voice(s, 2) == 0) ||
             (st_p->place == PL_UNKNOWN && visible_voice(s, 3) == 0))) {
            continue;
        }
        // Other items may stand only at the start of the first measure.
        if (count > 0 || st_p->start.count > 1.0 || st_p->end.bars > 0 || st_p->end.count > 0.0) {
            return 0;
        }
    }
    for (int v = 0; v < MAXVOICES; v++) {
        if (visible_voice(s, v + 1) == 0) {
            // An unseen voice may hold anything, but a multirest there
            // still counts its measures: such a measure is never merged.
            const GRPSYL *gs_p = staff_p->groups_p[v];
            if (gs_p != nullptr && gs_p->basictime < -1) {
                return 0;
            }
            continue;
        }
        for (const GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
            if (gs_p->grpcont == NOTES || gs_p->is_meas == 0 || gs_p->basictime < -1) {
                return 0;
            }
        }
    }
    return 1;
}

MAINLL *do_combine(MAINLL *start_p, MAINLL *end_p, int count, int min_meas)
{
    if (min_meas == -1 || count < min_meas || count < 2 || end_p == nullptr) {
        return end_p;
    }
    MAINLL *first_p = start_p != nullptr ? start_p->next : Mainllhc_p;
    if (first_p == nullptr || first_p == end_p) {
        return end_p;
    }

    // Unlink the run; the dropped records keep their own links, so that
    // they can still be walked from first_p up to end_p.
    if (start_p != nullptr) {
        start_p->next = end_p;
    } else {
        Mainllhc_p = end_p;
    }
    end_p->prev = start_p;

    MAINLL *first_staff_p[MAXSTAFFS + 1] = {};
    std::vector<MAINLL *> dropped_staffs;
    std::vector<BAR *> dropped_bars;
    std::vector<MAINLL *> kept;
    for (MAINLL *mll_p = first_p; mll_p != nullptr && mll_p != end_p; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_STAFF: {
            int s = mll_p->u.staff_p->staffno;
            if (s >= 1 && s <= MAXSTAFFS && first_staff_p[s] == nullptr) {
                first_staff_p[s] = mll_p;
            }
            dropped_staffs.push_back(mll_p);
            break;
        }
        case S_BAR:
            dropped_bars.push_back(mll_p->u.bar_p);
            break;
        default:
            // Parameter changes, prints, lines and curves among the
            // measures still apply: they go after the multirest.
            kept.push_back(mll_p);
            break;
        }
    }

    MAINLL *new_staff_p[MAXSTAFFS + 1] = {};
    int nstaffs = std::min<int>(Score.staffs, MAXSTAFFS);
    for (int s = nstaffs; s >= 1; s--) {
        new_staff_p[s] = multirest_staff(s, count, first_staff_p[s]);
        insertMAINLL(new_staff_p[s], start_p);
    }

    for (MAINLL *mll_p : dropped_staffs) {
        int s = mll_p->u.staff_p->staffno;
        if (s >= 1 && s <= nstaffs) {
            move_staff_tags(mll_p->u.staff_p, new_staff_p[s]->u.staff_p);
        }
    }
    BAR *end_bar_p = end_p->u.bar_p;
    for (BAR *bar_p : dropped_bars) {
        move_coord_tags(bar_p->c, end_bar_p->c, CT_BAR);
    }
    keep_timed_changes(dropped_bars, end_bar_p);

    MAINLL *where_p = end_p;
    for (MAINLL *mll_p : kept) {
        mll_p->prev = mll_p->next = nullptr;
        insertMAINLL(mll_p, where_p);
        where_p = mll_p;
    }
    return where_p;
}

void combine_rests(int min_meas)
{
    debug(2, "combine_rests");
    initstructs();
    int min = min_meas;
    RUN run;

    // The record the multirest rules see first, and the parameters that
    // stand ahead of it.
    MAINLL *mll_p = Mainllhc_p;
    if (Doing_MIDI == 1) {
        // The leading measure is never combined, but the contexts ahead of
        // it are in force for everything after it.
        MAINLL *bar_p = Mainllhc_p;
        for (; bar_p != nullptr && bar_p->str != S_BAR; bar_p = bar_p->next) {
            if (bar_p->str == S_SSV) {
                if (min_meas == -1 && bar_p->u.ssv_p->used[RESTCOMBINE] == 1) {
                    min = bar_p->u.ssv_p->restcombine;
                }
                asgnssv(bar_p->u.ssv_p);
            }
        }
        if (bar_p == nullptr) {
            return;
        }
        mll_p = bar_p->next;
    }

    // Tests made once per measure, at its first STAFF.
    bool timed_bar = false;
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_STAFF: {
            STAFF *staff_p = mll_p->u.staff_p;
            if (mll_p->prev == nullptr || mll_p->prev->str != S_STAFF) {
                MAINLL *bar_p = measure_bar(mll_p);
                timed_bar = bar_p != nullptr && bar_p->u.bar_p->timedssv != nullptr;
            }
            if (!run.started) {
                run.start_p = mll_p->prev;
                run.started = 1;
            }
            if (!run.ok) {
                break;
            }
            // Mid-measure changes are kept only at the start of a run,
            // where they still fall at the right time.
            run.ok = (timed_bar && run.count > 0) ? 0 : check_all_rests(staff_p, run.count);
            if (run.ok) {
                break;
            }
            do_combine(run.start_p, run.end_p, run.count, min);
            if (check_all_rests(staff_p, 0)) {
                MAINLL *first_p = mll_p;
                while (first_p->prev != nullptr && first_p->prev->str == S_STAFF) {
                    first_p = first_p->prev;
                }
                run.start_p = first_p->prev;
                run.started = 1;
                run.ok = 1;
            } else {
                run.ok = 0;
            }
            run.count = 0;
            break;
        }
        case S_BAR: {
            if (!run.ok) {
                reset(run);
                break;
            }
            BAR *bar_p = mll_p->u.bar_p;
            if (bar_p->bartype != INVISBAR) {
                run.count++;
            }
            run.end_p = mll_p;
            if (bar_p->reh_type == REH_NONE &&
                (bar_p->endingloc == NOITEM || bar_p->endingloc == INITEM) &&
                (bar_p->bartype == SINGLEBAR || bar_p->bartype == INVISBAR)) {
                break;
            }
            if (bar_p->bartype == RESTART) {
                // The measure of spaces ahead of a restart is not music.
                run.count--;
                MAINLL *prev_p = previous_bar(mll_p);
                if (run.count >= min && prev_p != nullptr) {
                    run.end_p = prev_p;
                }
            }
            MAINLL *last_p = do_combine(run.start_p, run.end_p, run.count, min);
            // Records kept after this bar have been seen already.
            if (run.end_p == mll_p) {
                mll_p = last_p;
            }
            reset(run);
            break;
        }
        case S_SSV: {
            SSV *ssv_p = mll_p->u.ssv_p;
            if (min_meas == -1 && ssv_p->used[RESTCOMBINE] == 1) {
                min = ssv_p->restcombine;
            }
            if (ends_run(ssv_p)) {
                do_combine(run.start_p, run.end_p, run.count, min);
                reset(run);
            }
            asgnssv(ssv_p);
            break;
        }
        case S_FEED:
            do_combine(run.start_p, run.end_p, run.count, min);
            reset(run);
            break;
        default:
            break;
        }
    }
    do_combine(run.start_p, run.end_p, run.count, min);

    trim_alt_timesigs_and_add_rest_coords();
    end_tag_moves();
}
