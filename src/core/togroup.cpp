// The group that a tie or slur goes to.  Used while preparing ties and by
// the layout, so it lives below both.
#include "core/togroup.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"

// For another voice, the time at which gs_p ends is added up from the start of the measure, and
// the group of that voice starting exactly then is taken. After a half and a quarter, t is 1/2 +
// 1/4 = 3/4, so a group starting at 3/4 matches.
GRPSYL *find_to_group(MAINLL *mll_p, GRPSYL *gs_p, int voice, const char *what)
{
    if (voice == 0) {
        return find_next_group(mll_p, gs_p, what);
    }
    GRPSYL *result_p = nullptr;
    if (mll_p != nullptr && mll_p->str == S_STAFF && voice >= 1 && voice <= MAXVOICES) {
        RATIONAL t = gs_p->fulltime;
        for (GRPSYL *g_p = gs_p->prev; g_p != nullptr; g_p = g_p->prev) {
            t = radd(t, g_p->fulltime);
        }
        RATIONAL start = Zero;
        for (GRPSYL *g_p = mll_p->u.staff_p->groups_p[voice - 1]; g_p != nullptr;
             g_p = g_p->next) {
            if (EQ(start, t)) {
                result_p = g_p;
                break;
            }
            if (GT(start, t)) {
                break;
            }
            // Both voices are at their last group, so the goal lies past the bar and nextgrpsyl
            // takes the search there.
            if (g_p->next == nullptr && gs_p->next == nullptr) {
                MAINLL *pos_p = mll_p;
                result_p = nextgrpsyl(g_p, &pos_p);
                break;
            }
            start = radd(start, g_p->fulltime);
        }
    }
    if (result_p == nullptr && what != nullptr) {
        l_yyerror(gs_p->inputfile, gs_p->inputlineno,
                  "can't %s to voice %d; no chord at the correct time in that voice", what, voice);
    }
    return result_p;
}

GRPSYL *find_next_group(MAINLL *mll_p, GRPSYL *gs_p, const char *what)
{
    // nextgrpsyl gets the address of a copy, so the warning below still uses the node passed in.
    MAINLL *pos_p = mll_p;
    GRPSYL *next_p = nextgrpsyl(gs_p, &pos_p);
    if (next_p == nullptr && what != nullptr && mll_p != nullptr) {
        l_warning(mll_p->inputfile, mll_p->inputlineno, "no chord to %s to", what);
    }
    return next_p;
}
