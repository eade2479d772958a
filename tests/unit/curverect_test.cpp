// Rectangles of curve pieces and tuplets on the rectangle table.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/rectab.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "vlayout/curverect.h"

namespace {

class CurveRect : public ::testing::Test {
protected:
    void SetUp() override
    {
        initstructs();
        set_staffscale(0);
        init_rectab();
    }
    void TearDown() override { free_rectab(); }
};

constexpr double PAD2 = 2.0 / 72.0;

} // namespace

// A piece inside the staff adds nothing; a level piece above it one
// rectangle from the middle line to 2 pads over the curve.
TEST_F(CurveRect, LevelAndInside)
{
    curvepiecerect(1.0, 0.1, 2.0, -0.1, 0.1667);
    EXPECT_EQ(Reclim, 0);
    curvepiecerect(1.0, 0.3, 2.0, 0.3, 0.1667);
    ASSERT_EQ(Reclim, 1);
    EXPECT_NEAR(Rectab[0].n, 0.3 + PAD2, 1e-6);
    EXPECT_EQ(Rectab[0].s, 0.0f);
    EXPECT_NEAR(Rectab[0].w, 1.0, 1e-6);
    EXPECT_NEAR(Rectab[0].e, 2.0, 1e-6);
}

// A sloped piece: one rectangle per step of rise, each covering the line
// with 2 pads and reaching the middle line; a near-upright piece is bounded.
TEST_F(CurveRect, Sloped)
{
    // Rises 0.25 (6 steps) over 1 inch: 6 rectangles.
    curvepiecerect(1.0, 0.25, 2.0, 0.5, 0.1667);
    ASSERT_EQ(Reclim, 6);
    EXPECT_NEAR(Rectab[0].n, 0.25 + 0.25 / 6 + PAD2, 1e-5);
    EXPECT_NEAR(Rectab[0].s, 0.0, 1e-6);
    EXPECT_NEAR(Rectab[5].e, 2.0, 1e-6);
    Reclim = 0;
    curvepiecerect(1.0, 0.2, 1.000001, 500.0, 0.1667);
    EXPECT_LE(Reclim, 201);
    EXPECT_GT(Reclim, 0);
}

// The points of a curve are made in the upper pass only; the lower pass
// uses them again.
TEST_F(CurveRect, PointsMadeOnce)
{
    NOTE n0, n1;
    float c0[NUMCTYPE] = {}, c1[NUMCTYPE] = {};
    n0.c = c0;
    n1.c = c1;
    n0.letter = n1.letter = 'c';
    n0.octave = n1.octave = 4;
    GRPSYL g0, g1;
    for (GRPSYL *g : {&g0, &g1}) {
        g->grpcont = NOTES;
        g->staffno = 1;
        g->vno = 1;
        g->basictime = 4;
        g->fulltime = RATIONAL{1, 4};
        g->stemdir = UP;
        g->nnotes = 1;
    }
    g0.notelist = &n0;
    g1.notelist = &n1;
    g0.c[AX] = c0[AX] = 1.0f;
    g1.c[AX] = c1[AX] = 2.0f;
    g0.next = &g1;
    g1.prev = &g0;
    STAFF staff;
    staff.staffno = 1;
    staff.groups_p[0] = &g0;
    STUFF tie;
    tie.stuff_type = ST_TIESLUR;
    tie.beggrp_p = &g0;
    tie.endgrp_p = &g1;
    tie.begnote_p = &n0;
    tie.curveno = -1;
    staff.stuff_p = &tie;
    MAINLL feed, node;
    feed.str = S_FEED;
    node.str = S_STAFF;
    node.u.staff_p = &staff;
    feed.next = &node;
    node.prev = &feed;
    Score.staffs = 1;
    Staff[0].strinfo = nullptr;
    docurve(&feed, 1, PL_ABOVE, 0);
    CRVLIST *made_p = tie.crvlist_p;
    ASSERT_NE(made_p, nullptr);
    docurve(&feed, 1, PL_BELOW, 0);
    EXPECT_EQ(tie.crvlist_p, made_p);
    // Phrase marks only in the second call of a pass.
    docurve(&feed, 1, PL_ABOVE, 1);
    EXPECT_EQ(tie.crvlist_p, made_p);
    while (made_p != nullptr) {
        CRVLIST *next_p = made_p->next;
        delete made_p;
        made_p = next_p;
    }
}
