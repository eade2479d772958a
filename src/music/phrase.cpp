// Phrase marks from group marks.

#include "music/phrase.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/range.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "music/parstuff.h"

namespace {

// Grace groups in a row from `gs_p` on: how far to back up from the beat.
int grace_backup(const GRPSYL *gs_p)
{
    // The group itself is counted when it is a grace group: with two grace groups before a beat
    // the first gives 2, the second 1, and the main group 0.
    int count = 0;
    for (; gs_p != nullptr && gs_p->grpvalue == ZERO; gs_p = gs_p->next) {
        count++;
    }
    return count;
}

double as_double(RATIONAL r)
{
    return static_cast<double>(r.n) / static_cast<double>(r.d);
}

void mk_phrase_stuff(MAINLL *staff_mll_p, GRPSYL *start_p, MAINLL *end_mll_p, int bars,
                     GRPSYL *end_p, int start_den, int end_den, int place)
{
    bool skip = false;
    if (start_p->grpcont != NOTES) {
        l_warning(start_p->inputfile, start_p->inputlineno,
                  "ph must be on notes, not rest or space; phrase will be omitted");
        skip = true;
    }
    if (end_p->grpcont != NOTES) {
        l_warning(end_p->inputfile, end_p->inputlineno,
                  "eph must be on notes, not rest or space; phrase will be omited");
        skip = true;
    }
    if (skip) {
        return;
    }
    const int v = start_p->vno - 1;
    STAFF *staff_p = staff_mll_p->u.staff_p;
    RATIONAL start_off = start_offset(staff_p->groups_p[v], start_p);
    RATIONAL end_off = start_offset(end_mll_p->u.staff_p->groups_p[v], end_p);
    int start_gb = grace_backup(start_p);
    int end_gb = grace_backup(end_p);
    // Offsets count from 0 and beats from 1: an offset of 3/8 with denominator 8 gives 8 * 0.375 +
    // 1 = beat 4. Each end uses its own denominator, as the time signature may change in between.
    double start = start_den * as_double(start_off) + 1.0;
    double end = end_den * as_double(end_off) + 1.0;
    debug(4, "creating phrase STUFF from ph-eph from %f(-%d) til %dm+%f(-%d)", start, start_gb,
          bars, end, end_gb);
    STUFF *stuff_p = newSTUFF(nullptr, 0.0, SD_NONE, -1, start, 0.0, start_gb, bars, end, 0.0,
                              end_gb, ST_PHRASE, LINE_NORMAL, place, staff_mll_p->inputfile,
                              staff_mll_p->inputlineno);
    stuff_p->vno = start_p->vno;
    // With no side given, voice index 0 goes above and index 1 below, but just when the staff is
    // not V_1 and neither allspace test holds over the span of the phrase; otherwise the place
    // stays PL_UNKNOWN.
    if (place == PL_UNKNOWN && v != 2 &&
        svpath(staff_p->staffno, VSCHEME)->vscheme != V_1 &&
        !allspace(0, staff_mll_p, start_off, end_mll_p, end_off) &&
        !allspace(1, staff_mll_p, start_off, end_mll_p, end_off)) {
        stuff_p->place = static_cast<short>(v == 0 ? PL_ABOVE : PL_BELOW);
    }
    // Insert by the item's own side, not by whatever statement was parsed last.
    short saved_place = Place;
    Place = stuff_p->place;
    connect_stuff(staff_p, stuff_p);
    Place = saved_place;
}

// The denominator of the last time signature set between the bar before
// `staff_mll_p` and it, or `den` when none is.
int time_den_at(const MAINLL *staff_mll_p, int den)
{
    for (const MAINLL *m_p = staff_mll_p->prev; m_p != nullptr && m_p->str != S_BAR;
         m_p = m_p->prev) {
        if (m_p->str == S_SSV && m_p->u.ssv_p->used[TIME] && m_p->u.ssv_p->timeden > 0) {
            return m_p->u.ssv_p->timeden;
        }
    }
    return den;
}

// Follows the voice group by group with a nesting depth, so that an inner ph takes the nearer eph.
// With two ph on one group the first call starts at depth 2, passes over one eph and takes the
// next; the second call starts at depth 1 and takes the eph passed over.
void find_eph(MAINLL *staff_mll_p, GRPSYL *start_p, int place)
{
    int depth = start_p->nphs;
    int bars = 0;
    // conv_ph_eph has applied the contexts up to this staff and none after it, so Score fits the
    // start; later changes come from time_den_at.
    const int start_den = Score.timeden > 0 ? Score.timeden : 4;
    int den = start_den;
    MAINLL *mll_p = staff_mll_p;
    GRPSYL *gs_p = start_p;
    for (;;) {
        MAINLL *prev_mll_p = mll_p;
        gs_p = nextgrpsyl(gs_p, &mll_p);
        if (gs_p == nullptr) {
            break;
        }
        if (mll_p != prev_mll_p) {
            bars++;
            // Crossing the bar has counted 1, so a multirest adds the remainder: basictime -5 adds
            // 4, making 5 bars.
            if (gs_p->grpcont == REST && gs_p->basictime < -1) {
                bars += -gs_p->basictime - 1;
            }
            den = time_den_at(mll_p, den);
        }
        // Ends are handled before the starts of the same group, so a group may close one phrase
        // and open another.
        for (int e = 0; e < gs_p->nephs; e++) {
            if (depth > 1) {
                depth--;
                continue;
            }
            mk_phrase_stuff(staff_mll_p, start_p, mll_p, bars, gs_p, start_den, den, place);
            // The eph is used up here even if the phrase was omitted; what is left over is
            // reported by voice_phrases.
            gs_p->nephs--;
            return;
        }
        depth += gs_p->nphs;
    }
    l_warning(start_p->inputfile, start_p->inputlineno,
              "No matching eph for ph; phrase will be omitted");
}

void voice_phrases(MAINLL *staff_mll_p, int v)
{
    for (GRPSYL *gs_p = staff_mll_p->u.staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
        int marks = gs_p->nphs;
        for (int i = 0; i < marks && i < 7; i++) {
            find_eph(staff_mll_p, gs_p, gs_p->phplace[i]);
            gs_p->nphs--;
        }
        if (gs_p->nephs > 0) {
            l_warning(gs_p->inputfile, gs_p->inputlineno, "found eph without matching ph; ignored");
        }
    }
}

} // namespace

void conv_ph_eph()
{
    debug(2, "conv_ph_eph");
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
        } else if (mll_p->str == S_STAFF) {
            for (int v = 0; v < MAXVOICES; v++) {
                // The first empty voice ends the loop, so voices have to be filled from index 0
                // without gaps.
                if (mll_p->u.staff_p->groups_p[v] == nullptr) {
                    break;
                }
                voice_phrases(mll_p, v);
            }
        }
    }
}
