// Phrase marks onto groups.
#include "vlayout/phrase.h"

#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "music/parstuff.h"

namespace {

// Ties each phrase mark to the groups it starts and ends on and settles its side. setphrases walks
// the main list, applying SSVs as it goes, and hands each phrase to phrasestuff, which picks the
// voice or splits the phrase over two voices; set1phrase then finds the groups for one voice. A
// phrase that cannot be drawn is unlinked from its staff and deleted, so its pointer must not be
// used after set1phrase returns.
bool is_rest_or_meas(const GRPSYL *gs_p)
{
    return gs_p->grpcont != NOTES || gs_p->is_meas;
}

// Start and end on the same group are only a phrase when the start backs up
// over more grace groups than the end; otherwise warns and returns true.
bool too_short(const STUFF *stuff_p, const GRPSYL *beg_p, const GRPSYL *end_p)
{
    // On one group, a start backed up by 1 and an end by 0 run from a grace note to its main note,
    // which is valid. Equal counts mean a single note, and a smaller start count would run
    // backwards.
    if (beg_p != end_p || stuff_p->start.gracebackup > stuff_p->end.gracebackup) {
        return false;
    }
    if (stuff_p->start.gracebackup == stuff_p->end.gracebackup) {
        l_warning(stuff_p->inputfile, stuff_p->inputlineno, "%s",
                  "removing invalid phrase (need multiple notes)");
    } else {
        l_warning(stuff_p->inputfile, stuff_p->inputlineno, "%s",
                  "removing invalid phrase (from a note to an earlier grace note)");
    }
    return true;
}

// Steps back n groups, each of which must be a grace group. Reaching the list's start or a
// full-length group is a fatal user error; n of 0 returns the group unchanged.
GRPSYL *back_up_graces(GRPSYL *gs_p, int n, const STUFF *stuff_p, const char *which)
{
    for (int i = 0; i < n; i++) {
        gs_p = gs_p->prev;
        if (gs_p == nullptr || gs_p->grpvalue != ZERO) {
            l_ufatal(stuff_p->inputfile, stuff_p->inputlineno,
                     "not enough grace groups to back up to for %s of phrase", which);
        }
    }
    return gs_p;
}

// The side of a phrase from the stem directions of the groups it covers.
// mll_p and end_mll_p are the S_STAFF nodes whose lists hold the groups.
int side_by_stems(MAINLL *mll_p, GRPSYL *beg_p, MAINLL *end_mll_p, GRPSYL *end_p)
{
    int up = 0, down = 0, gup = 0, gdown = 0;
    // The group after the end is the stop mark, so the end itself is counted. The step may move
    // end_mll_p to a later measure, but that is this function's own copy.
    GRPSYL *after_p = nextgrpsyl(end_p, &end_mll_p);
    MAINLL *m_p = mll_p;
    for (GRPSYL *gs_p = beg_p; gs_p != nullptr && gs_p != after_p;
         gs_p = nextgrpsyl(gs_p, &m_p)) {
        if (gs_p->grpcont != NOTES) {
            continue;
        }
        bool grace = gs_p->grpvalue == ZERO;
        bool isup = gs_p->stemdir == UP;
        (grace ? (isup ? gup : gdown) : (isup ? up : down))++;
    }
    // The phrase goes opposite the majority of stems: 3 up and 1 down puts it below. Grace groups
    // are counted apart and decide only when the full-length ones are tied.
    if (up != down) {
        return up > down ? PL_BELOW : PL_ABOVE;
    }
    if (gup != gdown) {
        return gup > gdown ? PL_BELOW : PL_ABOVE;
    }
    // With both counts tied, the first group decides. If the phrase starts on a grace group but
    // covers full-length notes, the first group after the graces speaks for it.
    GRPSYL *gs_p = beg_p;
    if (up > 0 && gs_p->grpvalue == ZERO) {
        GRPSYL *ng_p = nextnongrace(gs_p);
        if (ng_p != nullptr) {
            gs_p = ng_p;
        }
    }
    return gs_p->stemdir == UP ? PL_BELOW : PL_ABOVE;
}

} // namespace

void rmstuff(STAFF *staff_p, STUFF *stuff_p)
{
    debug(32, "rmstuff file=%s line=%d", stuff_p->inputfile ? stuff_p->inputfile : "",
          stuff_p->inputlineno);
    // Walking the links rather than the items lets the first item be removed in the same way as a
    // later one.
    for (STUFF **link_p = &staff_p->stuff_p; *link_p != nullptr; link_p = &(*link_p)->next) {
        if (*link_p == stuff_p) {
            *link_p = stuff_p->next;
            delete stuff_p;
            return;
        }
    }
    pfatal("phrase to remove is not on its staff's stuff list");
}

void invalid_phrase(const STUFF *stuff_p, const char *which, int hint)
{
    std::string msg = "removing invalid phrase (covers no notes in ";
    msg += which;
    msg += " measure of voice " + std::to_string(stuff_p->vno);
    // The hint fits a phrase applied to voices 1 and 2 together. If voice 1 has no notes, it
    // suggests "below" and names voice 3 - 1 = 2; for voice 2 it suggests "above" and voice 1.
    if (hint) {
        bool one = stuff_p->vno == 1;
        msg += "; maybe you meant to use \"";
        msg += one ? "below" : "above";
        msg += "\" to apply phrase to voice " + std::to_string(3 - stuff_p->vno) + " only?)";
    } else {
        msg += ")";
    }
    l_warning(stuff_p->inputfile, stuff_p->inputlineno, "%s", msg.c_str());
}

void set1phrase(MAINLL *mll_p, STUFF *stuff_p, int vidx, int hint)
{
    debug(32, "set1phrase file=%s line=%d vidx=%d",
          stuff_p->inputfile ? stuff_p->inputfile : "", stuff_p->inputlineno, vidx);
    STAFF *staff_p = mll_p->u.staff_p;
    // Set before any check, since the warnings name the voice from this field. vidx counts from 0
    // and vno from 1.
    stuff_p->vno = (short)(vidx + 1);

    // Passed by address so that it can come back as the value for the measure where the phrase
    // ends. The end count is read with it, the start count with Score.timeden.
    int timeden = Score.timeden;
    MAINLL *end_mll_p = getendstuff(mll_p, stuff_p, &timeden);
    if (end_mll_p == nullptr) {
        // On a staff that is not visible the phrase is dropped without a warning.
        if (staff_p->visible == 1) {
            l_warning(stuff_p->inputfile, stuff_p->inputlineno, "%s",
                      "removing invalid phrase (runs into multirest)");
        }
        rmstuff(staff_p, stuff_p);
        return;
    }
    if (end_mll_p->u.staff_p->groups_p[vidx] == nullptr) {
        invalid_phrase(stuff_p, "last", hint);
        rmstuff(staff_p, stuff_p);
        return;
    }
    // A start measure without groups in this voice has nothing to start on.
    if (staff_p->groups_p[vidx] == nullptr) {
        invalid_phrase(stuff_p, "first", hint);
        rmstuff(staff_p, stuff_p);
        return;
    }

    GRPSYL *beg_p = closestgroup(stuff_p->start.count, staff_p->groups_p[vidx], Score.timeden);
    GRPSYL *end_p = closestgroup(stuff_p->end.count, end_mll_p->u.staff_p->groups_p[vidx],
                                 timeden);
    // A start on a rest or a measure-long group moves right to the next note. It stops at the end
    // group so that it cannot pass it.
    while (beg_p != nullptr && is_rest_or_meas(beg_p) && beg_p != end_p) {
        beg_p = nextnongrace(beg_p);
    }
    if (beg_p == nullptr) {
        invalid_phrase(stuff_p, "first", hint);
        rmstuff(staff_p, stuff_p);
        return;
    }
    // Tested before the start is backed up, because the test compares the main groups and takes
    // the grace counts separately.
    if (too_short(stuff_p, beg_p, end_p)) {
        rmstuff(staff_p, stuff_p);
        return;
    }
    beg_p = back_up_graces(beg_p, stuff_p->start.gracebackup, stuff_p, "start");

    // The end moves left in the same way, with the start, now backed up, as its limit.
    while (end_p != nullptr && is_rest_or_meas(end_p) && end_p != beg_p) {
        end_p = prevnongrace(end_p);
    }
    // Asked again because the end may have moved left onto the start group since the first test.
    if (end_p != nullptr && too_short(stuff_p, beg_p, end_p)) {
        rmstuff(staff_p, stuff_p);
        return;
    }
    if (end_p == nullptr) {
        invalid_phrase(stuff_p, "last", hint);
        rmstuff(staff_p, stuff_p);
        return;
    }
    end_p = back_up_graces(end_p, stuff_p->end.gracebackup, stuff_p, "end");

    stuff_p->beggrp_p = beg_p;
    stuff_p->endgrp_p = end_p;
    // A side already given by the user or by phrasestuff is kept; the stems decide only when none
    // is set.
    if (stuff_p->place == PL_UNKNOWN) {
        stuff_p->place = (short)side_by_stems(mll_p, beg_p, end_mll_p, end_p);
    }
}

void phrasestuff(MAINLL *mll_p, STUFF *stuff_p)
{
    debug(32, "phrasestuff file=%s line=%d", stuff_p->inputfile ? stuff_p->inputfile : "",
          stuff_p->inputlineno);
    if (stuff_p->vno >= 1 && stuff_p->vno <= MAXVOICES) {
        // If voice 1 is all space over the phrase and voice 2 is not, the phrase goes above, and
        // the other way round below. In other cases the side is left to the stems.
        if (stuff_p->vno == 3 && stuff_p->place == PL_UNKNOWN) {
            int sp1 = chkallspace(mll_p, stuff_p, 0);
            int sp2 = chkallspace(mll_p, stuff_p, 1);
            if (sp1 == YES && sp2 == NO) {
                stuff_p->place = PL_ABOVE;
            } else if (sp2 == YES && sp1 == NO) {
                stuff_p->place = PL_BELOW;
            }
        }
        set1phrase(mll_p, stuff_p, stuff_p->vno - 1, 0);
        return;
    }

    int vscheme = svpath(mll_p->u.staff_p->staffno, VSCHEME)->vscheme;
    switch (vscheme) {
    case V_1:
        set1phrase(mll_p, stuff_p, 0, 0);
        return;
    case V_2FREESTEM:
    case V_3FREESTEM:
        // If one voice is silent over the whole phrase, the mark belongs to the other alone. With
        // notes in both, the code falls through and treats them as opposed stems.
        if (chkallspace(mll_p, stuff_p, 0) == YES) {
            set1phrase(mll_p, stuff_p, 1, 0);
            return;
        }
        if (chkallspace(mll_p, stuff_p, 1) == YES) {
            set1phrase(mll_p, stuff_p, 0, 0);
            return;
        }
        [[fallthrough]];
    case V_2OPSTEM:
    case V_3OPSTEM:
        if (stuff_p->place == PL_ABOVE) {
            set1phrase(mll_p, stuff_p, 0, 0);
        } else if (stuff_p->place == PL_BELOW) {
            set1phrase(mll_p, stuff_p, 1, 0);
        } else {
            // With no side given, both voices get a phrase: this item becomes the one above for
            // voice 1, and a copy serves voice 2 below.
            stuff_p->place = PL_ABOVE;
            STUFF *second_p = newSTUFF(
                nullptr, stuff_p->dist, stuff_p->dist_usage, stuff_p->aligntag,
                stuff_p->start.count, stuff_p->start.steps, stuff_p->start.gracebackup,
                stuff_p->end.bars, stuff_p->end.count, stuff_p->end.steps,
                stuff_p->end.gracebackup, ST_PHRASE, 0, PL_BELOW, stuff_p->inputfile,
                stuff_p->inputlineno);
            // The copy is linked in before either is handled, because the first set1phrase may
            // delete stuff_p and its next pointer with it. The copy stays on the list either way.
            second_p->next = stuff_p->next;
            stuff_p->next = second_p;
            set1phrase(mll_p, stuff_p, 0, 1);
            set1phrase(mll_p, second_p, 1, 1);
        }
        return;
    default:
        return;
    }
}

void setphrases()
{
    debug(16, "setphrases");
    // Resets the parameters so that the SSVs met in the walk build them up from the start of the
    // list.
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        // phrasestuff inserts and removes items, so the phrases are taken
        // out of the list before any is handled.
        std::vector<STUFF *> phrases;
        for (STUFF *s_p = mll_p->u.staff_p->stuff_p; s_p != nullptr; s_p = s_p->next) {
            if (s_p->stuff_type == ST_PHRASE) {
                phrases.push_back(s_p);
            }
        }
        // A copy made for voice 2 is not in this vector and is handled within phrasestuff, so it
        // is not processed twice. Removal touches just the current phrase or its copy, so the
        // remaining pointers stay valid.
        for (STUFF *s_p : phrases) {
            phrasestuff(mll_p, s_p);
        }
    }
}
