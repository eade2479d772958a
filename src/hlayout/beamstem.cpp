// Stem lengths and the vertical extent they give each group.
#include "hlayout/beamstem.h"

#include <algorithm>
#include <cstdlib>

#include "core/curve.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/numutil.h"
#include "core/range.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stems.h"
#include "hlayout/restvert.h"
#include "hlayout/setbeam.h"
#include "hlayout/settuplet.h"
#include "music/bar.h"

// Default stem length in steps for the voice being worked on. beamstem sets it before each call of
// proclist or proctablist, and the stem functions here read it; 0 means that no default stems are
// drawn.
double Defstemsteps = 0.0;

namespace {

// Top note's y less bottom note's y.
double span(const GRPSYL *gs_p)
{
    // notelist runs from the top note down, so the result is not negative. Stem lengths here
    // include this span, because a stem is measured from the note farthest from its tip.
    if (gs_p->nnotes <= 0 || gs_p->notelist == nullptr) {
        return 0.0;
    }
    return gs_p->notelist[0].c[RY] - gs_p->notelist[gs_p->nnotes - 1].c[RY];
}

// Flags of the duration: 1 for an eighth, 2 for a sixteenth ...
int flags(const GRPSYL *gs_p)
{
    return gs_p->basictime >= 8 ? drmo(gs_p->basictime) - 2 : 0;
}

// A group of basictime 1 or less still counts as stemmed when it has slashes or alternations.
bool has_stem(const GRPSYL *gs_p)
{
    return gs_p->basictime > 1 || gs_p->slash_alt != 0;
}

// The group's notes that stand on its own staff, as an index range; empty
// (first > last) when all are elsewhere.
void own_notes(const GRPSYL *gs_p, int *first_p, int *last_p)
{
    *first_p = 0;
    *last_p = gs_p->nnotes - 1;
    // stemto_idx is the last note on the staff above, or the first on the staff below. With 4
    // notes, CS_ABOVE and index 1 leave 2 to 3; CS_ABOVE and index 3 leave 4 to 3, which is empty.
    if (gs_p->stemto == CS_ABOVE) {
        *first_p = gs_p->stemto_idx + 1;
    } else if (gs_p->stemto == CS_BELOW) {
        *last_p = gs_p->stemto_idx - 1;
    }
}

bool all_notes_above(const GRPSYL *gs_p)
{
    // If the bottom note stands on the staff above, so do the rest.
    return gs_p->stemto == CS_ABOVE && gs_p->stemto_idx == gs_p->nnotes - 1;
}

bool all_notes_below(const GRPSYL *gs_p)
{
    // If the top note stands on the staff below, so do the rest.
    return gs_p->stemto == CS_BELOW && gs_p->stemto_idx == 0;
}

// Stem of an unbeamed grace group.
void grace_stem(GRPSYL *gs_p)
{
    // A negative stemlen means that no length was given. A given 0 stays 0, so the group has no
    // stem, and any other given length is scaled and extended by the span of the notes.
    if (gs_p->stemlen >= 0.0f) {
        if (gs_p->stemlen != 0.0f) {
            gs_p->stemlen = (float)(gs_p->stemlen * Staffscale + span(gs_p));
        }
        return;
    }
    if (gs_p->basictime == 4 || Defstemsteps == 0.0) {
        gs_p->stemlen = 0.0f;
        return;
    }
    double len = stemextsteps(gs_p) / 0.91;
    int f = flags(gs_p);
    if (f == 1) {
        len = std::max(len, 6.0);
    } else if (f >= 2) {
        // Each flag after the second asks for 1.6 steps more: three flags need at least 8.6 steps,
        // which the factor below turns into 5.59 steps before the span is added.
        len = std::max(len, 7.0 + 1.6 * (f - 2));
    }
    gs_p->stemlen = (float)(0.65 * len * Stepsize + span(gs_p));
}

// Stem of an unbeamed normal group that has one.
void normal_stem(GRPSYL *gs_p, const GRPSYL *otherv_p)
{
    if (gs_p->stemlen >= 0.0f) {
        // A length the user gave is kept as given.
        if (gs_p->stemlen != 0.0f) {
            gs_p->stemlen = (float)(gs_p->stemlen * Staffscale + span(gs_p));
        }
        return;
    }
    if (Defstemsteps == 0.0) {
        gs_p->stemlen = 0.0f;
        return;
    }
    bool small = allsmall(gs_p, gs_p) == YES;
    double len = stemextsteps(gs_p);
    // Raising the length here comes before the minimum lengths are applied; the reduction by 0.65
    // follows after them, so the minimums shrink with the small notes too.
    if (small) {
        len /= 0.91;
    }
    int f = flags(gs_p);
    // Slashes or alternations need room on the stem just as flags do, so both are added up. A
    // sixteenth with one slash has 1 + 2 + 1 = 4, hence at least 7.0 + 3.2 = 10.2 steps.
    int n = std::abs(gs_p->slash_alt) + f;
    if (gs_p->slash_alt > 0 && gs_p->basictime >= 16) {
        n++;
    }
    if (n == 1) {
        len = std::max(len, 6.0);
    } else if (n >= 2) {
        len = std::max(len, 7.0 + 1.6 * (n - 2));
    }
    if (gs_p->dots > 0 && gs_p->stemdir == UP && f > 0 && gs_p->nnotes > 0) {
        // The dot of the top note sits where the flags hang.
        double d = gs_p->notelist[0].stepsup % 2 == 0 ? 9.0 : 8.0;
        // An even stepsup asks for one step more than an odd one. For an even top note the minimum
        // is 7.4 steps with one flag and 9 with two.
        len = std::max(len, d + 1.6 * (f - 2));
    }
    len *= Stepsize;
    if (small) {
        len *= 0.65;
    }
    gs_p->stemlen = (float)(len + span(gs_p));

    int firstown, lastown;
    own_notes(gs_p, &firstown, &lastown);
    // Small groups, the third voice, forced stems and groups with no note on their own staff keep
    // the length found so far and are not stretched to the middle line.
    if (gs_p->grpsize != NORMAL || (gs_p->vno != 1 && gs_p->vno != 2) ||
        stemforced(gs_p, otherv_p) || firstown > lastown || gs_p->nnotes <= 0) {
        return;
    }
    // A stem reaches at least to the middle line.
    if (gs_p->stemdir == UP) {
        double bottom = gs_p->notelist[gs_p->nnotes - 1].c[RY];
        // The middle line is y = 0. With the bottom note at -0.4 and a stem of 0.3 the tip would
        // end at -0.1, so the length becomes 0.4 and the tip sits on the line.
        if (bottom + gs_p->stemlen < 0.0) {
            gs_p->stemlen = (float)-bottom;
        }
    } else {
        double top = gs_p->notelist[0].c[RY];
        if (top - gs_p->stemlen > 0.0) {
            gs_p->stemlen = (float)top;
        }
    }
}

// One family of the voice: grace groups (grace true) or the others.  A
// beamed set is handed to setbeam at its last group; unbeamed groups whose
// tips belong to this run get their own stems.
void family_stems(GRPSYL *first_p, bool grace, const GRPSYL *otherv_p)
{
    GRPSYL *start_p = nullptr;
    for (GRPSYL *gs_p = first_p; gs_p != nullptr; gs_p = gs_p->next) {
        // Filtering by family first lets start_p follow one kind of beam: a grace beam lying
        // inside a normal beam does not disturb the normal run.
        if ((gs_p->grpvalue == ZERO) != grace || gs_p->grpcont != NOTES) {
            continue;
        }
        // Normal groups beamed across staffs are left out here, with or without a beam end.
        if (!grace && gs_p->beamto != CS_SAME) {
            continue;
        }
        if (gs_p->beamloc == STARTITEM) {
            start_p = gs_p;
            continue;
        }
        if (gs_p->beamloc == ENDITEM) {
            // An ENDITEM without a STARTITEM seen before it is ignored. The CSSpass test further
            // down applies to unbeamed groups, so setbeam is called for beams in either run.
            if (start_p != nullptr) {
                setbeam(start_p, nextsimilar(gs_p), const_cast<GRPSYL *>(otherv_p));
            }
            start_p = nullptr;
            continue;
        }
        // Groups in the middle of a beam drop out here too, since their stems follow from the
        // beam.
        if (gs_p->beamloc != NOITEM || css_affects_stemtip(gs_p) != CSSpass) {
            continue;
        }
        if (grace) {
            grace_stem(gs_p);
        } else if (has_stem(gs_p)) {
            normal_stem(gs_p, otherv_p);
        }
    }
}

// Cross-staff run: the extent of a stem-up group (down mirrored) whose
// notes stand partly or wholly on another staff.
void cross_staff_vert(GRPSYL *gs_p)
{
    if (gs_p->nnotes <= 0) {
        return;
    }
    const float *top = gs_p->notelist[0].c;
    const float *bottom = gs_p->notelist[gs_p->nnotes - 1].c;
    if (gs_p->stemdir != DOWN) {
        // The cases go from the extreme to the mixed: all notes above, all below, then notes on
        // both staffs with a stem, and last a group without one. The order matters, because the
        // later tests would also match the first two.
        if (all_notes_above(gs_p)) {
            gs_p->c[RS] = bottom[RS] - Stdpad;
            gs_p->c[AS] += gs_p->c[RS];
        } else if (all_notes_below(gs_p)) {
            gs_p->c[RN] = bottom[RY] + gs_p->stemlen;
            // applywith may raise RN, so the absolute edge is worked out only after it.
            applywith(gs_p);
            gs_p->c[AN] = gs_p->c[AY] + gs_p->c[RN];
        } else if (gs_p->stemlen > 0.0f) {
            gs_p->c[RN] = bottom[RY] + gs_p->stemlen + Stdpad;
            gs_p->c[AN] = bottom[AY] + gs_p->stemlen + Stdpad;
        } else if (gs_p->stemto == CS_ABOVE) {
            gs_p->c[RN] = top[RN] + Stdpad;
            gs_p->c[AN] = top[AN] + Stdpad;
        }
    } else {
        if (all_notes_below(gs_p)) {
            gs_p->c[RN] = top[RN] + Stdpad;
            gs_p->c[AN] += gs_p->c[RN];
        } else if (all_notes_above(gs_p)) {
            gs_p->c[RS] = top[RY] - gs_p->stemlen;
            applywith(gs_p);
            gs_p->c[AS] = gs_p->c[AY] + gs_p->c[RS];
        } else if (gs_p->stemlen > 0.0f) {
            gs_p->c[RS] = top[RY] - gs_p->stemlen - Stdpad;
            gs_p->c[AS] = top[AY] - gs_p->stemlen - Stdpad;
        } else if (gs_p->stemto == CS_BELOW) {
            gs_p->c[RS] = bottom[RS] - Stdpad;
            gs_p->c[AS] = bottom[AS] - Stdpad;
        }
    }
}

}  // namespace

// Runs over the staffs once per value of CSSpass: groups whose stem tips do not depend on another
// staff are finished with it clear, the others with it set. Parameters are replayed along the way
// so that each voice gets the STEMLEN in force at its measure.
void beamstem()
{
    debug(16, "beamstem CSSpass=%d", CSSpass);
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        if (mll_p->str == S_SSV) {
            asgnssv(mll_p->u.ssv_p);
            continue;
        }
        if (mll_p->str != S_STAFF) {
            continue;
        }
        STAFF *staff_p = mll_p->u.staff_p;
        // Invisible staffs and measure repeats have no stems to set.
        if (staff_p->visible != 1 ||
            (staff_p->groups_p[0] != nullptr && is_mrpt(staff_p->groups_p[0]))) {
            continue;
        }
        for (int v = 0; v < MAXVOICES; v++) {
            if (staff_p->groups_p[v] == nullptr) {
                continue;
            }
            Defstemsteps = vvpath(staff_p->staffno, v + 1, STEMLEN)->stemlen;
            if (is_tab_staff(staff_p->staffno)) {
                proctablist(mll_p, v);
            } else {
                proclist(mll_p, v);
            }
        }
    }
    // Rests are revised after the last run only: at once when there is no cross-staff stemming,
    // otherwise in the run with CSSpass set.
    if (!CSSused || CSSpass) {
        revise_restvert();
    }
}

void proclist(MAINLL *mll_p, int v)
{
    STAFF *staff_p = mll_p->u.staff_p;
    GRPSYL *first_p = staff_p->groups_p[v];
    debug(32, "proclist file=%s line=%d vno=%d", mll_p->inputfile != nullptr ? mll_p->inputfile : "",
          mll_p->inputlineno, v + 1);
    set_staffscale(staff_p->staffno);
    // Voices 1 and 2 look at each other; voice 3 has no partner, so it passes null.
    const GRPSYL *otherv_p = v == 0 ? staff_p->groups_p[1]
                           : v == 1 ? staff_p->groups_p[0]
                                    : nullptr;

    // Graces come first because their north and south edges must be known when the beams of the
    // normal groups around them are placed. The extents of each family need the stems from the
    // call before.
    family_stems(first_p, true, otherv_p);
    setgroupvert(1, first_p);
    family_stems(first_p, false, otherv_p);
    setgroupvert(0, first_p);

    // Tuplets come last, once stems, beams and group edges of the whole voice are settled.
    for (GRPSYL *gs_p = first_p; gs_p != nullptr; gs_p = gs_p->next) {
        if ((gs_p->tuploc == STARTITEM || gs_p->tuploc == LONEITEM) && gs_p->beamto == CS_SAME &&
            gs_p->printtup != PRINTTUP_NO) {
            settuplet(gs_p, staff_p);
        }
    }
}

void proctablist(MAINLL *mll_p, int v)
{
    debug(32, "proctablist file=%s line=%d", mll_p->inputfile != nullptr ? mll_p->inputfile : "",
          mll_p->inputlineno);
    // Tablature is complete after the first run; a second one would add the heights from applywith
    // again.
    if (CSSpass) {
        return;
    }
    STAFF *staff_p = mll_p->u.staff_p;
    set_staffscale(staff_p->staffno);
    for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
        gs_p->c[RY] = 0.0f;
        if (gs_p->grpcont != NOTES || gs_p->nnotes <= 0) {
            continue;
        }
        // On tablature a stem exists only to carry slashes or alternations.
        if (gs_p->slash_alt == 0) {
            gs_p->stemlen = 0.0f;
            continue;
        }
        double len = Defstemsteps;
        if (allsmall(gs_p, gs_p) == YES) {
            len *= 5.0 / 7.0;
        }
        // The length is cut to whole steps: a default of 6 becomes about 4.29 for small notes and
        // then 4.
        len = (int)len;
        const NOTE *top_p = &gs_p->notelist[0];
        const NOTE *bottom_p = &gs_p->notelist[gs_p->nnotes - 1];
        double stem = len * Stepsize + 1.735 * (top_p->stepsup - bottom_p->stepsup) * Stepsize;
        int n = std::abs(gs_p->slash_alt);
        if (gs_p->basictime >= 16) {
            n++;
        }
        // Two marks fit on the default length. A slash_alt of 2 at basictime 16 gives n = 3, which
        // adds one Flagsep.
        if (n > 2) {
            stem += (n - 2) * Flagsep;
        }
        gs_p->stemlen = (float)stem;
        if (gs_p->stemdir == UP) {
            gs_p->c[RN] = bottom_p->c[RN] + gs_p->stemlen;
        } else {
            gs_p->c[RS] = top_p->c[RY] - gs_p->stemlen;
        }
        applywith(gs_p);
    }
}

// Returns 1 when the stem has been turned against the direction usual for its voice, up for voice
// 1 and down for voice 2, and the voice scheme or the other voice makes that count. normal_stem
// then does not stretch it to the middle line.
int stemforced(const GRPSYL *gs_p, const GRPSYL *otherv_p)
{
    if (gs_p->vno == 3 || gs_p->grpvalue == ZERO) {
        return 0;
    }
    int vscheme = svpath(gs_p->staffno, VSCHEME)->vscheme;
    switch (vscheme) {
    case V_1:
        return 0;
    case V_2OPSTEM:
    case V_3OPSTEM:
        // In these schemes the directions are fixed by voice, so a reversed stem counts as forced
        // without looking at the other voice's notes.
        return (gs_p->vno == 1 && gs_p->stemdir == DOWN) || (gs_p->vno == 2 && gs_p->stemdir == UP);
    default:
        break;
    }
    if (otherv_p == nullptr) {
        return 0;
    }
    if ((gs_p->vno == 1 && gs_p->stemdir == UP) || (gs_p->vno == 2 && gs_p->stemdir == DOWN)) {
        return 0;
    }
    const GRPSYL *head_p = gs_p;
    // start_offset counts time from the start of the voice, so the head of the list has to be
    // found first.
    while (head_p->prev != nullptr) {
        head_p = head_p->prev;
    }
    RATIONAL start = start_offset(head_p, gs_p);
    RATIONAL end = radd(start, gs_p->fulltime);
    if (gs_p->beamloc != NOITEM) {
        // Up to the end of the beam.
        const GRPSYL *g_p = gs_p;
        // A beam shares one stem direction, so the other voice is examined up to the beam's end.
        // For the first of four eighths starting at 1/4, the time tested runs from 1/4 to 3/4. The
        // grpvalue test skips the end of a grace beam in between.
        while (g_p->next != nullptr && !(g_p->beamloc == ENDITEM && g_p->grpvalue == gs_p->grpvalue &&
                                         g_p->grpcont == NOTES)) {
            g_p = g_p->next;
            end = radd(end, g_p->fulltime);
        }
    }
    // If the other voice has space during that time, the stem was free to turn; if not, the turn
    // counts as forced.
    return hasspace(otherv_p, start, end) ? 0 : 1;
}

// Turns stem lengths into the groups' north and south edges. The grace argument selects the family
// as in family_stems, and rests are handled only in the call for normal groups of the first run.
void setgroupvert(int grace, GRPSYL *gs_p)
{
    GRPSYL *first_p = gs_p;
    for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
        if ((g_p->grpvalue == ZERO) != (grace == 1) || g_p->grpcont != NOTES) {
            continue;
        }
        debug(32, "setgroupvert file=%s line=%d grpvalue=%d", g_p->inputfile != nullptr ? g_p->inputfile : "",
              g_p->inputlineno, g_p->grpvalue);
        bool mine = css_affects_stemtip(g_p) == CSSpass;
        if (mine && g_p->beamto == CS_SAME && has_stem(g_p) && g_p->stemlen != 0.0f &&
            g_p->nnotes > 0) {
            // The part of the stem beyond the note nearest its tip: a length of 0.5 with notes
            // spanning 0.2 reaches 0.3 past that note.
            double beyond = g_p->stemlen - span(g_p);
            double beampad = g_p->beamloc != NOITEM
                                 ? 1.5 * Stdpad * (g_p->grpsize == SMALL ? 0.65 : 1.0)
                                 : 0.0;
            if (g_p->stemdir == UP) {
                double old = g_p->c[RN];
                // The old edge is kept if it already lies farther out, for example because of
                // something above the head; padding goes on top of whichever wins.
                double rn = std::max((double)g_p->notelist[0].c[RY] + beyond, old) + Stdpad + beampad;
                g_p->c[RN] = (float)rn;
                // In the second run absolute edges are already in use, so they follow the relative
                // one by the same difference.
                if (CSSpass) {
                    g_p->c[AN] += (float)(rn - old);
                }
            } else {
                double old = g_p->c[RS];
                double rs = std::min((double)g_p->notelist[g_p->nnotes - 1].c[RY] - beyond, old) -
                            Stdpad - beampad;
                g_p->c[RS] = (float)rs;
                if (CSSpass) {
                    g_p->c[AS] += (float)(rs - old);
                }
            }
        }
        // This has to follow the stem step: if it came first, the maximum above would swallow the
        // added height instead of stacking it beyond the stem.
        if (!CSSpass) {
            applywith(g_p);
        } else if (mine && g_p->beamto == CS_SAME) {
            cross_staff_vert(g_p);
        }
    }
    if (grace || CSSpass) {
        return;
    }
    GRPSYL *start_p = nullptr;
    for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue != NORMAL || g_p->grpcont != NOTES || g_p->beamto != CS_SAME) {
            continue;
        }
        if (g_p->beamloc == STARTITEM) {
            start_p = g_p;
        } else if (g_p->beamloc == ENDITEM && start_p != nullptr) {
            // Placing rests needs the finished beam, so it waits until the note groups have their
            // edges.
            restbeam(start_p, g_p);
            start_p = nullptr;
        }
    }
    // Done after restbeam, so that the height is added to the rest's final position.
    for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpcont == REST) {
            applywith(g_p);
        }
    }
}

// Widens the group's extent by the height of its "with" items. Each call adds the height again, so
// a group may pass through here once per set of edges. Groups beamed across staffs are skipped
// unless normwith is set.
void applywith(GRPSYL *gs_p)
{
    if (gs_p->beamto != CS_SAME && !gs_p->normwith) {
        return;
    }
    if (gs_p->nwith <= 0) {
        return;
    }
    double h = withheight(gs_p);
    bool up = gs_p->stemdir != DOWN;
    // With normwith the items go opposite the stem, without it on the stem side. Stem up and
    // normwith set lowers the south edge; stem up without it raises the north edge.
    bool lower = gs_p->normwith ? up : !up;
    if (lower) {
        gs_p->c[RS] -= (float)h;
    } else {
        gs_p->c[RN] += (float)h;
    }
}
