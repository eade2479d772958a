// Tie, slur and bend stuff.
#include "vlayout/tieslurstuff.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "core/togroup.h"
#include "music/parstuff.h"

namespace {

STUFF *curve_stuff(int stuff_type)
{
    return newSTUFF(nullptr, 0.0, 0, -1, 0.0, 0.0, 0, 0, 0.0, 0.0, 0, stuff_type, 0, PL_UNKNOWN,
                    nullptr, 0);
}

void push_stuff(STAFF *staff_p, STUFF *stuff_p)
{
    stuff_p->next = staff_p->stuff_p;
    staff_p->stuff_p = stuff_p;
}

// The ending position of a bar node: that of the pseudo bar of a CLEFSIG
// that follows it before the next STAFF, if there is one.
int bar_endingloc(const MAINLL *bar_mll_p)
{
    for (const MAINLL *m_p = bar_mll_p->next; m_p != nullptr && m_p->str != S_STAFF;
         m_p = m_p->next) {
        if (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->bar_p != nullptr) {
            return m_p->u.clefsig_p->bar_p->endingloc;
        }
        if (m_p->str == S_BAR) {
            break;
        }
    }
    return bar_mll_p->u.bar_p->endingloc;
}

} // namespace

void mkextrastuff(MAINLL *mll_p, STUFF *first_p, GRPSYL *gs_p, int nindex, int sindex,
                  int stuff_type, int to_voice)
{
    // The caller passes a feed or a bar, and the staffs of the next measure follow one another
    // from the first one found. If the run ends without the wanted staff, no piece is made.
    while (mll_p != nullptr && mll_p->str != S_STAFF) {
        mll_p = mll_p->next;
    }
    for (;; mll_p = mll_p->next) {
        if (mll_p == nullptr) {
            pfatal("last bar missing in main linked list [mkextrastuff]");
        }
        if (mll_p->str != S_STAFF) {
            return;
        }
        if (mll_p->u.staff_p->staffno == gs_p->staffno) {
            break;
        }
    }
    STAFF *staff_p = mll_p->u.staff_p;
    // A to_voice of 0 means that the curve stays in its own voice. Voice numbers start at 1, so
    // voice 2 is index 1.
    int vidx = (to_voice != 0 ? to_voice : gs_p->vno) - 1;
    if (vidx < 0 || vidx >= MAXVOICES || staff_p->groups_p[vidx] == nullptr) {
        return;
    }
    GRPSYL *first_grp_p = staff_p->groups_p[vidx];

    const NOTE *from_p = &gs_p->notelist[nindex];
    // A tie (sindex -1) leads to the same letter and octave, while a slur or bend leads to the
    // note named in its slurtolist entry.
    char letter = from_p->letter;
    int octave = from_p->octave;
    if (sindex >= 0) {
        letter = from_p->slurtolist[sindex].letter;
        octave = from_p->slurtolist[sindex].octave;
    }
    // On a tablature staff the octave field holds the bend, so only the
    // string (the letter) names the note.
    bool tab = is_tab_staff(staff_p->staffno) == YES;
    NOTE *to_p = nullptr;
    for (int n = 0; n < first_grp_p->nnotes; n++) {
        NOTE *note_p = &first_grp_p->notelist[n];
        if (note_p->letter == letter && (tab || note_p->octave == octave)) {
            to_p = note_p;
            break;
        }
    }
    if (to_p == nullptr) {
        l_warning(first_grp_p->inputfile, first_grp_p->inputlineno, "%s",
                  "can't find note being tied, slurred, or bent to");
        return;
    }
    STUFF *piece_p = curve_stuff(stuff_type);
    // The beg fields of a carried-in piece name the note that the curve arrives at, in the first
    // group of the measure. costuff_p leads back to the piece where the curve began.
    piece_p->carryin = YES;
    piece_p->costuff_p = first_p;
    piece_p->vno = first_grp_p->vno;
    piece_p->beggrp_p = first_grp_p;
    piece_p->begnote_p = to_p;
    piece_p->curveno = (short)sindex;
    push_stuff(staff_p, piece_p);
}

void mktieslurstuff(MAINLL *mll_p, GRPSYL *gs_p, int nindex, int sindex)
{
    STAFF *staff_p = mll_p->u.staff_p;
    NOTE *note_p = &gs_p->notelist[nindex];
    int stuff_type = ST_TIESLUR;
    int to_voice = note_p->tied_to_voice;
    if (sindex >= 0) {
        // On a note with a bend the last slurtolist entry is the bend and earlier ones are slurs:
        // with nslurto 3, only sindex 2 is a bend.
        if (note_p->is_bend && sindex == note_p->nslurto - 1) {
            stuff_type = ST_BEND;
        } else if (is_tab_staff(staff_p->staffno) == YES ||
                   (staff_p->staffno < MAXSTAFFS && is_tab_staff(staff_p->staffno + 1) == YES)) {
            stuff_type = ST_TABSLUR;
        }
        to_voice = note_p->slurtolist[sindex].slurred_to_voice;
    }

    STUFF *stuff_p = curve_stuff(stuff_type);
    stuff_p->vno = gs_p->vno;
    stuff_p->beggrp_p = gs_p;
    stuff_p->begnote_p = note_p;
    stuff_p->curveno = (short)sindex;
    if (to_voice != 0) {
        stuff_p->endgrp_p = find_to_group(mll_p, gs_p, to_voice, sindex < 0 ? "tie" : "slur");
    }
    push_stuff(staff_p, stuff_p);

    // Only a curve from the last group of the measure can cross the bar line. For the others the
    // single item is enough.
    if (gs_p->next != nullptr) {
        return;
    }
    // For a slur, octave values in this range are codes rather than a pitch to look for in the
    // next measure, so nothing is carried over.
    if (sindex >= 0 && stuff_type != ST_BEND) {
        int oct = note_p->slurtolist[sindex].octave;
        if (oct >= IN_UPWARD && oct <= OUT_DOWNWARD) {
            return;
        }
    }

    MAINLL *bar_mll_p = mll_p;
    while (bar_mll_p != nullptr && bar_mll_p->str != S_BAR) {
        bar_mll_p = bar_mll_p->next;
    }
    if (bar_mll_p == nullptr) {
        pfatal("final measure has no bar line");
    }
    // Whichever comes first after the bar tells whether the score breaks here. A feed means that
    // the curve needs a second piece on the next score; a staff means that the next measure is on
    // the same one.
    MAINLL *after_p = bar_mll_p->next;
    while (after_p != nullptr && after_p->str != S_FEED && after_p->str != S_STAFF) {
        after_p = after_p->next;
    }
    if (after_p == nullptr) {
        return;
    }
    const BAR *ending_bar_p = bar_mll_p->u.bar_p;
    if (after_p->str == S_FEED) {
        stuff_p->carryout = YES;
        mkextrastuff(after_p, stuff_p, gs_p, nindex, sindex, stuff_type, to_voice);
        // After a break the ending information comes from the clef entry's pseudo bar on the new
        // score. Without one, no copies for later endings are made.
        ending_bar_p = nullptr;
        for (MAINLL *m_p = after_p->next; m_p != nullptr && m_p->str != S_STAFF;
             m_p = m_p->next) {
            if (m_p->str == S_CLEFSIG) {
                ending_bar_p = m_p->u.clefsig_p->bar_p;
                break;
            }
        }
        if (ending_bar_p == nullptr) {
            return;
        }
    }
    // From here on the curve runs into the start of an ending. The same note also leads into each
    // later ending, so those need a carried-in piece too.
    if (ending_bar_p->endingloc != STARTITEM) {
        return;
    }
    // A curve inside an ending is not copied into the later endings.
    for (MAINLL *m_p = mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_BAR) {
            int loc = m_p->u.bar_p->endingloc;
            if (loc == STARTITEM || loc == INITEM) {
                return;
            }
            break;
        }
    }
    // The scan starts beyond the bar that opens the first ending, so that one is not repeated.
    // Each further STARTITEM gets a piece, INITEM is passed over, and the end of the endings stops
    // it. Three endings in a row thus give two extra pieces.
    for (MAINLL *m_p = after_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str != S_BAR) {
            continue;
        }
        int loc = bar_endingloc(m_p);
        if (loc == NOITEM || loc == ENDITEM) {
            return;
        }
        if (loc == STARTITEM) {
            mkextrastuff(m_p, stuff_p, gs_p, nindex, sindex, stuff_type, to_voice);
        }
    }
}

void tieslurstuff()
{
    debug(16, "tieslurstuff");
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        // Whether a staff is tablature depends on the parameters in force, so the records are
        // applied before the staffs that follow them.
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF || mll_p->u.staff_p->visible == 0) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        for (int v = 0; v < MAXVOICES && staff_p->groups_p[v] != nullptr; v++) {
            for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
                if (gs_p->grpcont != NOTES) {
                    continue;
                }
                for (int n = 0; n < gs_p->nnotes; n++) {
                    // Ties on tablature staffs make no curve item, but their slurs and bends do.
                    // The index -1 marks a tie in the calls below and in curveno.
                    if (gs_p->notelist[n].tie && is_tab_staff(staff_p->staffno) != YES) {
                        mktieslurstuff(mll_p, gs_p, n, -1);
                    }
                    for (int s = 0; s < gs_p->notelist[n].nslurto; s++) {
                        mktieslurstuff(mll_p, gs_p, n, s);
                    }
                }
            }
        }
    }
}
