// Beam walkers, partial-beam sides and the cross-staff beam mesh.
#include "postscript/beamnav.h"

#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/numutil.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/stems.h"

namespace {

// The mesh of the last cross-staff beam asked about, and its first group.
CSBINFO *csbi_list_p = nullptr;
GRPSYL *cached_gs_p = nullptr;

// The member of gs_p's chord, from gs_p down, whose beam comes from the
// staff above: the notes that a space of a cross-staff beam stands for.
GRPSYL *above_member(GRPSYL *gs_p)
{
    // Searches downward only, so gs_p must be on the upper staff. Finding no such member is
    // treated as a fatal internal error.
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->gs_p) {
        if (g_p->beamto == CS_ABOVE) {
            return g_p;
        }
    }
    pfatal("can't find matching beam chord");
}

// One step along the voice in the direction of the walk; null past either end.
GRPSYL *step(GRPSYL *gs_p, int backward)
{
    return backward ? gs_p->prev : gs_p->next;
}

// Grace groups inside a beam of normal groups are not part of it, nor
// normal groups part of a beam of grace groups.
bool same_kind(const GRPSYL *gs_p, const GRPSYL *first_p)
{
    return gs_p->grpsize == first_p->grpsize && gs_p->grpvalue == first_p->grpvalue;
}

// Right only for a reduced fraction: 4/2 would not count as whole. This is why ratio reduces what
// it builds.
bool is_whole(RATIONAL r)
{
    return r.d == 1;
}

RATIONAL ratio(int n, int d)
{
    RATIONAL r{n, d};
    rred(&r);
    return r;
}

// Frees a column at a time: the entries above the base, those below it, then the base itself. The
// next links of deeper entries are not followed, because the entries they lead to belong to other
// columns and are freed there.
void free_mesh(CSBINFO *list_p)
{
    while (list_p != nullptr) {
        CSBINFO *next_p = list_p->next;
        for (CSBINFO *e_p = list_p->up; e_p != nullptr;) {
            CSBINFO *up_p = e_p->up;
            delete e_p;
            e_p = up_p;
        }
        for (CSBINFO *e_p = list_p->down; e_p != nullptr;) {
            CSBINFO *down_p = e_p->down;
            delete e_p;
            e_p = down_p;
        }
        delete list_p;
        list_p = next_p;
    }
}

// The group whose beam levels a mesh column shows: a space of the upper
// staff stands for the notes of the staff below.
GRPSYL *column_group(GRPSYL *gs_p)
{
    if (gs_p->grpcont == SPACE && gs_p->beamto != CS_SAME) {
        return above_member(gs_p);
    }
    return gs_p;
}

// One column entry per group of the beam from first_p to last_p, each
// deeper level stacked on top of its column for a run going down and under
// it otherwise, linked to the right along unbroken runs.
CSBINFO *mkcsbmesh(GRPSYL *first_p, GRPSYL *last_p)
{
    CSBINFO *head_p = nullptr;
    CSBINFO *tail_p = nullptr;
    int maxbt = 8;
    // nextbmgrp returns this value when the beam is over, which ends the loop; reaching last_p
    // ends it too.
    GRPSYL *endval_p = last_p->next;
    for (GRPSYL *g_p = first_p; g_p != nullptr && g_p != endval_p;
         g_p = nextbmgrp(g_p, first_p, endval_p)) {
        CSBINFO *e_p = new_zeroed_record<CSBINFO>();
        e_p->basictime = 8;
        e_p->gs_p = g_p;
        if (tail_p == nullptr) {
            head_p = e_p;
        } else {
            tail_p->next = e_p;
        }
        tail_p = e_p;
        // A space standing for notes on the other staff takes its level from those notes. maxbt
        // starts at 8, so a beam of plain eighths adds no deeper levels.
        int bt = column_group(g_p)->basictime;
        if (bt > maxbt) {
            maxbt = bt;
        }
        if (g_p == last_p) {
            break;
        }
    }

    // One pass over the columns for each level. With values 8 16 32 16, the 16 level is one run
    // over columns 2 to 4, and the 32 level a single entry in column 3.
    for (int b = 16; b <= maxbt && b > 0; b *= 2) {
        CSBINFO *run_p = nullptr;   // last entry of the current run
        int rundir = UP;
        for (CSBINFO *col_p = head_p; col_p != nullptr; col_p = col_p->next) {
            GRPSYL *g_p = column_group(col_p->gs_p);
            if (g_p->basictime < b) {
                run_p = nullptr;
                continue;
            }
            CSBINFO *e_p = new_zeroed_record<CSBINFO>();
            e_p->basictime = b;
            // The first group sets the side for the whole run. Later groups keep it even if their
            // stems point the other way, so that a beam drawn along the run does not change sides.
            if (run_p == nullptr) {
                rundir = g_p->stemdir;
            } else {
                run_p->next = e_p;
            }
            if (rundir == DOWN) {
                CSBINFO *top_p = col_p;
                while (top_p->up != nullptr) {
                    top_p = top_p->up;
                }
                top_p->up = e_p;
                e_p->down = top_p;
            } else {
                CSBINFO *bot_p = col_p;
                while (bot_p->down != nullptr) {
                    bot_p = bot_p->down;
                }
                bot_p->down = e_p;
                e_p->up = bot_p;
            }
            run_p = e_p;
        }
    }
    return head_p;
}

}  // namespace

// Returns endval_p once the beam is over, so a caller can loop until it meets the end value it
// passed in.
GRPSYL *nextbmgrp(GRPSYL *gs_p, GRPSYL *first_p, GRPSYL *endval_p)
{
    return comm_next_beam_group(gs_p, first_p, endval_p, 0);
}

GRPSYL *next_bm_grp_w_rests(GRPSYL *gs_p, GRPSYL *first_p, GRPSYL *endval_p)
{
    return comm_next_beam_group(gs_p, first_p, endval_p, 1);
}

// There is no end value in this direction: gs_p must not be the first group of the beam, and a
// walk that finds no group is fatal.
GRPSYL *prevbmgrp(GRPSYL *gs_p, GRPSYL *first_p)
{
    return comm_prev_beam_group(gs_p, first_p, 0);
}

GRPSYL *prev_bm_grp_w_rests(GRPSYL *gs_p, GRPSYL *first_p)
{
    return comm_prev_beam_group(gs_p, first_p, 1);
}

GRPSYL *comm_next_beam_group(GRPSYL *gs_p, GRPSYL *first_p, GRPSYL *endval_p, int with_rests)
{
    // A cross-staff space is replaced by the notes it stands for, so the step to the right is
    // taken in the voice that has them.
    if (gs_p->grpcont == SPACE && gs_p->beamto != CS_SAME) {
        gs_p = above_member(gs_p);
    }
    GRPSYL *g_p = gs_p->next;
    while (g_p != nullptr && !same_kind(g_p, first_p)) {
        g_p = g_p->next;
    }
    if (g_p == nullptr) {
        return endval_p;
    }
    // Only a middle or last group continues the beam. Anything else means that it ended or that
    // another one starts.
    if (g_p->beamloc == INITEM || g_p->beamloc == ENDITEM) {
        return neighboring_note_beam_group(g_p, first_p, 0, with_rests);
    }
    return endval_p;
}

GRPSYL *comm_prev_beam_group(GRPSYL *gs_p, GRPSYL *first_p, int with_rests)
{
    // Remembered so that a walk that ends on the other staff can be noticed below.
    int staffno = gs_p->staffno;
    GRPSYL *g_p = gs_p->prev;
    while (g_p != nullptr && !same_kind(g_p, first_p)) {
        g_p = g_p->prev;
    }
    if (g_p != nullptr) {
        g_p = neighboring_note_beam_group(g_p, first_p, 1, with_rests);
    }
    if (g_p == nullptr) {
        pfatal("prevbmgrp couldn't find prev group");
    }
    if (g_p->staffno == staffno) {
        return g_p;
    }

    // The walk crossed to the other staff of a cross-staff beam: come back
    // to the group before the space that stands for the notes found.
    GRPSYL *s_p = g_p;
    // With upper notes in chords 1 and 2 and lower notes in 3 and 4, going back from chord 3 finds
    // the upper notes of chord 2. The first space after them is in chord 3, and the group before
    // that space is the answer.
    while (s_p != nullptr && s_p->grpcont != SPACE) {
        s_p = s_p->next;
    }
    GRPSYL *p_p = s_p != nullptr ? s_p->prev : nullptr;
    if (!with_rests) {
        while (p_p != nullptr && p_p->grpcont == REST) {
            p_p = p_p->prev;
        }
    }
    if (p_p == nullptr) {
        pfatal("prevbmgrp couldn't find prev group");
    }
    return p_p;
}

// Finds the nearest group with notes, or a rest if with_rests is set, starting with gs_p itself. A
// pass of the loop either returns or, having landed on a rest of the other staff, goes on from
// there in the same direction.
GRPSYL *neighboring_note_beam_group(GRPSYL *gs_p, GRPSYL *first_p, int backward, int with_rests)
{
    for (;;) {
        if (!with_rests) {
            while (gs_p != nullptr && gs_p->grpcont == REST) {
                gs_p = step(gs_p, backward);
            }
        }
        if (gs_p == nullptr) {
            pfatal("neighboring_note_beam_group didn't find note group");
        }
        if (gs_p->grpcont != SPACE) {
            return gs_p;
        }
        if (gs_p->beamto == CS_SAME) {
            // A space inside a beam of one staff is passed over.
            for (gs_p = step(gs_p, backward); gs_p != nullptr; gs_p = step(gs_p, backward)) {
                if (with_rests ? gs_p->grpcont != SPACE : gs_p->grpcont == NOTES) {
                    break;
                }
            }
            // Null if the voice ends first: the forward walker hands it on to its caller, and the
            // backward one treats it as fatal.
            return gs_p;
        }
        if (gs_p->staffno == first_p->staffno) {
            // The space stands for notes on the other staff.
            GRPSYL *m_p = above_member(gs_p);
            if (m_p->grpcont == REST && !with_rests) {
                gs_p = m_p;
                continue;
            }
            return m_p;
        }

        // A space of the other staff stands for notes on the first group's
        // staff: find the group of that staff in the same chord.
        GRPSYL *found_p = nullptr;
        // Goes along the voice of first_p and down each chord until gs_p itself turns up; the
        // group of that voice is then the one wanted. A chord is left as soon as a higher staff
        // number shows that gs_p cannot be further down.
        for (GRPSYL *f_p = first_p; f_p != nullptr && found_p == nullptr; f_p = f_p->next) {
            for (GRPSYL *c_p = f_p; c_p != nullptr; c_p = c_p->gs_p) {
                if (c_p == gs_p) {
                    found_p = f_p;
                    break;
                }
                if (c_p->staffno > gs_p->staffno) {
                    break;
                }
            }
        }
        if (found_p == nullptr) {
            pfatal("failed to find group when jumping back to above staff");
        }
        if (found_p->grpcont == REST && !with_rests) {
            gs_p = found_p;
            continue;
        }
        return found_p;
    }
}

// Side on which a partial beam is drawn: 1 to the right, -1 to the left. The first and last groups
// have a neighbour on one side only. For the others the tests run from strongest to weakest: beam
// breaks, beam counts, position in the measure, dots.
int pbeamside(GRPSYL *gs_p, GRPSYL *first_p)
{
    switch (gs_p->beamloc) {
    case STARTITEM:
        return 1;
    case ENDITEM:
        return -1;
    case INITEM:
        break;
    default:
        pfatal("invalid beamloc passed to pbeamside");
    }
    GRPSYL *prev_p = prevbmgrp(gs_p, first_p);
    GRPSYL *next_p = nextbmgrp(gs_p, first_p, gs_p->next);
    int prevbeams = numbeams(prev_p->basictime);
    int nextbeams = next_p != nullptr ? numbeams(next_p->basictime) : 0;
    // A break on this group sends the partial beam left, away from the break; one on the previous
    // group sends it right.
    if (gs_p->breakbeam) {
        return -1;
    }
    if (prev_p->breakbeam) {
        return 1;
    }
    // It points to the neighbour with more beams: between a sixteenth on the left and an eighth on
    // the right, 2 against 1 gives left.
    if (prevbeams > nextbeams) {
        return -1;
    }
    if (nextbeams > prevbeams) {
        return 1;
    }
    int side = 0;
    if (chkgroupings(&side, gs_p) == YES) {
        return side;
    }
    // Last resort when nothing else decides: right if the next group has more dots than the
    // previous one, otherwise left.
    int nextdots = next_p != nullptr ? next_p->dots : 0;
    return nextdots > prev_p->dots ? 1 : -1;
}

// Finds the largest time unit that has a boundary at the start or end of the group. A boundary at
// the start gives right, at the end left, and the start is tested first. side_p is written only
// when the result is YES.
int chkgroupings(int *side_p, const GRPSYL *gs_p)
{
    if (gs_p->grpvalue == ZERO || gs_p->fulltime.n <= 0) {
        return NO;
    }
    RATIONAL begin = Zero;
    // The voice's list begins with the measure, so adding up the earlier groups gives the group's
    // start time.
    for (const GRPSYL *g_p = gs_p->prev; g_p != nullptr; g_p = g_p->prev) {
        begin = radd(begin, g_p->fulltime);
    }
    RATIONAL end = radd(begin, gs_p->fulltime);

    if (gs_p->tuploc == INITEM) {
        // The span of this tuplet alone: a tuplet right before or after it
        // is not part of its length.
        RATIONAL before = Zero;
        // Adds the time from the tuplet's first group up to this one. Grace groups do not end the
        // search.
        for (const GRPSYL *g_p = gs_p->prev; g_p != nullptr; g_p = g_p->prev) {
            if (g_p->grpvalue != ZERO && g_p->tuploc == NOITEM) {
                break;
            }
            before = radd(before, g_p->fulltime);
            if (g_p->grpvalue != ZERO && g_p->tuploc == STARTITEM) {
                break;
            }
        }
        RATIONAL tupstart = rsub(begin, before);
        RATIONAL tuplen = before;
        for (const GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
            if (g_p->grpvalue != ZERO && g_p->tuploc == NOITEM) {
                break;
            }
            tuplen = radd(tuplen, g_p->fulltime);
            if (g_p->grpvalue != ZERO && g_p->tuploc == ENDITEM) {
                break;
            }
        }
        // The units below count from the start of the measure, so they fit the tuplet only if it
        // starts at a multiple of its own length: 1/2 works for a length of 1/4, 1/8 does not.
        if (gs_p->tupcont <= 0 || tuplen.n <= 0 || !is_whole(rdiv(tupstart, tuplen))) {
            return NO;
        }
        // Starts with one counted part of the tuplet and halves it. In a triplet lasting 1/4 from
        // the start of the measure, the unit is 1/12; a group of 1/24 that begins at 1/12 is on a
        // boundary and points right.
        RATIONAL unit = rdiv(tuplen, ratio(gs_p->tupcont, 1));
        while (GT(unit, gs_p->fulltime)) {
            if (is_whole(rdiv(begin, unit))) {
                *side_p = 1;
                return YES;
            }
            if (is_whole(rdiv(end, unit))) {
                *side_p = -1;
                return YES;
            }
            unit = rdiv(unit, Two);
        }
        return NO;
    }

    int num = Score.timenum;
    int den = Score.timeden;
    RATIONAL unit = Score.time;
    if (num < 1 || den < 1 || unit.n <= 0) {
        return NO;
    }
    const short *f_p = factor(num);
    // Copied because the loop uses the counts up as it divides.
    std::vector<short> counts(f_p, f_p + num + 1);
    int n = num;
    for (;;) {
        int divisor = 0;
        if (n > 1) {
            // Splits the measure by its factors of 5 or more, largest first, then by 2, then by 3,
            // and after that by halves. In 6/8 the units are 3/8, 1/8, 1/16 and so on; a sixteenth
            // that starts at 5/16 ends at 3/8, a boundary of the first unit, and so points left.
            for (int p = num; p >= 5; p--) {
                if (counts[p] != 0) {
                    divisor = p;
                    counts[p]--;
                    break;
                }
            }
            if (divisor == 0 && n % 2 == 0) {
                divisor = 2;
            } else if (divisor == 0 && n % 3 == 0) {
                divisor = 3;
            }
        }
        if (divisor != 0 && n % divisor == 0) {
            n /= divisor;
            unit = ratio(n, den);
        } else {
            unit = rdiv(unit, Two);
        }
        // Gives up when the unit is no longer than the group, which also guarantees that the
        // halving ends.
        if (!GT(unit, gs_p->fulltime)) {
            return NO;
        }
        if (is_whole(rdiv(begin, unit))) {
            *side_p = 1;
            return YES;
        }
        if (is_whole(rdiv(end, unit))) {
            *side_p = -1;
            return YES;
        }
    }
}

// Distance of one beam level from the end of the stem. The mesh is built once per beam and kept
// while first_p stays the same, so it must not be relied on after the groups of that beam change.
double end_bm_offset(GRPSYL *first_p, GRPSYL *end_p, int basictime)
{
    if (first_p != cached_gs_p) {
        free_mesh(csbi_list_p);
        csbi_list_p = nullptr;
        cached_gs_p = nullptr;
        csbi_list_p = mkcsbmesh(first_p, end_p);
        cached_gs_p = first_p;
    }
    CSBINFO *col_p = csbi_list_p;
    // The columns hold the beam's own groups, so end_p has to be one of them.
    while (col_p != nullptr && col_p->gs_p != end_p) {
        col_p = col_p->next;
    }
    if (col_p == nullptr) {
        pfatal("couldn't find beam end group in end_bm_offset()");
    }
    // Counts levels from the column's far end: the bottom for a stem going down, the top for one
    // going up. With 16 and 32 stacked under 8, level 16 counts as 2 either way, while level 8 is
    // 3 for a stem down and 1 for a stem up.
    int count = 1;
    CSBINFO *e_p = col_p;
    if (end_p->stemdir == DOWN) {
        while (e_p->down != nullptr) {
            e_p = e_p->down;
        }
        for (; e_p != nullptr && e_p->basictime != basictime; e_p = e_p->up) {
            count++;
        }
    } else {
        while (e_p->up != nullptr) {
            e_p = e_p->up;
        }
        for (; e_p != nullptr && e_p->basictime != basictime; e_p = e_p->down) {
            count++;
        }
    }
    if (e_p == nullptr) {
        pfatal("failed to find cross staff beam info go up");
    }
    return beam_offset(count, end_p->grpsize == SMALL, end_p->stemdir);
}
