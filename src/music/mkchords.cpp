// Chord lists of the measures, with the replacement of invisible voices and
// swing for MIDI.
#include "music/mkchords.h"

#include <cmath>
#include <unordered_set>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/options.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "music/grpsyl.h"
#include "music/lyrics.h"
#include "music/tagmove.h"
#include "music/vcombine.h"

namespace {

// One voice list or syllable list taking part in the chords of a measure:
// its next group not yet in a chord, and when that group starts.
struct SLOT {
    GRPSYL *gs_p = nullptr;
    RATIONAL time;
};

bool is_grace(const GRPSYL *gs_p)
{
    return gs_p->grpsyl == GROUP && gs_p->grpvalue == ZERO;
}

GRPSYL *first_nongrace(GRPSYL *gs_p)
{
    while (gs_p != nullptr && is_grace(gs_p)) {
        gs_p = gs_p->next;
    }
    return gs_p;
}

// Swing for MIDI: pairs of groups that split a swing unit evenly (or three
// quarters and one quarter) are made to sound in the ratio 2:1.
void swing_voice(GRPSYL *list_p, RATIONAL unit)
{
    const RATIONAL half = rdiv(unit, Two);
    const RATIONAL quarter = rdiv(unit, Four);
    const RATIONAL three_quarters = rmul(unit, Three_fourths);
    const RATIONAL sixth = rdiv(unit, RATIONAL{6, 1});
    const RATIONAL twelfth = rdiv(unit, RATIONAL{12, 1});

    RATIONAL now = Zero;
    GRPSYL *prev_p = nullptr;
    for (GRPSYL *gs_p = first_nongrace(list_p); gs_p != nullptr; gs_p = nextnongrace(gs_p)) {
        RATIONAL q = rdiv(now, unit);
        // Start times count the durations as written.
        now = radd(now, gs_p->fulltime);
        if (prev_p != nullptr) {
            if (q.d == 2 && GE(gs_p->fulltime, half) && GE(prev_p->fulltime, half)) {
                prev_p->fulltime = radd(prev_p->fulltime, sixth);
                gs_p->fulltime = rsub(gs_p->fulltime, sixth);
            } else if (q.d == 4 && q.n % 4 == 3 && GE(gs_p->fulltime, quarter) &&
                       GE(prev_p->fulltime, three_quarters)) {
                prev_p->fulltime = rsub(prev_p->fulltime, twelfth);
                gs_p->fulltime = radd(gs_p->fulltime, twelfth);
            }
        }
        prev_p = gs_p;
    }
}

void swingmidi()
{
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
        if (staff_p->staffno < 1 || staff_p->staffno > MAXSTAFFS) {
            continue;
        }
        for (int v = 1; v <= MAXVOICES; v++) {
            RATIONAL unit = vvpath(staff_p->staffno, v, SWINGUNIT)->swingunit;
            if (unit.n != 0) {
                swing_voice(staff_p->groups_p[v - 1], unit);
            }
        }
    }
}

// The multirest length (a basictime below -1) of the measure whose STAFF
// records begin at mll_p, or -1 for an ordinary measure.
int measure_basictime(MAINLL *mll_p)
{
    for (; mll_p != nullptr && mll_p->str == S_STAFF; mll_p = mll_p->next) {
        for (GRPSYL *list_p : mll_p->u.staff_p->groups_p) {
            GRPSYL *gs_p = first_nongrace(list_p);
            if (gs_p != nullptr && gs_p->basictime < -1) {
                return gs_p->basictime;
            }
        }
    }
    return -1;
}

// A mid-measure change that named a group of a freed list names none.
void forget_freed_groups(GRPSYL *list_p, MAINLL *mll_p)
{
    while (mll_p != nullptr && mll_p->str != S_BAR) {
        mll_p = mll_p->next;
    }
    if (mll_p == nullptr || mll_p->u.bar_p->timedssv == nullptr) {
        return;
    }
    std::unordered_set<const GRPSYL *> freed;
    for (const GRPSYL *gs_p = list_p; gs_p != nullptr; gs_p = gs_p->next) {
        freed.insert(gs_p);
    }
    for (TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
        if (freed.count(t_p->grpsyl_p) != 0) {
            t_p->grpsyl_p = nullptr;
        }
    }
}

// The list to use for voice vno of the STAFF at mll_p: the list itself when
// the voice is visible, else a measure space that takes its place for good
// (basictime: -1, or the measure's multirest length).
GRPSYL *voicevis(GRPSYL *list_p, MAINLL *mll_p, int vno, int basictime)
{
    int staffno = mll_p->u.staff_p->staffno;
    if (vvpath(staffno, vno, VISIBLE)->visible != 0) {
        return list_p;
    }
    GRPSYL *new_p = newGRPSYL(GROUP);
    new_p->inputfile = list_p->inputfile;
    new_p->inputlineno = list_p->inputlineno;
    new_p->staffno = static_cast<short>(staffno);
    new_p->vno = static_cast<short>(vno);
    new_p->is_meas = 1;
    new_p->basictime = static_cast<short>(basictime);
    new_p->fulltime = Score.time;
    new_p->grpcont = SPACE;
    new_p->prev = new_p->next = new_p->gs_p = nullptr;

    move_list_tags(list_p, new_p);
    forget_freed_groups(list_p, mll_p);
    free_grpsyls(list_p);
    return new_p;
}

// A new chord at `time` whose members are the groups of the slots that
// start then, chained in slot order; those slots move on.
CHORD *take_chord(std::vector<SLOT> &slots, RATIONAL time)
{
    CHORD *ch_p = new_zeroed_record<CHORD>();
    ch_p->starttime = time;
    GRPSYL **link_p_p = &ch_p->gs_p;
    for (SLOT &slot : slots) {
        if (slot.gs_p == nullptr || NE(slot.time, time)) {
            continue;
        }
        GRPSYL *gs_p = slot.gs_p;
        gs_p->gs_p = nullptr;
        *link_p_p = gs_p;
        link_p_p = &gs_p->gs_p;
        slot.time = radd(slot.time, gs_p->fulltime);
        slot.gs_p = gs_p->next;
    }
    return ch_p;
}

// Builds the chords of the measure whose first STAFF is first_p; returns
// the measure's last STAFF.
MAINLL *build_measure(MAINLL *first_p, std::vector<SLOT> &slots)
{
    slots.clear();
    int basictime = measure_basictime(first_p);
    MAINLL *last_p = first_p;
    for (MAINLL *mll_p = first_p; mll_p != nullptr && mll_p->str == S_STAFF; mll_p = mll_p->next) {
        last_p = mll_p;
        STAFF *staff_p = mll_p->u.staff_p;
        if (staff_p->visible != 1) {
            continue;
        }
        for (int v = 0; v < MAXVOICES && staff_p->groups_p[v] != nullptr; v++) {
            staff_p->groups_p[v] = voicevis(staff_p->groups_p[v], mll_p, v + 1, basictime);
            GRPSYL *gs_p = first_nongrace(staff_p->groups_p[v]);
            if (gs_p == nullptr) {
                pfatal("nothing but grace groups found");
            }
            slots.push_back(SLOT{gs_p, Zero});
        }
        for (int l = 0; l < staff_p->nsyllists && staff_p->syls_p != nullptr; l++) {
            slots.push_back(SLOT{staff_p->syls_p[l], Zero});
        }
    }

    MAINLL *chh_p = newMAINLLstruct(S_CHHEAD, 0);
    insertMAINLL(chh_p, first_p->prev);

    CHORD *ch_p = take_chord(slots, Zero);
    chh_p->u.chhead_p->ch_p = ch_p;
    for (;;) {
        bool any = false;
        for (SLOT &slot : slots) {
            while (slot.gs_p != nullptr && is_grace(slot.gs_p)) {
                slot.gs_p = slot.gs_p->next;
            }
            any = any || slot.gs_p != nullptr;
        }
        if (!any) {
            break;
        }
        // Only slots that still hold a group compete, so that a list
        // shorter than the measure cannot make a chord without members.
        const SLOT *earliest_p = nullptr;
        for (const SLOT &slot : slots) {
            if (slot.gs_p != nullptr && (earliest_p == nullptr || GT(earliest_p->time, slot.time))) {
                earliest_p = &slot;
            }
        }
        ch_p->ch_p = take_chord(slots, earliest_p->time);
        ch_p = ch_p->ch_p;
    }

    for (ch_p = chh_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        RATIONAL end = ch_p->ch_p != nullptr ? ch_p->ch_p->starttime : Score.time;
        ch_p->duration = rsub(end, ch_p->starttime);
        double dur = static_cast<double>(ch_p->duration.n) / ch_p->duration.d;
        ch_p->pseudodur = static_cast<float>(std::pow(dur, static_cast<double>(Score.packexp)));
    }
    return last_p;
}

}  // namespace

void makechords()
{
    debug(16, "makechords");
    if (Doing_MIDI) {
        swingmidi();
    }
    initstructs();
    std::vector<SLOT> slots;
    slots.reserve(static_cast<size_t>(MAXSTAFFS) * (MAXVOICES + (Maxverses > 0 ? Maxverses : 0)));
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_STAFF) {
            mll_p = build_measure(mll_p, slots);
        }
    }
    end_tag_moves();
    if (Vcombused) {
        combine_voices();
    }
}
