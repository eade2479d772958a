// Space tests over voice lists and the time spans of stuff items.  Times are
// whole-note offsets from the start of a measure; grace groups take no time
// and are skipped.
#include "core/spacetest.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/stuff.h"

namespace {

// Answers whether stretches of a voice are empty, and finds the groups and measures that a stuff
// item covers. Counts are turned into fractions of a whole note by count2time, matched to groups
// by span_at or closestgroup, and tested by space_test. For an item that may cross bars,
// chkallspace first calls getendstuff to find the ending staff, then works out the two times and
// hands them to allspace, which tests measure by measure. getendstuff may rewrite the item's end
// count, so that count must be read after the call.
constexpr int ANY_PVNO = -1;

// The common space test: kind 0 spaces of any sort are space, 1 an
// uncompressible space counts as something; pvno other than ANY_PVNO counts
// only groups of that pvno.
int space_test(const GRPSYL *gs_p, RATIONAL start, RATIONAL end, int kind, int pvno)
{
    // The running time starts at 0, so the list must begin at the start of its measure. An empty
    // list, or time past its last group, counts as space.
    RATIONAL t = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p->grpvalue == ZERO) {
            continue;
        }
        RATIONAL gstart = t;
        t = radd(t, gs_p->fulltime);
        if (GE(gstart, end)) {
            break;
        }
        // A group that ends exactly at start is outside the span, as is one that starts at end. In
        // a bar of quarters, 1/4 to 1/2 tests only the second group.
        if (!GT(t, start)) {
            continue;
        }
        if (pvno != ANY_PVNO && gs_p->pvno != pvno) {
            continue;
        }
        if (gs_p->grpcont != SPACE || (kind == 1 && gs_p->uncompressible)) {
            return NO;
        }
    }
    return YES;
}

// A count as a time: ((count - 1) * scale + bias, truncated) / (den * scale).
RATIONAL count2time(double count, int den, int scale, double bias)
{
    RATIONAL r;
    // The bias sets which side of the exact time the result falls on. Count 2 over 4 at scale 512
    // gives 513/2048 with bias 1.5 and 511/2048 with -0.5, either side of 1/4.
    r.n = (int32_t)((count - 1.0) * scale + bias);
    r.d = den * scale;
    rred(&r);
    return r;
}

// Start and end of a non-grace group of a voice.
struct SPAN {
    RATIONAL start;
    RATIONAL end;
};

// The non-grace group in which `target` falls; past the end, the last
// group's start and the end of the voice.
SPAN span_at(RATIONAL target, const GRPSYL *gs_p)
{
    RATIONAL t = Zero, last_start = Zero;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        if (gs_p->grpvalue == ZERO) {
            continue;
        }
        RATIONAL gend = radd(t, gs_p->fulltime);
        if (GE(target, t) && LT(target, gend)) {
            return {t, gend};
        }
        last_start = t;
        t = gend;
    }
    return {last_start, t};
}

// Start of the non-grace group in which a hair after the count falls.
RATIONAL lefttime(double count, const GRPSYL *gs_p, int den)
{
    if (count <= 1.0 || gs_p == nullptr) {
        return Zero;
    }
    // The nudge forward makes a count on a boundary pick the group that starts there; righttime
    // nudges back to pick the group that ends there.
    return span_at(count2time(count, den, 512, 1.5), gs_p).start;
}

// End of the non-grace group in which a hair before the count falls.
RATIONAL righttime(double count, const GRPSYL *gs_p, int den)
{
    if (count <= 1.0 || gs_p == nullptr) {
        return Zero;
    }
    return span_at(count2time(count, den, 512, -0.5), gs_p).end;
}

int is_multirest_staff(const MAINLL *mll_p)
{
    const GRPSYL *gs_p = mll_p->u.staff_p->groups_p[0];
    return gs_p != nullptr && gs_p->basictime < -1;
}

} // namespace

int hasspace(const GRPSYL *gs_p, RATIONAL start, RATIONAL end)
{
    return space_test(gs_p, start, end, 0, ANY_PVNO);
}

int has_collapseable_space(const GRPSYL *gs_p, RATIONAL start, RATIONAL end)
{
    return space_test(gs_p, start, end, 1, ANY_PVNO);
}

int has_space_pvno(const GRPSYL *gs_p, const GRPSYL *other_p, RATIONAL start, RATIONAL end)
{
    if (space_test(gs_p, start, end, 0, ANY_PVNO) == NO) {
        return NO;
    }
    // The second list is tested only for groups sharing the pvno of the first list's first group.
    // With no first list, every group in it counts.
    int pvno = gs_p != nullptr ? gs_p->pvno : ANY_PVNO;
    return space_test(other_p, start, end, 0, pvno);
}

int has_til(const STUFF *stuff_p)
{
    return stuff_p->end.bars != 0 || stuff_p->end.count != 0 || stuff_p->end.steps != 0 ||
                   stuff_p->end.gracebackup != 0
               ? YES
               : NO;
}

// Walks to the first group starting at or after the target and compares it with the one before. On
// a tie the earlier wins: count 1.5 in quarters over 4 gives the first group. Past the last start,
// the last non-grace group is returned.
GRPSYL *closestgroup(double count, GRPSYL *gs_p, int timeden)
{
    while (gs_p != nullptr && gs_p->grpvalue == ZERO) {
        gs_p = gs_p->next;
    }
    if (gs_p == nullptr || count <= 1.0) {
        return gs_p;
    }
    RATIONAL target = count2time(count, timeden, 1024, 0.5);
    GRPSYL *prev_p = nullptr;
    RATIONAL prev_start = Zero, t = Zero;
    for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
        if (g_p->grpvalue == ZERO) {
            continue;
        }
        if (GE(t, target)) {
            if (prev_p == nullptr) {
                return g_p;
            }
            // The later group only when strictly nearer.
            return LT(rsub(t, target), rsub(target, prev_start)) ? g_p : prev_p;
        }
        prev_p = g_p;
        prev_start = t;
        t = radd(t, g_p->fulltime);
    }
    return prev_p;
}

// Returns null when the first staff, a staff passed on the way or the ending staff holds a
// multirest. Otherwise *timeden_p gets the denominator in force where the item ends.
MAINLL *getendstuff(MAINLL *mll_p, STUFF *stuff_p, int *timeden_p)
{
    if (is_multirest_staff(mll_p)) {
        return nullptr;
    }
    int den = Score.timeden;
    int num = Score.timenum;
    *timeden_p = den;
    if (stuff_p->end.bars == 0) {
        return mll_p;
    }
    // The latest staff with this number is remembered as a fallback in case the music stops before
    // the wanted bar.
    int staffno = mll_p->u.staff_p->staffno;
    MAINLL *candidate_p = mll_p;
    int bars = 0;
    MAINLL *m_p = mll_p->next;
    for (; m_p != nullptr && bars < stuff_p->end.bars; m_p = m_p->next) {
        if (m_p->str == S_BAR) {
            // The loop steps on after counting, so m_p ends up on the line following the last bar
            // crossed.
            bars++;
        } else if (m_p->str == S_SSV && m_p->u.ssv_p->used[TIME] == 1) {
            num = m_p->u.ssv_p->timenum;
            den = m_p->u.ssv_p->timeden;
        } else if (m_p->str == S_STAFF) {
            if (is_multirest_staff(m_p)) {
                return nullptr;
            }
            if (m_p->u.staff_p->staffno == staffno) {
                candidate_p = m_p;
            }
        }
    }
    if (bars < stuff_p->end.bars) {
        // The piece ends first: the item is cut at its end.
        stuff_p->end.count = (float)(num + 1);
        *timeden_p = den;
        return candidate_p;
    }
    for (; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_SSV && m_p->u.ssv_p->used[TIME] == 1) {
            num = m_p->u.ssv_p->timenum;
            den = m_p->u.ssv_p->timeden;
        } else if (m_p->str == S_BAR) {
            pfatal("stuff crosses FEED where number of staffs changes");
        } else if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno) {
            *timeden_p = den;
            return is_multirest_staff(m_p) ? nullptr : m_p;
        }
    }
    stuff_p->end.count = (float)(num + 1);
    *timeden_p = den;
    return candidate_p;
}

int chkallspace(MAINLL *mll_p, STUFF *stuff_p, int v)
{
    int den = 0;
    MAINLL *end_mll_p = getendstuff(mll_p, stuff_p, &den);
    if (end_mll_p == nullptr) {
        return NO;
    }
    const STAFF *staff_p = mll_p->u.staff_p;
    const STAFF *endstaff_p = end_mll_p->u.staff_p;
    int sden = Score.timeden;
    RATIONAL start = Zero;
    bool have = false;
    // Takes the earlier start of the first two voices, and below the later end, so the span covers
    // the groups of both.
    for (int vv = 0; vv < 2; vv++) {
        if (staff_p->groups_p[vv] == nullptr) {
            continue;
        }
        RATIONAL t = lefttime(stuff_p->start.count, staff_p->groups_p[vv], sden);
        if (!have || LT(t, start)) {
            start = t;
        }
        have = true;
    }
    RATIONAL end = righttime(stuff_p->end.count, endstaff_p->groups_p[0], den);
    RATIONAL end2 = righttime(stuff_p->end.count, endstaff_p->groups_p[1], den);
    if (GT(end2, end)) {
        end = end2;
    }
    // A span of no length on a group boundary would test no group at all, so it is widened to
    // reach into the group starting there.
    if (end_mll_p == mll_p && EQ(start, end)) {
        end = radd(end, RATIONAL{1, 1024});
    }
    return allspace(v, mll_p, start, end_mll_p, end);
}

// Tests the first measure from start to its end, the measures between in full, and the last one up
// to end. A voice number out of range counts as space. last_p must be first_p or come after it in
// the list.
int allspace(int v, MAINLL *first_p, RATIONAL start, MAINLL *last_p, RATIONAL end)
{
    if (v < 0 || v >= MAXVOICES) {
        return YES;
    }
    if (first_p == last_p) {
        return hasspace(first_p->u.staff_p->groups_p[v], start, end);
    }
    if (!hasspace(first_p->u.staff_p->groups_p[v], start, Maxtime)) {
        return NO;
    }
    int staffno = first_p->u.staff_p->staffno;
    for (MAINLL *m_p = first_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p == last_p) {
            return hasspace(m_p->u.staff_p->groups_p[v], Zero, end);
        }
        if (m_p->str == S_STAFF && m_p->u.staff_p->staffno == staffno &&
            !hasspace(m_p->u.staff_p->groups_p[v], Zero, Maxtime)) {
            return NO;
        }
    }
    pfatal("bug found in allspace");
}

// Adds up the groups before gs_p. If gs_p is null or not in the list, the result is the length of
// the whole list.
RATIONAL start_offset(const GRPSYL *list_p, const GRPSYL *gs_p)
{
    RATIONAL t = Zero;
    for (const GRPSYL *g_p = list_p; g_p != nullptr && g_p != gs_p; g_p = g_p->next) {
        t = radd(t, g_p->fulltime);
    }
    return t;
}
