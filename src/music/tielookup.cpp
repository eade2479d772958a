// Lookups of the note and group that a tie, slur or bend ends on, shared by
// the bend checks at the bar, the tie pass and later passes.
#include "music/tielookup.h"

#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/range.h"
#include "core/ssv.h"
#include "music/bar.h"
#include "music/chordnotes.h"

namespace {

int has_standard_acc(const NOTE *note_p)
{
    int font = (unsigned char)note_p->acclist[0];
    int code = (unsigned char)note_p->acclist[1];
    return font == 117 && code >= 55 && code <= 59;
}

int note_tied_to(const GRPSYL *gs_p, int letter, int octave)
{
    for (int n = 0; gs_p != nullptr && n < gs_p->nnotes; n++) {
        const NOTE *note_p = &gs_p->notelist[n];
        if (note_p->letter == letter && note_p->octave == octave &&
            (note_p->tie || gs_p->tie)) {
            return 1;
        }
    }
    return 0;
}

// With a staff record: the accidental warning does not apply when another
// group of the same staff in the target's chord has the same note, not
// tied into from its own voice (its accidental is then needed).
int acc_warning_applies(GRPSYL *gs_p, MAINLL *mll_p, const NOTE *target_p)
{
    if (mll_p == nullptr) {
        return 1;
    }
    MAINLL *head_p = mll_p;
    while (head_p != nullptr && head_p->str == S_STAFF) {
        head_p = head_p->prev;
    }
    if (head_p == nullptr || head_p->str != S_CHHEAD || head_p->u.chhead_p == nullptr) {
        return 1;
    }
    RATIONAL start = Zero;
    for (GRPSYL *g_p = gs_p->prev; g_p != nullptr; g_p = g_p->prev) {
        start = radd(start, g_p->fulltime);
    }
    CHORD *ch_p = head_p->u.chhead_p->ch_p;
    while (ch_p != nullptr && NE(ch_p->starttime, start)) {
        ch_p = ch_p->ch_p;
    }
    if (ch_p == nullptr) {
        return 1;
    }
    for (GRPSYL *m_p = ch_p->gs_p; m_p != nullptr; m_p = m_p->gs_p) {
        if (m_p == gs_p || m_p->grpsyl != GROUP || m_p->staffno != gs_p->staffno) {
            continue;
        }
        for (int n = 0; n < m_p->nnotes; n++) {
            const NOTE *note_p = &m_p->notelist[n];
            if (note_p->letter != target_p->letter || note_p->octave != target_p->octave) {
                continue;
            }
            MAINLL *pos_p = mll_p;
            GRPSYL *prev_p = prevgrpsyl(m_p, &pos_p);
            if (!note_tied_to(prev_p, note_p->letter, note_p->octave)) {
                return 0;
            }
        }
    }
    return 1;
}

// Printable name of a string of the group's tablature staff; "?" for a
// number the staff does not have.
const char *tab_string_name(const GRPSYL *gs_p, int letter)
{
    SSV *ssv_p = svpath(gs_p->staffno, STAFFLINES);
    if (ssv_p->strinfo != nullptr && letter >= 0 && letter < ssv_p->stafflines) {
        return stringname(letter, gs_p->staffno);
    }
    return "?";
}

} // namespace

NOTE *find_matching_note(GRPSYL *gs_p, MAINLL *mll_p, int letter, int fret, int octave,
                         const char *what)
{
    if (gs_p == nullptr) {
        return nullptr;
    }
    if (is_mrpt(gs_p)) {
        l_warning(gs_p->inputfile, gs_p->inputlineno, "tie/slur/bend not allowed into measure rpt");
        return nullptr;
    }
    if (letter == 'U') {
        if (gs_p->nnotes == 1) {
            return &gs_p->notelist[0];
        }
        if (what != nullptr) {
            l_warning(gs_p->inputfile, gs_p->inputlineno, "note to %s to not specified", what);
        }
        return nullptr;
    }
    int is_tie = what != nullptr && std::strcmp(what, "tie") == 0;
    int tab = is_tab_staff(gs_p->staffno);
    for (int n = 0; n < gs_p->nnotes; n++) {
        NOTE *note_p = &gs_p->notelist[n];
        if (tab) {
            if (note_p->letter != letter) {
                continue;
            }
            if (is_tie) {
                int to_fret = (unsigned char)note_p->acclist[0];
                // A tie joins two sounds of one fret; another fret would
                // silently lose the tie, so say so (a bent target has its
                // own message below).
                if (fret != -1 && to_fret != fret && note_p->octave == 0) {
                    l_warning(gs_p->inputfile, gs_p->inputlineno,
                              "can't do tie: fret %d on %s string differs from fret %d", to_fret,
                              tab_string_name(gs_p, letter), fret);
                    return nullptr;
                }
                if (note_p->octave != 0) {
                    l_warning(gs_p->inputfile, gs_p->inputlineno,
                              "second note of tie not allowed to have a bend");
                    return nullptr;
                }
            }
            return note_p;
        }
        if (note_p->letter != letter || note_p->octave != octave) {
            continue;
        }
        if (is_tie && has_standard_acc(note_p) && acc_warning_applies(gs_p, mll_p, note_p)) {
            l_warning(gs_p->inputfile, gs_p->inputlineno,
                      "second note of tie not allowed to have an accidental");
            std::memset(note_p->acclist, 0, sizeof(note_p->acclist));
        }
        return note_p;
    }
    if (what != nullptr) {
        if (tab) {
            const char *name = tab_string_name(gs_p, letter);
            l_yyerror(gs_p->inputfile, gs_p->inputlineno, "can't do %s: %s string not in chord%s",
                      what, name, gs_p->nnotes == 0 ? " (in fact no strings at all)" : "");
        } else if (letter >= 'a' && letter <= 'g' && octave >= 0 && octave <= 9) {
            l_warning(gs_p->inputfile, gs_p->inputlineno, "can't do %s: %c%d not in chord%s", what,
                      letter, octave, gs_p->nnotes == 0 ? " (in fact no notes at all)" : "");
        } else {
            l_warning(gs_p->inputfile, gs_p->inputlineno, "can't do %s: note not in chord", what);
        }
    }
    return nullptr;
}
