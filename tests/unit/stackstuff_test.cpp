// Stacking one rectangle and a group of rectangles on the table, and the
// ending runs that reach the end of the main list.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/rectab.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "vlayout/lyrmarks.h"
#include "vlayout/stackstuff.h"

namespace {

struct Rect {
    double n, s, w, e;
};

// Values in eighths and sixteenths of an inch stay exact in float.
class StackTest : public ::testing::Test {
protected:
    void SetUp() override { init_rectab(); }
    void TearDown() override { free_rectab(); }
    void load(const std::vector<Rect> &rects)
    {
        Reclim = 0;
        for (const Rect &r : rects) {
            add_stackrect(r.n, r.s, r.w, r.e);
        }
    }
    Rect at(int i) const
    {
        const RECTAB &r = Rectab[static_cast<size_t>(i)];
        return {r.n, r.s, r.w, r.e};
    }
};

TEST_F(StackTest, OneRectangleSettlesInTheFirstGapTallEnough)
{
    // Worked by hand from the table: the item starts at its distance and
    // jumps to the far edge of one obstacle at a time, nearest first.
    struct Case {
        const char *what;
        std::vector<Rect> table;
        double west, east, height, dist;
        int place;
        double south;
    } cases[] = {
        {"above, nothing in the way", {{0.25, 0, 0, 8}}, 1, 2, 0.125, 0.5, PL_ABOVE, 0.5},
        {"above, onto the staff", {{0.25, 0, 0, 8}}, 1, 2, 0.125, 0, PL_ABOVE, 0.25},
        // Gap 0.25..0.5 is too short for 0.375; 0.75 up is free.
        {"above, past a short gap",
         {{0.25, 0, 0, 8}, {0.75, 0.5, 1.5, 3}},
         1, 2, 0.375, 0, PL_ABOVE, 0.75},
        // Gap 0.25..0.625 holds 0.25.
        {"above, into a gap",
         {{0.25, 0, 0, 8}, {0.875, 0.625, 1.5, 3}},
         1, 2, 0.25, 0, PL_ABOVE, 0.25},
        // An obstacle wholly under the start is never rested on.
        {"above, behind the start", {{0.25, 0, 0, 8}, {0.375, 0.25, 1, 2}}, 1, 2, 0.125, 0.5,
         PL_ABOVE, 0.5},
        // Touching within 0.001 inch is no overlap, sideways or up.
        {"above, edges touch", {{0.5, 0, 2.0005, 3}}, 1, 2, 0.125, 0.25, PL_ABOVE, 0.25},
        {"below, under two", {{0, -0.25, 0, 8}, {-0.25, -0.5, 1.5, 3}}, 1, 2, 0.125, 0.25,
         PL_BELOW, -0.625},
        // Between staffs the distance is not used: up from the floor.
        {"between, on the floor", {{0, 0, 0, 8}}, 1, 2, 0.125, 5, PL_BETWEEN, 0},
        {"between, on an item", {{0, 0, 0, 8}, {0.25, 0, 1, 2}}, 1, 2, 0.125, 5, PL_BETWEEN,
         0.25},
    };
    for (const Case &c : cases) {
        load(c.table);
        double south = stackit(c.west, c.east, c.height, c.dist, c.place);
        EXPECT_DOUBLE_EQ(south, c.south) << c.what;
        ASSERT_EQ(Reclim, static_cast<int>(c.table.size()) + 1) << c.what;
        Rect added = at(Reclim - 1);
        EXPECT_DOUBLE_EQ(added.s, c.south) << c.what;
        EXPECT_DOUBLE_EQ(added.n, c.south + c.height) << c.what;
        EXPECT_DOUBLE_EQ(added.w, c.west) << c.what;
        EXPECT_DOUBLE_EQ(added.e, c.east) << c.what;
    }
}

TEST_F(StackTest, GroupMovesTogetherAndNeverInsideItsDistance)
{
    struct Case {
        const char *what;
        std::vector<Rect> table;   // old entries
        std::vector<Rect> group;   // n holds each height
        double dist;
        int place;
        std::vector<double> souths;
    } cases[] = {
        // The second member meets the obstacle: both go over it, bottoms level.
        {"above, one blocks all",
         {{0.25, 0, 0, 8}, {0.75, 0.375, 3, 4}},
         {{0.125, 0, 1, 2}, {0.25, 0, 3, 4}},
         0.5, PL_ABOVE, {0.75, 0.75}},
        // The old entry at 0.125..0.25 lies inside the distance; the group
        // must not drop onto it when the one at 0.5 blocks the start.
        {"above, nothing pulls it in",
         {{0.25, 0.125, 1, 2}, {0.625, 0.5, 3, 4}},
         {{0.125, 0, 1, 2}, {0.125, 0, 3, 4}},
         0.5, PL_ABOVE, {0.625, 0.625}},
        // Below, the tops stay level: the taller one hangs lower.
        {"below, tops level",
         {{0, -0.25, 0, 8}},
         {{0.125, 0, 1, 2}, {0.25, 0, 3, 4}},
         0.125, PL_BELOW, {-0.375, -0.5}},
        {"between, from the floor",
         {{0, 0, 0, 8}, {0.25, 0, 3, 4}},
         {{0.125, 0, 1, 2}, {0.125, 0, 3, 4}},
         7, PL_BETWEEN, {0.25, 0.25}},
    };
    for (const Case &c : cases) {
        load(c.table);
        for (const Rect &r : c.group) {
            add_stackrect(r.n, 0, r.w, r.e);
        }
        int count = static_cast<int>(c.group.size());
        multistackit(count, c.dist, c.place);
        ASSERT_EQ(Reclim, static_cast<int>(c.table.size()) + count) << c.what;
        for (int i = 0; i < count; i++) {
            Rect r = at(static_cast<int>(c.table.size()) + i);
            EXPECT_DOUBLE_EQ(r.s, c.souths[static_cast<size_t>(i)]) << c.what << " member " << i;
            EXPECT_DOUBLE_EQ(r.n - r.s, c.group[static_cast<size_t>(i)].n)
                << c.what << " member " << i;
        }
    }
}

TEST_F(StackTest, NoValueThatIsNotANumberIsStored)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    double inf = std::numeric_limits<double>::infinity();
    load({{0.25, 0, 0, 8}});
    EXPECT_DEATH(stackit(1, 2, nan, 0, PL_ABOVE), "not a finite number");
    EXPECT_DEATH(stackit(1, inf, 0.125, 0, PL_ABOVE), "not a finite number");
    EXPECT_DEATH(add_stackrect(nan, 0, 1, 2), "not a finite number");
    EXPECT_DEATH(multistackit(1, inf, PL_ABOVE), "not a finite number");
}

// Hairpin heights step at 0.5 and 2.0 inches of length; the distance of an
// item from the middle line follows its own dist or the parameter of its
// kind, in steps beyond the half staff (1/6 inch at scale 1).
TEST_F(StackTest, SizeAndDistanceOfAnItem)
{
    initstructs();
    short saved_vis = Staff_vis[1];
    Staff_vis[1] = 1;
    set_staffscale(1);
    struct Case {
        const char *what;
        int type, modifier;
        double west, east;
        int dist_usage;
        double dist;
        float height, dist_out;
    } cases[] = {
        {"short hairpin", ST_CRESC, MOD_DYN, 1, 1.49, SD_NONE, 0, 8.0f / 72.0f, 1.0f / 6},
        {"hairpin of 0.5", ST_DECRESC, MOD_DYN, 1, 1.5, SD_NONE, 0, 10.01f / 72.0f, 1.0f / 6},
        {"hairpin of 1.99", ST_CRESC, MOD_DYN, 1, 2.99, SD_NONE, 0, 10.01f / 72.0f, 1.0f / 6},
        {"hairpin of 2.0", ST_CRESC, MOD_DYN, 1, 3, SD_NONE, 0, 11.99f / 72.0f, 1.0f / 6},
        {"own dist", ST_CRESC, MOD_DYN, 1, 3, SD_DIST, 4, 11.99f / 72.0f,
         static_cast<float>(1.0 / 6 + 4.0 / 24)},
    };
    for (const Case &c : cases) {
        STUFF item;
        item.stuff_type = static_cast<short>(c.type);
        item.modifier = static_cast<short>(c.modifier);
        item.c[AW] = static_cast<float>(c.west);
        item.c[AE] = static_cast<float>(c.east);
        item.dist_usage = static_cast<short>(c.dist_usage);
        item.dist = static_cast<float>(c.dist);
        item.aligntag = -1;
        float height = 0, descent = 0, dist = 0;
        get_misc_info(1, &item, PL_ABOVE, 1L << MK_DYN, &height, &descent, &dist);
        EXPECT_FLOAT_EQ(height, c.height) << c.what;
        EXPECT_FLOAT_EQ(descent, c.height / 2) << c.what;
        EXPECT_FLOAT_EQ(dist, c.dist_out) << c.what;
        EXPECT_EQ(do_this_pass(&item, PL_ABOVE, 1L << MK_DYN), 1) << c.what;
        EXPECT_EQ(do_this_pass(&item, PL_ABOVE, 1L << MK_OTHERTEXT), 0) << c.what;
        EXPECT_EQ(do_this_pass(&item, PL_BELOW, 1L << MK_DYN), 0) << c.what;
    }
    Staff_vis[1] = saved_vis;
}

// A run of endings that the main list ends before any bar closes it goes
// on to the right margin, as one that reaches the end of its score does.
TEST_F(StackTest, EndingRunEndsWithTheMainList)
{
    initstructs();
    short saved_vis[4] = {Staff_vis[1], Voice_vis[1][1], Voice_vis[1][2], Voice_vis[1][3]};
    Staff_vis[1] = 1;
    for (int v = 1; v <= 3; v++) {
        Voice_vis[1][v] = 1;
    }
    MAINLL feed;
    FEED feedrec;
    feed.str = S_FEED;
    feed.u.feed_p = &feedrec;
    MAINLL clef;
    CLEFSIG clefrec;
    BAR pseudo;
    pseudo.c[AX] = 1.0f;
    clefrec.bar_p = &pseudo;
    clef.str = S_CLEFSIG;
    clef.u.clefsig_p = &clefrec;
    MAINLL barnode;
    BAR bar;
    bar.c[AX] = 2.0f;
    bar.endingloc = STARTITEM;
    barnode.str = S_BAR;
    barnode.u.bar_p = &bar;
    feed.next = &clef;
    clef.prev = &feed;
    clef.next = &barnode;
    barnode.prev = &clef;

    Reclim = 0;
    doendings(&feed, 1);
    double right = Score.pagewidth / Score.scale - Score.rightmargin / Score.scale;
    ASSERT_EQ(Reclim, 2);
    EXPECT_FLOAT_EQ(at(0).w, 2.0f);
    EXPECT_FLOAT_EQ(at(0).e, static_cast<float>(right));
    EXPECT_FLOAT_EQ(at(0).s, 0.0f);
    EXPECT_FLOAT_EQ(at(1).n, static_cast<float>(13.0 / 72.0));
    ASSERT_NE(bar.ending_p, nullptr);
    EXPECT_EQ(bar.ending_p->staffno, 1);
    EXPECT_FLOAT_EQ(bar.ending_p->ry, 0.0f);
    EXPECT_EQ(pseudo.ending_p, nullptr);
    delete bar.ending_p;
    Staff_vis[1] = saved_vis[0];
    for (int v = 1; v <= 3; v++) {
        Voice_vis[1][v] = saved_vis[v];
    }
}

}  // namespace
