// Group navigation within a measure and across bar lines, and the lookups
// of a group's STAFF node and CHORD.
#include "core/nav.h"

#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"

namespace {

// A bar or a score-start pseudo bar: the place between two measures.
const BAR *boundary_bar(const MAINLL *mll_p)
{
    // A CLEFSIG counts only when it carries a pseudo bar; a clef or key change without one does
    // not divide measures.
    if (mll_p->str == S_BAR) {
        return mll_p->u.bar_p;
    }
    if (mll_p->str == S_CLEFSIG && mll_p->u.clefsig_p->bar_p != nullptr) {
        return mll_p->u.clefsig_p->bar_p;
    }
    return nullptr;
}

GRPSYL *voice_list(const MAINLL *staff_mll_p, int vno)
{
    // vno is 1-based while groups_p is 0-based. An out-of-range voice gives NULL, the same answer
    // as a voice with no groups.
    if (vno < 1 || vno > MAXVOICES) {
        return nullptr;
    }
    return staff_mll_p->u.staff_p->groups_p[vno - 1];
}

}  // namespace

GRPSYL *nextnongrace(GRPSYL *gs_p)
{
    // The step comes before the test, so the starting group is never returned, even if it is not a
    // grace group itself.
    for (gs_p = gs_p->next; gs_p != nullptr && gs_p->grpvalue == ZERO; gs_p = gs_p->next) {
    }
    return gs_p;
}

GRPSYL *prevnongrace(GRPSYL *gs_p)
{
    for (gs_p = gs_p->prev; gs_p != nullptr && gs_p->grpvalue == ZERO; gs_p = gs_p->prev) {
    }
    return gs_p;
}

// Both grpvalue and grpcont must match, so a grace group finds only grace groups of the same
// content. The search ends with the measure's list.
GRPSYL *nextsimilar(GRPSYL *gs_p)
{
    GRPSYL *g_p = gs_p->next;
    while (g_p != nullptr && (g_p->grpvalue != gs_p->grpvalue || g_p->grpcont != gs_p->grpcont)) {
        g_p = g_p->next;
    }
    return g_p;
}

GRPSYL *prevsimilar(GRPSYL *gs_p)
{
    GRPSYL *g_p = gs_p->prev;
    while (g_p != nullptr && (g_p->grpvalue != gs_p->grpvalue || g_p->grpcont != gs_p->grpcont)) {
        g_p = g_p->prev;
    }
    return g_p;
}

// Unlike nextsimilar this ignores grpvalue, so a grace group can be the answer for a normal one.
GRPSYL *nextsamecont(GRPSYL *gs_p)
{
    GRPSYL *g_p = gs_p->next;
    while (g_p != nullptr && g_p->grpcont != gs_p->grpcont) {
        g_p = g_p->next;
    }
    return g_p;
}

GRPSYL *nextnonspace(GRPSYL *gs_p)
{
    GRPSYL *g_p = gs_p->next;
    while (g_p != nullptr && g_p->grpcont == SPACE) {
        g_p = g_p->next;
    }
    return g_p;
}

// Within the measure *mll_p_p stays as it is. Across a bar line it follows the walk, so after a
// NULL result it may rest on a bar or on the last node reached; a caller that needs the old place
// must save it.
GRPSYL *nextgrpsyl(GRPSYL *gs_p, MAINLL **mll_p_p)
{
    if (gs_p->next != nullptr) {
        return gs_p->next;
    }
    MAINLL *here_p = *mll_p_p;
    int staffno = here_p->u.staff_p->staffno;

    MAINLL *m_p = here_p->next;
    while (m_p != nullptr && m_p->str != S_BAR) {
        *mll_p_p = m_p;
        m_p = m_p->next;
    }
    if (m_p == nullptr) {
        return nullptr;
    }
    *mll_p_p = m_p;
    int endingloc = m_p->u.bar_p->endingloc;

    for (m_p = m_p->next; m_p != nullptr; m_p = m_p->next) {
        *mll_p_p = m_p;
        if (m_p->str == S_BAR) {
            // A second bar means the next measure has no such staff.
            return nullptr;
        }
        if (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->bar_p != nullptr) {
            // At a score start the pseudo bar stands after the real bar, and its ending state
            // replaces that bar's.
            endingloc = m_p->u.clefsig_p->bar_p->endingloc;
        }
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            break;
        }
    }
    if (m_p == nullptr) {
        return nullptr;
    }

    if (endingloc == STARTITEM) {
        // Is the group's own measure inside an ending? Then the next measure
        // begins another ending, which does not follow this one in time.
        int before = NOITEM;
        for (MAINLL *b_p = here_p->prev; b_p != nullptr; b_p = b_p->prev) {
            const BAR *bar_p = boundary_bar(b_p);
            if (bar_p != nullptr) {
                before = bar_p->endingloc;
                break;
            }
        }
        if (before == STARTITEM || before == INITEM) {
            return nullptr;
        }
    }
    return voice_list(m_p, gs_p->vno);
}

// Goes back by counting measure boundaries: the first one met begins the group's own measure, the
// second the measure before it. *mll_p_p changes only once a staff node with the same number is
// found.
GRPSYL *prevgrpsyl(GRPSYL *gs_p, MAINLL **mll_p_p)
{
    if (gs_p->prev != nullptr) {
        return gs_p->prev;
    }
    MAINLL *here_p = *mll_p_p;
    int staffno = here_p->u.staff_p->staffno;

    int count = 0;
    bool only_pseudo = false;     // the one boundary counted is an unmerged pseudo bar
    bool pending_merge = false;   // a pseudo bar was met; the bar before it joins it
    bool seek_ending = false;     // the group starts an ending: back before the first
    MAINLL *stop_p = nullptr;
    for (MAINLL *m_p = here_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_STAFF) {
            // A staff between two boundaries means real music lies there, so they cannot be one
            // boundary.
            pending_merge = false;
            continue;
        }
        const BAR *bar_p = boundary_bar(m_p);
        if (bar_p == nullptr) {
            continue;
        }
        // A score's pseudo bar and the bar that ended the score before it are one boundary. Going
        // back over bar A, staffs, bar B, pseudo bar, the pseudo bar counts 1, B is merged into
        // it, and A counts 2.
        if (m_p->str == S_BAR && pending_merge) {
            pending_merge = false;
            only_pseudo = false;
            continue;
        }
        bool pseudo = m_p->str == S_CLEFSIG;
        count++;
        pending_merge = pseudo;
        if (count == 1) {
            only_pseudo = pseudo;
            if (bar_p->endingloc == STARTITEM) {
                seek_ending = true;
            }
            continue;
        }
        only_pseudo = false;
        // A later ending follows the music before the first ending, not the ending printed before
        // it. With bars none, start, start, a group after the third goes back past the second to
        // the first, and so lands in the measure before the first ending.
        if (seek_ending && bar_p->endingloc != NOITEM && bar_p->endingloc != ENDITEM) {
            continue;
        }
        stop_p = m_p;
        break;
    }
    // With no boundary, or only a pseudo bar that opens the piece, there is no earlier measure.
    // One real bar is enough: the previous measure then begins at the head.
    if (stop_p == nullptr && (count == 0 || only_pseudo)) {
        return nullptr;
    }

    // The previous measure begins after stop_p (or at the head): its bar.
    MAINLL *m_p = stop_p != nullptr ? stop_p->next : Mainllhc_p;
    while (m_p != nullptr && m_p->str != S_BAR) {
        m_p = m_p->next;
    }
    if (m_p == nullptr) {
        return nullptr;
    }
    for (m_p = m_p->prev; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->prev) {
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            *mll_p_p = m_p;
            GRPSYL *g_p = voice_list(m_p, gs_p->vno);
            // The list is entered at its first group, but going backwards needs its last.
            while (g_p != nullptr && g_p->next != nullptr) {
                g_p = g_p->next;
            }
            return g_p;
        }
    }
    return nullptr;
}

GRPSYL *nextglobnongrace(GRPSYL *gs_p, MAINLL **mll_p_p)
{
    // nextgrpsyl updates *mll_p_p at each step, so node and group stay in step while grace groups
    // are passed over, even across a bar.
    do {
        gs_p = nextgrpsyl(gs_p, mll_p_p);
    } while (gs_p != nullptr && gs_p->grpvalue == ZERO);
    return gs_p;
}

GRPSYL *prevglobnongrace(GRPSYL *gs_p, MAINLL **mll_p_p)
{
    do {
        gs_p = prevgrpsyl(gs_p, mll_p_p);
    } while (gs_p != nullptr && gs_p->grpvalue == ZERO);
    return gs_p;
}

// The group is rewound to the head of its list, since groups_p holds only list heads. The search
// runs forwards, so mll_p must be at or before the wanted staff. Lyric lists are not searched, so
// a syllable ends in pfatal.
MAINLL *chmgrp2staffm(MAINLL *mll_p, GRPSYL *gs_p)
{
    while (gs_p->prev != nullptr) {
        gs_p = gs_p->prev;
    }
    for (; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str != S_STAFF) {
            continue;
        }
        for (GRPSYL *list_p : mll_p->u.staff_p->groups_p) {
            if (list_p == gs_p) {
                return mll_p;
            }
        }
    }
    pfatal("can't find staff in chmgrp2staffm");
}

// mll_p must be the measure's chord head or one of the staffs that directly follow it; another
// kind of node in between is an internal error.
CHORD *gs2ch(MAINLL *mll_p, GRPSYL *gs_p)
{
    while (mll_p != nullptr && mll_p->str == S_STAFF) {
        mll_p = mll_p->prev;
    }
    if (mll_p == nullptr || mll_p->str != S_CHHEAD) {
        pfatal("missing chord head cell in gs2ch");
    }
    // The start time is the sum of the earlier fulltimes: after 1/4, 1/4 and a grace group of 0 it
    // is 1/2. A grace group therefore shares the chord of the group after it.
    RATIONAL start = Zero;
    for (GRPSYL *g_p = gs_p->prev; g_p != nullptr; g_p = g_p->prev) {
        start = radd(start, g_p->fulltime);
    }
    for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        if (EQ(ch_p->starttime, start)) {
            return ch_p;
        }
    }
    pfatal("can't find chord in gs2ch");
}

// Voices are tried in order, and a group must start exactly at the given time. For time 1/4, a
// voice with a single 1/2 has no match, while a second voice of two 1/4 groups returns its second
// group.
GRPSYL *stafftime2firstgrp(STAFF *staff_p, RATIONAL time)
{
    for (GRPSYL *list_p : staff_p->groups_p) {
        RATIONAL t = Zero;
        for (GRPSYL *g_p = list_p; g_p != nullptr; g_p = g_p->next) {
            if (GT(t, time)) {
                break;
            }
            if (g_p->grpvalue != ZERO && EQ(t, time)) {
                return g_p;
            }
            t = radd(t, g_p->fulltime);
        }
    }
    return nullptr;
}
