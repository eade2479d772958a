// Til items across scores and continued pedals.
#include "vlayout/tilstuff.h"

#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "music/parstuff.h"
#include "text/ascii.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// Pieces one item may be cut into before the input is taken to be wrong.
constexpr int MAXDEPTH = 300;

constexpr int C_BEGPED = 70;
constexpr int C_ENDPED = 72;

int multirest_measures(const MAINLL *mll_p)
{
    const GRPSYL *gs_p = mll_p->u.staff_p->groups_p[0];
    return gs_p != nullptr && gs_p->basictime < -1 ? -gs_p->basictime : 0;
}

void push_stuff(STAFF *staff_p, STUFF *stuff_p)
{
    stuff_p->next = staff_p->stuff_p;
    staff_p->stuff_p = stuff_p;
}

bool is_text(int stuff_type)
{
    return stuff_type == ST_ROM || stuff_type == ST_BOLD || stuff_type == ST_ITAL ||
           stuff_type == ST_BOLDITAL;
}

GRPSYL *last_group(GRPSYL *gs_p)
{
    while (gs_p != nullptr && gs_p->next != nullptr) {
        gs_p = gs_p->next;
    }
    return gs_p;
}

// The ending position of a bar as the pedal sees it: a set of endings that
// begins at the start of the next score is marked on that score's pseudo
// bar.
int ped_endingloc(const MAINLL *bar_mll_p)
{
    for (const MAINLL *m_p = bar_mll_p->next; m_p != nullptr && m_p->str != S_BAR;
         m_p = m_p->next) {
        if (m_p->str == S_CLEFSIG && m_p->u.clefsig_p->bar_p != nullptr &&
            m_p->u.clefsig_p->bar_p->endingloc == STARTITEM) {
            return STARTITEM;
        }
    }
    return bar_mll_p->u.bar_p->endingloc;
}

// The S_STAFF of staff `staffno` in the measure that starts after mll_p;
// NULL when that measure has no such staff.
MAINLL *staff_after(MAINLL *mll_p, int staffno)
{
    for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str != S_BAR; m_p = m_p->next) {
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            return m_p;
        }
    }
    return nullptr;
}

} // namespace

STUFF *prevstuff(MAINLL *mll_p, STUFF *stuff_p)
{
    STUFF *prev_p = nullptr;
    for (STUFF *s_p = mll_p->u.staff_p->stuff_p; s_p != nullptr && s_p != stuff_p;
         s_p = s_p->next) {
        prev_p = s_p;
    }
    return prev_p;
}

void breakone(MAINLL *mll_p, STUFF *stuff_p, int timenum, char *firststr_p, int depth)
{
    debug(32, "breakone file=%s line=%d timenum=%d origstr_p=\"%s\"",
          stuff_p->inputfile != nullptr ? stuff_p->inputfile : "", stuff_p->inputlineno, timenum,
          firststr_p != nullptr ? ascii_str(firststr_p, YES, NO, stuff_p->modifier) : "");
    const int staffno = mll_p->u.staff_p->staffno;
    const float end_count = stuff_p->end.count;
    const float end_steps = stuff_p->end.steps;
    const short end_grace = stuff_p->end.gracebackup;

    // Bar lines still to cross before the end measure; the item's own
    // measure counts as all the measures of its multirest.
    int b = stuff_p->end.bars - (multirest_measures(mll_p) > 0 ? multirest_measures(mll_p) - 1 : 0);
    int lastnum = timenum;          // numerator of the last measure passed
    MAINLL *last_staff_p = mll_p;   // this staff in the last measure passed
    MAINLL *m_p = mll_p->next;
    for (; m_p != nullptr && b >= 0 && m_p->str != S_FEED; m_p = m_p->next) {
        switch (m_p->str) {
        case S_SSV:
            if (m_p->u.ssv_p->used[TIME] == 1) {
                timenum = m_p->u.ssv_p->timenum;
            }
            break;
        case S_STAFF:
            if (m_p->u.staff_p->staffno == 1) {
                int mr = multirest_measures(m_p);
                if (mr > 0) {
                    b -= mr - 1;
                }
            }
            if (m_p->u.staff_p->staffno == staffno) {
                last_staff_p = m_p;
            }
            break;
        case S_BAR:
            lastnum = timenum;
            b--;
            break;
        default:
            break;
        }
    }
    if (b < 0) {
        return;
    }
    if (m_p == nullptr || (b == 0 && stuff_p->end.count == 0 && stuff_p->end.steps <= 0 &&
                           stuff_p->end.gracebackup == 0 && stuff_p->stuff_type != ST_PHRASE)) {
        // It ends at the end of the piece, or exactly on the bar line that
        // closes the score.
        stuff_p->end.bars -= b + 1;
        stuff_p->end.count = (float)(timenum + 1);
        return;
    }
    stuff_p->end.bars -= b + 1;
    stuff_p->end.count = (float)(lastnum + 1);
    stuff_p->end.steps = 0;
    stuff_p->end.gracebackup = 0;
    stuff_p->carryout = 1;

    // m_p is the feed.  A staff that the next score does not have (the
    // number of staffs changed) ends the item on this score.
    MAINLL *new_mll_p = staff_after(m_p, staffno);
    if (new_mll_p == nullptr) {
        stuff_p->carryout = 0;
        return;
    }
    STAFF *new_staff_p = new_mll_p->u.staff_p;
    int mr = multirest_measures(new_mll_p);
    if (mr > 0 && b < mr) {
        stuff_p->carryout = 0;
        return;
    }
    if (stuff_p->stuff_type == ST_PHRASE) {
        int v = stuff_p->vno - 1;
        GRPSYL *first_p = v >= 0 && v < MAXVOICES ? new_staff_p->groups_p[v] : nullptr;
        GRPSYL *last_p =
            v >= 0 && v < MAXVOICES ? last_group(last_staff_p->u.staff_p->groups_p[v]) : nullptr;
        // A voice without groups on either side of the feed leaves nothing
        // to curve over; the phrase then stops at the end of its score.
        if (first_p == nullptr || last_p == nullptr) {
            stuff_p->carryout = 0;
            return;
        }
    }

    STUFF *piece_p = newSTUFF(firststr_p, stuff_p->dist, stuff_p->dist_usage, stuff_p->aligntag,
                              0.0, 0.0, 0, b, end_count, end_steps, end_grace,
                              stuff_p->stuff_type, stuff_p->modifier, stuff_p->place,
                              stuff_p->inputfile, stuff_p->inputlineno);
    push_stuff(new_staff_p, piece_p);
    piece_p->carryin = 1;
    piece_p->vno = stuff_p->vno;
    piece_p->all = stuff_p->all;
    if (is_text(stuff_p->stuff_type) && new_staff_p->visible == 1 && stuff_p->string != nullptr) {
        piece_p->string = dashstr(stuff_p->string);
    } else if (stuff_p->stuff_type == ST_PHRASE) {
        piece_p->beggrp_p = new_staff_p->groups_p[stuff_p->vno - 1];
        piece_p->endgrp_p = stuff_p->endgrp_p;
        stuff_p->endgrp_p = last_group(last_staff_p->u.staff_p->groups_p[stuff_p->vno - 1]);
    }

    if (piece_p->end.bars > 0) {
        if (depth >= MAXDEPTH) {
            l_ufatal(stuff_p->inputfile, stuff_p->inputlineno, "%s",
                     "stuff crosses more than 300 scores (break into shorter pieces)");
        }
        breakone(new_mll_p, piece_p, timenum, firststr_p, depth + 1);
    }
}

void breakstuff()
{
    debug(16, "breakstuff");
    initstructs();
    std::vector<STUFF *> items;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        // From the last item to the first, so that the pieces pushed on a
        // later staff's list come out in the order of this one.
        items.clear();
        for (STUFF *s_p = mll_p->u.staff_p->stuff_p; s_p != nullptr; s_p = s_p->next) {
            items.push_back(s_p);
        }
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            if ((*it)->end.bars > 0) {
                breakone(mll_p, *it, Score.timenum, (*it)->string, 1);
            }
        }
    }
}

void contpedal()
{
    debug(16, "contpedal");
    short down[MAXSTAFFS + 1] = {};
    short saved[MAXSTAFFS + 1] = {};
    bool in_endings = false;
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_STAFF: {
            int s = mll_p->u.staff_p->staffno;
            if (s < 1 || s > MAXSTAFFS) {
                pfatal("staff number %d out of range in contpedal", s);
            }
            for (STUFF *st_p = mll_p->u.staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
                if (st_p->stuff_type != ST_PEDAL) {
                    continue;
                }
                if (string_is_sym(st_p->string, C_BEGPED, FONT_MUSIC) == 1) {
                    down[s] = 1;
                } else if (string_is_sym(st_p->string, C_ENDPED, FONT_MUSIC) == 1) {
                    down[s] = 0;
                }
            }
            break;
        }
        case S_BAR: {
            int loc = ped_endingloc(mll_p);
            if (loc == STARTITEM) {
                if (!in_endings) {
                    for (int s = 1; s <= MAXSTAFFS; s++) {
                        saved[s] = down[s];
                    }
                    in_endings = true;
                } else {
                    // Each ending of a set starts with the pedal as the
                    // first one did.
                    for (int s = 1; s <= MAXSTAFFS; s++) {
                        down[s] = saved[s];
                    }
                }
            } else if (loc == ENDITEM) {
                in_endings = false;
            }
            break;
        }
        case S_FEED:
            if (mll_p->next == nullptr || mll_p->next->str != S_CLEFSIG) {
                break;
            }
            for (int s = 1; s <= MAXSTAFFS; s++) {
                if (!down[s]) {
                    continue;
                }
                MAINLL *staff_mll_p = staff_after(mll_p, s);
                if (staff_mll_p == nullptr) {
                    // The staff is gone after a change of the number of
                    // staffs: its pedal ends with the score before.
                    down[s] = 0;
                    continue;
                }
                STUFF *ped_p = newSTUFF(nullptr, 0.0, 0, -1, 0.0, 0.0, 0, 0, 0.0, 0.0, 0,
                                        ST_PEDAL, 0, PL_BELOW, nullptr, -1);
                push_stuff(staff_mll_p->u.staff_p, ped_p);
            }
            break;
        default:
            break;
        }
    }
}
