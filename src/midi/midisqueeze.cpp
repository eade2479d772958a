// Squeezed spaces: where every voice holds spaces and the layout gave the
// chord no width, the MIDI output lets that time pass in no time.
#include "midi/midisqueeze.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "midi/midi.h"

namespace {

// Grace notes; a space with grpvalue ZERO is a squeezed space, not a grace.
bool is_grace(const GRPSYL *gs_p)
{
    return gs_p->grpvalue == ZERO && gs_p->grpcont != SPACE;
}

const GRPSYL *skip_graces(const GRPSYL *gs_p)
{
    while (gs_p != nullptr && is_grace(gs_p)) {
        gs_p = gs_p->next;
    }
    return gs_p;
}

// The group of a voice's list (leading graces left out) that holds time
// `s`, or the last group; *start_p gets its start.  NULL when the list
// holds only graces.
GRPSYL *group_at(GRPSYL *list_p, RATIONAL s, RATIONAL *start_p)
{
    GRPSYL *gs_p = const_cast<GRPSYL *>(skip_graces(list_p));
    RATIONAL t = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        RATIONAL end = radd(t, gs_p->fulltime);
        if (GT(end, s) || gs_p->next == nullptr) {
            *start_p = t;
            return gs_p;
        }
        t = end;
    }
    return nullptr;
}

bool counts_in_chord(const GRPSYL *gs_p)
{
    return gs_p->grpsyl != SYLLABLE && !is_tab_staff(gs_p->staffno);
}

}  // namespace

void midi_squeeze()
{
    debug(256, "midi_squeeze");
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_CHHEAD) {
            for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                if (ch_p->width == 0.0f) {
                    fix_spacechord(mll_p, ch_p);
                }
            }
        }
    }
}

void fix_spacechord(MAINLL *mll_p, CHORD *ch_p)
{
    // The shortest space of the chord.
    const GRPSYL *first_p = nullptr;
    RATIONAL d = Zero;
    for (const GRPSYL *gs_p = ch_p->gs_p; gs_p != nullptr; gs_p = gs_p->gs_p) {
        if (!counts_in_chord(gs_p)) {
            continue;
        }
        if (gs_p->grpcont != SPACE) {
            pfatal("non-space in zero-width chord");
        }
        if (first_p == nullptr) {
            first_p = gs_p;
            d = gs_p->fulltime;
        } else if (LT(gs_p->fulltime, d)) {
            d = gs_p->fulltime;
        }
    }
    if (first_p == nullptr) {
        return;
    }
    // Where the chord starts in the voice of its first group, as the
    // timing adjustments left the durations.
    const GRPSYL *head_p = first_p;
    while (head_p->prev != nullptr) {
        head_p = head_p->prev;
    }
    RATIONAL s = Zero;
    for (const GRPSYL *gs_p = skip_graces(head_p); gs_p != nullptr && gs_p != first_p;
         gs_p = gs_p->next) {
        s = radd(s, gs_p->fulltime);
    }
    if (ch_p->ch_p != nullptr) {
        RATIONAL room = rsub(ch_p->ch_p->starttime, s);
        if (LT(room, d)) {
            d = room;
        }
    }
    if (!GT(d, Zero)) {
        return;
    }
    RATIONAL e = radd(s, d);

    // The span ends where the first voice stops holding spaces.
    for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str == S_STAFF; m_p = m_p->next) {
        for (GRPSYL *list_p : m_p->u.staff_p->groups_p) {
            if (list_p == nullptr) {
                continue;
            }
            RATIONAL t = Zero;
            GRPSYL *gs_p = group_at(list_p, s, &t);
            if (gs_p == nullptr) {
                pfatal("failed to find space group");
            }
            if (gs_p->grpcont != SPACE) {
                return;
            }
            for (; gs_p != nullptr && gs_p->grpcont == SPACE; gs_p = gs_p->next) {
                t = radd(t, gs_p->fulltime);
            }
            if (LT(t, e)) {
                e = t;
            }
        }
    }
    RATIONAL squeeze = rsub(e, s);
    if (!GT(squeeze, Zero)) {
        return;
    }

    for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str == S_STAFF; m_p = m_p->next) {
        for (GRPSYL *list_p : m_p->u.staff_p->groups_p) {
            if (list_p == nullptr) {
                continue;
            }
            RATIONAL t = Zero;
            GRPSYL *gs_p = group_at(list_p, s, &t);
            if (gs_p == nullptr || gs_p->grpcont != SPACE) {
                pfatal("failed to find space group");
            }
            if (LT(t, s)) {
                gs_p = splitspace(gs_p, rsub(s, t));
                splicechord(gs_p, ch_p);
            }
            if (GT(gs_p->fulltime, squeeze)) {
                splicechord(splitspace(gs_p, squeeze), ch_p->ch_p);
            }
            gs_p->grpvalue = ZERO;
        }
    }
}

GRPSYL *splitspace(GRPSYL *gs_p, RATIONAL first)
{
    // Invisible staffs hold spaces too, and the squeeze cuts them alike.
    if (gs_p == nullptr || gs_p->grpcont != SPACE || !GT(first, Zero) ||
        !GT(gs_p->fulltime, first)) {
        pfatal("bad group passed to splitspace");
    }
    GRPSYL *new_p = new GRPSYL(*gs_p);
    new_p->gs_p = nullptr;
    new_p->restc = nullptr;
    new_p->notelist = nullptr;
    new_p->nnotes = 0;
    new_p->withlist = nullptr;
    new_p->nwith = 0;
    new_p->grpcont = SPACE;
    new_p->fulltime = rsub(gs_p->fulltime, first);
    gs_p->fulltime = first;
    new_p->prev = gs_p;
    new_p->next = gs_p->next;
    if (gs_p->next != nullptr) {
        gs_p->next->prev = new_p;
    }
    gs_p->next = new_p;
    return new_p;
}

void splicechord(GRPSYL *gs_p, CHORD *ch_p)
{
    if (ch_p == nullptr) {
        return;
    }
    if (gs_p == nullptr) {
        pfatal("null pointer in splicechord");
    }
    GRPSYL *after_p = nullptr;
    for (GRPSYL *g_p = ch_p->gs_p; g_p != nullptr; g_p = g_p->gs_p) {
        if (g_p->staffno < gs_p->staffno ||
            (g_p->staffno == gs_p->staffno && g_p->vno <= gs_p->vno)) {
            after_p = g_p;
        } else {
            break;
        }
    }
    // A group that comes before every member heads the chain.
    if (after_p == nullptr) {
        gs_p->gs_p = ch_p->gs_p;
        ch_p->gs_p = gs_p;
    } else {
        gs_p->gs_p = after_p->gs_p;
        after_p->gs_p = gs_p;
    }
}

void adj4squeeze(RATIONAL duration)
{
    for (MIDISTUFF *ms_p = Midistufflist_p; ms_p != nullptr; ms_p = ms_p->next) {
        ms_p->time = GT(ms_p->time, duration) ? rsub(ms_p->time, duration) : Zero;
    }
}
