// Lines covered by rectangles, and the stem end a beam line starts from.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/rectab.h"
#include "core/staffscale.h"
#include "vlayout/relvert.h"

namespace {

struct Rect {
    double n, s, w, e;
};

// Steps of 1/8 inch and a pad of 1/16 inch keep every value exact in
// binary, so the expectations need no tolerance beyond float storage.
class RelvertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_step = Stepsize;
        saved_pad = Stdpad;
        Stepsize = 0.125f;
        Stdpad = 0.0625f;
        init_rectab();
    }
    void TearDown() override
    {
        free_rectab();
        Stepsize = saved_step;
        Stdpad = saved_pad;
    }
    std::vector<Rect> table() const
    {
        std::vector<Rect> out;
        for (int i = 0; i < Reclim; i++) {
            out.push_back({Rectab[i].n, Rectab[i].s, Rectab[i].w, Rectab[i].e});
        }
        return out;
    }
    float saved_step = 0;
    float saved_pad = 0;
};

TEST_F(RelvertTest, LineRectanglesFollowTheLineToTheMiddleLine)
{
    // Worked by hand: m = (y1 - y2) / (x1 - x2), b = y1 - m x1, one piece
    // per 1/8 inch of rise (dx = 0.125 / |m|); bounding from above (side 1)
    // a piece reaches up to the line's higher end over it, from below down
    // to its lower end.
    struct Case {
        const char *what;
        double x1, y1, x2, y2;
        int side;
        double half;
        std::vector<Rect> want;
    } cases[] = {
        {"both ends inside the staff", 1, 0.1, 2, -0.1, 1, 0.25, {}},
        {"just inside at both ends", 1, 0.25, 2, -0.2, 2, 0.25001, {}},
        {"level above", 1, 0.5, 3, 0.5, 1, 0.25, {{0.5, 0, 1, 3}}},
        {"level below", 1, -0.5, 3, -0.5, 2, 0.25, {{0, -0.5, 1, 3}}},
        // m = 0.5, b = 0, dx = 0.25: n = m xe at each piece's east end.
        {"rising above", 1, 0.5, 2, 1.0, 1, 0.25,
         {{0.625, 0, 1, 1.25}, {0.75, 0, 1.25, 1.5}, {0.875, 0, 1.5, 1.75}, {1.0, 0, 1.75, 2}}},
        // m = -0.5, b = 1.5: n = m x + b at each piece's west end.
        {"falling above", 1, 1.0, 2, 0.5, 1, 0.25,
         {{1.0, 0, 1, 1.25}, {0.875, 0, 1.25, 1.5}, {0.75, 0, 1.5, 1.75}, {0.625, 0, 1.75, 2}}},
        // m = -0.5, b = 0: s = m xe.
        {"falling below", 1, -0.5, 2, -1.0, 2, 0.25,
         {{0, -0.625, 1, 1.25}, {0, -0.75, 1.25, 1.5}, {0, -0.875, 1.5, 1.75}, {0, -1.0, 1.75, 2}}},
        // m = 0.5, b = -1.5: s = m x + b.
        {"rising below", 1, -1.0, 2, -0.5, 2, 0.25,
         {{0, -1.0, 1, 1.25}, {0, -0.875, 1.25, 1.5}, {0, -0.75, 1.5, 1.75}, {0, -0.625, 1.75, 2}}},
        // One end inside: the whole line is covered.  m = 0.5, b = 0.
        {"leaving the staff", 0, 0, 1, 0.5, 1, 0.25,
         {{0.125, 0, 0, 0.25}, {0.25, 0, 0.25, 0.5}, {0.375, 0, 0.5, 0.75}, {0.5, 0, 0.75, 1}}},
        // m = 1, dx = 0.125: 2.5 pieces, the last one short.
        {"short last piece", 0, 0.5, 0.3125, 0.8125, 1, 0.25,
         {{0.625, 0, 0, 0.125}, {0.75, 0, 0.125, 0.25}, {0.8125, 0, 0.25, 0.3125}}},
        // No slope between equal x: one rectangle to the outer end.
        {"vertical above", 2, 0.5, 2, 1.0, 1, 0.25, {{1.0, 0, 2, 2}}},
        {"vertical below", 2, -0.5, 2, -1.0, 2, 0.25, {{0, -1.0, 2, 2}}},
        // Ends in the wrong order cover nothing, as a walk from x1 to x2.
        {"backwards", 2, 0.5, 1, 1.0, 1, 0.25, {}},
    };
    for (const Case &c : cases) {
        Reclim = 0;
        linerects(c.x1, c.y1, c.x2, c.y2, c.side, c.half);
        std::vector<Rect> got = table();
        ASSERT_EQ(got.size(), c.want.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_FLOAT_EQ(got[i].n, c.want[i].n) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(got[i].s, c.want[i].s) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(got[i].w, c.want[i].w) << c.what << " #" << i;
            EXPECT_FLOAT_EQ(got[i].e, c.want[i].e) << c.what << " #" << i;
        }
    }
}

TEST_F(RelvertTest, SteepOrImpreciseLinesStopAtABoundedCount)
{
    struct Case {
        const char *what;
        double x1, y1, x2, y2;
    } cases[] = {
        // Rises 8000 steps over 1/10000 inch.
        {"steep", 1.0, 0.5, 1.0001, 1000.5},
        // A step of 1.25e-10 inch is below the precision of x = 1e6.
        {"step below precision", 1e6, 0.5, 1e6 + 1, 1e9},
        // A step of 0: no step size set for the staff.
        {"no step size", 1.0, 0.5, 2.0, 1.0},
    };
    for (const Case &c : cases) {
        Reclim = 0;
        if (std::string(c.what) == "no step size") {
            Stepsize = 0.0f;
        }
        linerects(c.x1, c.y1, c.x2, c.y2, 1, 0.25);
        Stepsize = 0.125f;
        ASSERT_GT(Reclim, 0) << c.what;
        ASSERT_LE(Reclim, 1000) << c.what;
        std::vector<Rect> got = table();
        EXPECT_FLOAT_EQ(got.front().w, static_cast<float>(c.x1)) << c.what;
        EXPECT_FLOAT_EQ(got.back().e, static_cast<float>(c.x2)) << c.what;
        EXPECT_FLOAT_EQ(got.back().n, static_cast<float>(c.y2)) << c.what;
        for (const Rect &r : got) {
            EXPECT_TRUE(std::isfinite(r.n) && std::isfinite(r.w) && std::isfinite(r.e)) << c.what;
            EXPECT_LE(r.w, r.e) << c.what;
        }
    }
}

TEST_F(RelvertTest, NonFiniteLineIsAnInternalError)
{
    double nan = std::numeric_limits<double>::quiet_NaN();
    double inf = std::numeric_limits<double>::infinity();
    EXPECT_DEATH(linerects(1, nan, 2, 1, 1, 0.25), "not a finite number");
    EXPECT_DEATH(linerects(1, 0.5, inf, 1, 1, 0.25), "not a finite number");
}

TEST_F(RelvertTest, StemEndByStemSideWithListAndBeam)
{
    // Notes top down at y 0.25 and -0.125; group north 0.75, south -0.5;
    // stem 0.5 long.  A beamed group's end moves out by 1.5 x 0.0625.
    struct Case {
        const char *what;
        int stemdir;
        int nwith;
        int normwith;
        int beamloc;
        double want;
    } cases[] = {
        {"up, no with list", UP, 0, NO, NOITEM, 0.75},
        {"down, no with list", DOWN, 0, NO, NOITEM, -0.5},
        {"up, with list on the head side", UP, 1, YES, NOITEM, 0.75},
        {"up, with list on the stem side", UP, 1, NO, NOITEM, -0.125 + 0.5},
        {"down, with list on the stem side", DOWN, 1, NO, NOITEM, 0.25 - 0.5},
        {"up, beam start", UP, 0, NO, STARTITEM, 0.75 + 0.09375},
        {"down, inside a beam", DOWN, 0, NO, INITEM, -0.5 - 0.09375},
        {"up, stem side with list, beam end", UP, 1, NO, ENDITEM, 0.375 + 0.09375},
    };
    float top[NUMCTYPE] = {};
    float bottom[NUMCTYPE] = {};
    top[RY] = 0.25f;
    bottom[RY] = -0.125f;
    NOTE notes[2];
    notes[0].c = top;
    notes[1].c = bottom;
    char *withs[1] = {nullptr};
    for (const Case &c : cases) {
        GRPSYL g;
        g.grpcont = NOTES;
        g.c[RN] = 0.75f;
        g.c[RS] = -0.5f;
        g.stemlen = 0.5f;
        g.notelist = notes;
        g.nnotes = 2;
        g.stemdir = static_cast<short>(c.stemdir);
        g.nwith = static_cast<short>(c.nwith);
        g.withlist = c.nwith > 0 ? withs : nullptr;
        g.normwith = static_cast<short>(c.normwith);
        g.beamloc = static_cast<short>(c.beamloc);
        EXPECT_FLOAT_EQ(getstemendvert(&g), static_cast<float>(c.want)) << c.what;
    }
}

}  // namespace
