// Note steps: the staff step of every note under the clef in force at its
// group (mid-measure clef changes included), and the test that two voices
// of a tablature staff never play one string at the same time.
#include "hlayout/setnotes.h"

#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "hlayout/setheads.h"
#include "hlayout/setstems.h"
#include "music/chordnotes.h"

namespace {

// Extra steps that mark a note drawn on the staff above (or, negative,
// below) because of a cross-staff stem.
constexpr int CSS_STEPS = 140;

// Applies every change of the list from *pending_p on whose offset is
// strictly before `now` (or, with `equal`, equal to it); moves *pending_p on.
void apply_changes(TIMEDSSV **pending_p, RATIONAL now, bool equal)
{
    while (*pending_p != nullptr) {
        RATIONAL off = (*pending_p)->time_off;
        bool take = equal ? EQ(off, now) : LT(off, now);
        if (!take) {
            break;
        }
        asgnssv(&(*pending_p)->ssv);
        *pending_p = (*pending_p)->next;
    }
}

}  // namespace

void setnotes()
{
    debug(16, "setnotes");
    locnotes();
    setstems();
    setheads();
    fixoneline();
}

void locnotes()
{
    debug(16, "locnotes");
    initstructs();

    MAINLL *bar_mll_p = nullptr;    // the S_BAR that ends the current measure
    bool voice_done = false;        // some voice of the measure applied the bar's changes
    bool saved = false;             // the store at the measure's start is saved aside

    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            if (saved) {
                // Keep the saved state the one in front of the next staff.
                asgnssv_to_saved(mll_p->u.ssv_p);
                voice_done = false;
            } else {
                asgnssv(mll_p->u.ssv_p);
            }
            break;
        case S_CHHEAD:
            // Looking ahead to this measure's bar costs one walk of the
            // measure, so the whole pass stays linear.
            bar_mll_p = mll_p->next;
            while (bar_mll_p != nullptr && bar_mll_p->str != S_BAR) {
                bar_mll_p = bar_mll_p->next;
            }
            voice_done = false;
            saved = false;
            if (bar_mll_p != nullptr && bar_mll_p->u.bar_p->timedssv != nullptr) {
                // Each voice starts the measure from the parameters in force
                // at its start, not from where the voice before it left them.
                savessvstate();
                saved = true;
            }
            break;
        case S_STAFF: {
            STAFF *staff_p = mll_p->u.staff_p;
            if (staff_p->visible == 0 || bar_mll_p == nullptr) {
                break;
            }
            for (int v = 0; v < MAXVOICES && staff_p->groups_p[v] != nullptr; v++) {
                if (voice_done && saved) {
                    restoressvstate();
                }
                locllnotes(mll_p, v, bar_mll_p);
                voice_done = true;
            }
            break;
        }
        case S_BAR:
            if (!voice_done) {
                for (TIMEDSSV *t_p = mll_p->u.bar_p->timedssv; t_p != nullptr; t_p = t_p->next) {
                    asgnssv(&t_p->ssv);
                }
            }
            bar_mll_p = nullptr;
            voice_done = false;
            saved = false;
            break;
        default:
            break;
        }
    }
}

void locllnotes(MAINLL *mll_p, int vidx, MAINLL *bar_mll_p)
{
    STAFF *staff_p = mll_p->u.staff_p;
    int staffno = staff_p->staffno;
    debug(32, "locllnotes file=%s line=%d staff=%d vidx=%d",
          mll_p->inputfile != nullptr ? mll_p->inputfile : "", mll_p->inputlineno, staffno, vidx);

    int stafflines = svpath(staffno, STAFFLINES)->stafflines;
    int clef = svpath(staffno, CLEF)->clef;
    TIMEDSSV *pending_p = bar_mll_p->u.bar_p->timedssv;
    RATIONAL now = Zero;

    for (GRPSYL *gs_p = staff_p->groups_p[vidx]; gs_p != nullptr; gs_p = gs_p->next) {
        if (pending_p != nullptr) {
            apply_changes(&pending_p, now, false);
            clef = svpath(staffno, CLEF)->clef;
            apply_changes(&pending_p, now, true);
            int newclef = svpath(staffno, CLEF)->clef;
            if (newclef != clef) {
                clef = newclef;
                gs_p->clef = static_cast<short>(clef);
            }
        }
        now = radd(now, gs_p->fulltime);

        if (gs_p->grpcont != NOTES) {
            continue;
        }
        if (clef == TABCLEF) {
            chktabcollision(gs_p);
            for (int n = 0; n < gs_p->nnotes; n++) {
                NOTE *n_p = &gs_p->notelist[n];
                n_p->stepsup = static_cast<short>(stafflines - 2 * n_p->letter - 1);
            }
            continue;
        }
        for (int n = 0; n < gs_p->nnotes; n++) {
            NOTE *n_p = &gs_p->notelist[n];
            if (stafflines != 5) {
                n_p->stepsup = 0;   // one-line staff
                continue;
            }
            int letter = n_p->letter - 'a';
            if (letter < 0 || letter > 6) {
                l_pfatal(gs_p->inputfile, gs_p->inputlineno, "invalid note letter %d",
                         n_p->letter);
            }
            int steps = 7 * n_p->octave + Letshift[letter] + clef - 34;
            if (gs_p->stemto == CS_ABOVE && n <= gs_p->stemto_idx) {
                steps += CSS_STEPS;
            } else if (gs_p->stemto == CS_BELOW && n >= gs_p->stemto_idx) {
                steps -= CSS_STEPS;
            }
            n_p->stepsup = static_cast<short>(steps);
        }
    }
    apply_changes(&pending_p, Maxtime, false);
    apply_changes(&pending_p, Maxtime, true);
}

void chktabcollision(GRPSYL *gs_p)
{
    GRPSYL *other_p = gs_p->gs_p;
    if (other_p == nullptr || other_p->grpsyl != GROUP || other_p->staffno != gs_p->staffno ||
        gs_p->grpcont != NOTES) {
        return;
    }
    // One entry per string of the staff, sized from the staff's own count.
    const SSV *ssv_p = svpath(gs_p->staffno, STAFFLINES);
    std::vector<int> users(static_cast<size_t>(ssv_p->stafflines > 0 ? ssv_p->stafflines : 0), 0);

    for (GRPSYL *g_p = gs_p; g_p != nullptr && g_p->staffno == gs_p->staffno &&
                             g_p->grpsyl == GROUP;
         g_p = g_p->gs_p) {
        for (int n = 0; n < g_p->nnotes; n++) {
            int string = g_p->notelist[n].letter;
            if (string < 0 || static_cast<size_t>(string) >= users.size()) {
                l_pfatal(g_p->inputfile, g_p->inputlineno, "string number %d out of range",
                         string);
            }
            if (users[string] != 0) {
                l_ufatal(gs_p->inputfile, gs_p->inputlineno,
                         "voices %d and %d on staff %d are using the \"%s\" string at the same time",
                         users[string], g_p->vno, g_p->staffno, stringname(string, g_p->staffno));
            }
            users[string] = g_p->vno;
        }
    }
}
