// Page y of a staff and everything hung on it, the measure counter's step
// at a bar, and the refusal of a page y that is not a number.
#include <gtest/gtest.h>

#include <cmath>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/stuff.h"
#include "vlayout/absvert.h"
#include "vlayout/posscores.h"

namespace {

// Appends a new structure to a list by linking both directions, since the code under test may walk
// either way. A null prev_p starts a new list.
MAINLL *node(int str, MAINLL *prev_p)
{
    MAINLL *m_p = newMAINLLstruct(str, 7);
    m_p->inputfile = "x.qev";
    m_p->prev = prev_p;
    if (prev_p != nullptr) {
        prev_p->next = m_p;
    }
    return m_p;
}

// Fills only the relative vertical entries. The absolute ones keep their old value, so a correct
// result in them must come from the call under test.
void rel(float *c, float n, float y, float s)
{
    c[RN] = n;
    c[RY] = y;
    c[RS] = s;
}

}  // namespace

TEST(Absstaff, EverythingOnTheStaffMovesByTheStaffsPageY)
{
    MAINLL *feed_p = node(S_FEED, nullptr);
    // The feed's page y is the base of the whole sum: 5 plus the staff's relative -1 puts the
    // staff at 4, and everything on the staff is then measured from 4.
    feed_p->u.feed_p->c[AY] = 5.0f;
    MAINLL *staff_p = node(S_STAFF, feed_p);
    STAFF *s_p = staff_p->u.staff_p;
    s_p->staffno = 2;
    s_p->visible = 1;
    // The offsets here and below are sums of powers of two, so adding them in float loses nothing.
    rel(s_p->c, -0.5f, -1.0f, -1.5f);

    GRPSYL notes{};
    notes.grpcont = NOTES;
    rel(notes.c, 0.25f, 0.0f, -0.125f);
    float notec[NUMCTYPE] = {};
    rel(notec, 0.0625f, 0.03125f, 0.0f);
    NOTE note{};
    // A note reaches its coordinates through a pointer, so notec is a separate array that has to
    // outlive the call. The same holds for restc below.
    note.c = notec;
    notes.notelist = &note;
    notes.nnotes = 1;
    GRPSYL rest{};
    rest.grpcont = REST;
    rel(rest.c, 0.5f, 0.25f, 0.0f);
    float restc[NUMCTYPE] = {};
    rel(restc, 0.375f, 0.25f, 0.125f);
    rest.restc = restc;
    // The rest follows the notes in the same voice, so the walk has to go past the first group.
    notes.next = &rest;
    s_p->groups_p[0] = &notes;

    GRPSYL syl{};
    syl.grpsyl = SYLLABLE;
    rel(syl.c, -0.75f, -0.875f, -1.0f);
    GRPSYL *syls[1] = {&syl};
    // Syllable lists and their places are parallel arrays of nsyllists entries.
    short places[1] = {PL_BELOW};
    s_p->nsyllists = 1;
    s_p->syls_p = syls;
    s_p->sylplace = places;

    // p2 is declared first because p1's initializer needs its address; the link back is added
    // afterwards.
    CRVLIST p2{1.0f, 0.5f, nullptr, nullptr};
    CRVLIST p1{0.5f, 0.25f, &p2, nullptr};
    p2.prev = &p1;
    STUFF tie{};
    tie.stuff_type = ST_TIESLUR;
    rel(tie.c, 0.5f, 0.25f, 0.125f);
    tie.crvlist_p = &p1;
    s_p->stuff_p = &tie;

    absstaff(feed_p, staff_p);

    // The staff: 5 plus its offset; the rest: the staff's 4 plus their own.
    const struct {
        const float *c;
        float n, y, s;
    } cases[] = {
        {s_p->c, 4.5f, 4.0f, 3.5f},      {notes.c, 4.25f, 4.0f, 3.875f},
        {notec, 4.0625f, 4.03125f, 4.0f}, {rest.c, 4.5f, 4.25f, 4.0f},
        {restc, 4.375f, 4.25f, 4.125f},  {syl.c, 3.25f, 3.125f, 3.0f},
        {tie.c, 4.5f, 4.25f, 4.125f},
    };
    for (const auto &c : cases) {
        EXPECT_FLOAT_EQ(c.c[AN], c.n);
        EXPECT_FLOAT_EQ(c.c[AY], c.y);
        EXPECT_FLOAT_EQ(c.c[AS], c.s);
    }
    // Curve points move by the staff's y, not by the curve's own: 0.25 + 4 = 4.25, where adding
    // the curve's 4.25 would give 4.5. Their x stays as it was.
    EXPECT_FLOAT_EQ(p1.y, 4.25f);
    EXPECT_FLOAT_EQ(p2.y, 4.5f);
    EXPECT_FLOAT_EQ(p1.x, 0.5f);
}

TEST(AbsstaffDeathTest, APageYThatIsNoNumberIsAnInternalError)
{
    MAINLL *feed_p = node(S_FEED, nullptr);
    // The bad value enters through the feed, and the staff is the first to inherit it, so the
    // message names the staff.
    feed_p->u.feed_p->c[AY] = NAN;
    MAINLL *staff_p = node(S_STAFF, feed_p);
    staff_p->u.staff_p->staffno = 1;
    staff_p->u.staff_p->visible = 1;
    EXPECT_DEATH(absstaff(feed_p, staff_p), "page y of staff is not a finite number");

    // The death ran in a child process, so these lists are unchanged here and can be used again
    // once the base is finite.
    feed_p->u.feed_p->c[AY] = 2.0f;
    GRPSYL gs{};
    gs.inputfile = "x.qev";
    gs.inputlineno = 3;
    gs.c[RN] = INFINITY;
    // The group hangs on the second voice, so the check has to reach beyond voice 0. Adding 2 to
    // infinity leaves infinity.
    staff_p->u.staff_p->groups_p[1] = &gs;
    EXPECT_DEATH(absstaff(feed_p, staff_p), "page y of group is not a finite number");
}

TEST(Measnumdelta, MultirestsCountTheirMeasuresInvisibleAndRestartBarsNone)
{
    const struct {
        short basictime;
        short bartype;
        int delta;
    } cases[] = {
        {4, SINGLEBAR, 1}, {1, DOUBLEBAR, 1}, {4, INVISBAR, 0}, {4, RESTART, 0},
        {-1, SINGLEBAR, 1}, {-4, SINGLEBAR, 4}, {-4, INVISBAR, 4},
    };
    for (const auto &c : cases) {
        MAINLL *staff_p = node(S_STAFF, nullptr);
        GRPSYL gs{};
        gs.basictime = c.basictime;
        staff_p->u.staff_p->groups_p[0] = &gs;
        // This structure stands between staff and bar, so the search back from the bar has to step
        // over what is not a staff.
        MAINLL *other_p = node(S_CHHEAD, staff_p);
        MAINLL *bar_p = node(S_BAR, other_p);
        bar_p->u.bar_p->bartype = c.bartype;
        EXPECT_EQ(measnumdelta(bar_p), c.delta) << c.basictime << " " << c.bartype;
    }
}

TEST(MeasnumdeltaDeathTest, ABarWithoutStaffsIsAnInternalError)
{
    MAINLL *feed_p = node(S_FEED, nullptr);
    MAINLL *bar_p = node(S_BAR, feed_p);
    // Only a feed precedes the bar, so the search runs out of list without finding a staff to
    // read.
    EXPECT_DEATH(measnumdelta(bar_p), "no staffs in measure");
}
