// Stem directions: every group of every visible staff gets UP or DOWN from
// the staff's voice scheme, the directions the user gave, its beamed set and
// the steps of its notes.  A direction already set when the pass starts is
// the user's.
#include "hlayout/setstems.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/rational.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "music/bar.h"

namespace {

// Voice 3's direction per staff (1..40), carried from measure to measure.
short V3stemdir[MAXSTAFFS + 1];

const char *file_of(const GRPSYL *gs_p)
{
    return gs_p->inputfile != nullptr ? gs_p->inputfile : "";
}

// Takes the user's direction of gs_p into *dir_p; a second, different one
// in the same set draws the warning and the later one is kept.
void collect_userdir(const GRPSYL *gs_p, int *dir_p)
{
    if (gs_p->stemdir == UNKNOWN) {
        return;
    }
    if (*dir_p != UNKNOWN && *dir_p != gs_p->stemdir) {
        l_warning(gs_p->inputfile, gs_p->inputlineno,
                  "cannot have both 'up' and 'down' stem in same set of beamed or 'alt'-ed note groups");
    }
    *dir_p = gs_p->stemdir;
}

// The last group of the beamed set that `start` begins: the first group of
// the same kind (grace or not) after it whose beamloc is ENDITEM.  Grace
// groups of a non-grace set met on the way get favorstemdir(g, UP) when
// `graces_up` is set.
GRPSYL *end_of_set(GRPSYL *start, bool graces_up);

// A default direction for a group or a beamed set; a user's direction stays.
void favorstemdir(GRPSYL *gs_p, int dir)
{
    if (gs_p->beamloc == NOITEM) {
        if (gs_p->stemdir == UNKNOWN) {
            gs_p->stemdir = static_cast<short>(dir);
        }
        return;
    }
    if (gs_p->beamloc != STARTITEM) {
        return;     // its set was handled from its first group
    }
    int kind = gs_p->grpvalue;
    int userdir = UNKNOWN;
    GRPSYL *g_p;
    for (g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue != kind) {
            continue;
        }
        if (g_p->grpcont != SPACE) {
            collect_userdir(g_p, &userdir);
        }
        if (g_p != gs_p && g_p->beamloc == ENDITEM) {
            break;
        }
    }
    GRPSYL *stop_p = g_p != nullptr ? g_p->next : nullptr;
    for (g_p = gs_p; g_p != stop_p; g_p = g_p->next) {
        if (g_p->grpvalue == kind && g_p->grpcont != SPACE) {
            g_p->stemdir = static_cast<short>(userdir != UNKNOWN ? userdir : dir);
        }
    }
}

GRPSYL *end_of_set(GRPSYL *start, bool graces_up)
{
    for (GRPSYL *g_p = start->next; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue == ZERO) {
            if (graces_up) {
                favorstemdir(g_p, UP);
            }
            continue;
        }
        if (g_p->beamloc == ENDITEM) {
            return g_p;
        }
    }
    l_pfatal(start->inputfile, start->inputlineno, "beamed group is not terminated");
}

// The direction of a group or a beamed set from its own notes, from `first`
// up to but not including `end`.
void dobunch(GRPSYL *first, GRPSYL *end)
{
    int userdir = UNKNOWN;
    long single = 0, top = 0, bottom = 0, inner = 0;
    for (GRPSYL *g_p = first; g_p != end; g_p = g_p->next) {
        if (g_p->grpcont == SPACE || g_p->grpvalue == ZERO) {
            continue;
        }
        collect_userdir(g_p, &userdir);
        if (g_p->nnotes == 1) {
            single += g_p->notelist[0].stepsup;
        } else if (g_p->nnotes >= 2) {
            top += g_p->notelist[0].stepsup;
            bottom += g_p->notelist[g_p->nnotes - 1].stepsup;
            for (int n = 1; n < g_p->nnotes - 1; n++) {
                inner += g_p->notelist[n].stepsup;
            }
        }
    }

    int dir;
    int staffno = first->staffno;
    if (svpath(staffno, STAFFLINES)->stafflines == 5 && !is_tab_staff(staffno)) {
        if (userdir != UNKNOWN) {
            dir = userdir;
        } else if (first->beamto == CS_ABOVE) {
            dir = UP;
        } else if (first->beamto == CS_BELOW) {
            dir = DOWN;
        } else {
            long outer = top + single + bottom;
            if (outer > 0) {
                dir = DOWN;
            } else if (outer < 0) {
                dir = UP;
            } else {
                dir = inner >= 0 ? DOWN : UP;
            }
        }
    } else if (is_tab_staff(staffno)) {
        dir = DOWN;
    } else {
        if (userdir == DOWN) {
            l_ufatal(first->inputfile, first->inputlineno,
                     "cannot specify 'down' stem on voice 1 or 2 of a one-line staff");
        }
        if (userdir == UP) {
            l_warning(first->inputfile, first->inputlineno,
                      "stem direction should not be specified on voice 1 or 2 of a one-line staff");
        }
        dir = UP;
    }

    for (GRPSYL *g_p = first; g_p != end; g_p = g_p->next) {
        if (g_p->grpcont != SPACE && g_p->grpvalue != ZERO) {
            g_p->stemdir = static_cast<short>(dir);
        }
    }
}

// A voice alone.
void setonestem(GRPSYL *gs_p)
{
    debug(32, "setonestem file=%s line=%d", file_of(gs_p), gs_p->inputlineno);
    while (gs_p != nullptr) {
        if (gs_p->grpvalue == ZERO) {
            favorstemdir(gs_p, UP);
            gs_p = gs_p->next;
        } else if (gs_p->beamloc == STARTITEM) {
            GRPSYL *last_p = end_of_set(gs_p, true);
            dobunch(gs_p, last_p->next);
            gs_p = last_p->next;
        } else {
            dobunch(gs_p, gs_p->next);
            gs_p = gs_p->next;
        }
    }
}

// Voices 1 and 2 with opposing stems.
void setopstem(GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    if (gs1_p != nullptr) {
        debug(32, "setopstem file=%s line=%d", file_of(gs1_p), gs1_p->inputlineno);
    }
    for (GRPSYL *g_p = gs1_p; g_p != nullptr; g_p = g_p->next) {
        favorstemdir(g_p, UP);
    }
    for (GRPSYL *g_p = gs2_p; g_p != nullptr; g_p = g_p->next) {
        favorstemdir(g_p, DOWN);
    }
}

// One voice against the other of a free-stem staff: where the other voice
// is all space the voice goes by its notes, else it takes `dir`.
void set1freestem(GRPSYL *gs_p, GRPSYL *other_p, int dir)
{
    debug(32, "set1freestem file=%s line=%d stemdir=%d", file_of(gs_p), gs_p->inputlineno, dir);
    RATIONAL start = Zero;
    while (gs_p != nullptr) {
        if (gs_p->grpvalue == ZERO) {
            gs_p = gs_p->next;
            continue;
        }
        if (gs_p->beamloc == STARTITEM) {
            RATIONAL end = start;
            GRPSYL *last_p = end_of_set(gs_p, false);
            for (GRPSYL *g_p = gs_p; g_p != last_p->next; g_p = g_p->next) {
                end = radd(end, g_p->fulltime);
            }
            if (hasspace(other_p, start, end)) {
                dobunch(gs_p, last_p->next);
            } else {
                favorstemdir(gs_p, dir);
            }
            start = end;
            gs_p = last_p->next;
            continue;
        }
        RATIONAL end = radd(start, gs_p->fulltime);
        if (hasspace(other_p, start, end)) {
            dobunch(gs_p, gs_p->next);
        } else if (gs_p->stemdir == UNKNOWN) {
            gs_p->stemdir = static_cast<short>(dir);
        }
        start = end;
        gs_p = gs_p->next;
    }
}

void setfreestem(GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    debug(32, "setfreestem file=%s line=%d", file_of(gs1_p), gs1_p->inputlineno);
    set1freestem(gs1_p, gs2_p, UP);
    if (gs2_p != nullptr) {
        set1freestem(gs2_p, gs1_p, DOWN);
    }
}

// The grace groups of a free-stem staff: voice 2's go up where voice 1 is
// silent at the beat they lead into.
void dograce(GRPSYL *gs1_p, GRPSYL *gs2_p)
{
    for (GRPSYL *g_p = gs1_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue == ZERO) {
            favorstemdir(g_p, UP);
        }
    }
    RATIONAL start = Zero;
    static const RATIONAL tiny = {1, 1024};
    for (GRPSYL *g_p = gs2_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue != ZERO) {
            start = radd(start, g_p->fulltime);
            continue;
        }
        favorstemdir(g_p, hasspace(gs1_p, start, radd(start, tiny)) ? UP : DOWN);
    }
}

// Voice 3 over one group or beamed set: the user's direction, if any,
// becomes the staff's voice-3 direction.
int dov3bunch(GRPSYL *first, GRPSYL *end, int dir)
{
    int userdir = UNKNOWN;
    for (GRPSYL *g_p = first; g_p != end; g_p = g_p->next) {
        if (g_p->grpvalue == ZERO) {
            favorstemdir(g_p, UP);
        } else if (g_p->grpcont != SPACE) {
            collect_userdir(g_p, &userdir);
        }
    }
    if (userdir != UNKNOWN) {
        dir = userdir;
    }
    for (GRPSYL *g_p = first; g_p != end; g_p = g_p->next) {
        if (g_p->grpvalue != ZERO) {
            g_p->stemdir = static_cast<short>(dir);
        }
    }
    return dir;
}

int setv3stem(GRPSYL *gs_p, int dir)
{
    if (gs_p != nullptr) {
        debug(32, "setv3stem file=%s line=%d", file_of(gs_p), gs_p->inputlineno);
    }
    while (gs_p != nullptr) {
        if (gs_p->grpvalue == ZERO) {
            favorstemdir(gs_p, UP);
            gs_p = gs_p->next;
        } else if (gs_p->beamloc == STARTITEM) {
            GRPSYL *last_p = end_of_set(gs_p, true);
            dir = dov3bunch(gs_p, last_p->next, dir);
            gs_p = last_p->next;
        } else {
            dir = dov3bunch(gs_p, gs_p->next, dir);
            gs_p = gs_p->next;
        }
    }
    return dir;
}

}  // namespace

void setstems()
{
    debug(16, "setstems");
    initstructs();
    for (int s = 0; s <= MAXSTAFFS; s++) {
        V3stemdir[s] = UP;
    }
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        GRPSYL *v1_p = staff_p->groups_p[0];
        if (staff_p->visible != 1 || v1_p == nullptr || is_mrpt(v1_p)) {
            continue;
        }
        int s = staff_p->staffno;
        GRPSYL *v2_p = staff_p->groups_p[1];
        switch (svpath(s, VSCHEME)->vscheme) {
        case V_1:
            setonestem(v1_p);
            break;
        case V_2OPSTEM:
            setopstem(v1_p, v2_p);
            break;
        case V_2FREESTEM:
            setfreestem(v1_p, v2_p);
            dograce(v1_p, v2_p);
            break;
        case V_3OPSTEM:
            setopstem(v1_p, v2_p);
            V3stemdir[s] = static_cast<short>(setv3stem(staff_p->groups_p[2], V3stemdir[s]));
            break;
        case V_3FREESTEM:
            setfreestem(v1_p, v2_p);
            dograce(v1_p, v2_p);
            V3stemdir[s] = static_cast<short>(setv3stem(staff_p->groups_p[2], V3stemdir[s]));
            break;
        default:
            pfatal("invalid vscheme %d", svpath(s, VSCHEME)->vscheme);
        }
    }
}
