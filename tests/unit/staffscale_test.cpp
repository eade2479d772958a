// Staff scale units and staff geometry.
#include <gtest/gtest.h>

#include <cmath>

#include "core/defines.h"
#include "core/groups.h"
#include "core/ssv.h"
#include "core/staffscale.h"

namespace {
// The staff number counts from 1 and the Staff array from 0, hence staff - 1. A value and its used
// flag are set together, after initstructs, so that a reset cannot undo them.
void set_lines(int staff, int lines, float scale)
{
    initstructs();
    Score.staffs = 2;
    Staff[staff - 1].stafflines = (short)lines;
    // A tablature table left by an earlier test would make it a tab staff.
    Staff[staff - 1].strinfo = nullptr;
    Staff[staff - 1].used[STAFFLINES] = 1;
    Staff[staff - 1].staffscale = scale;
    Staff[staff - 1].used[STAFFSCALE] = 1;
}
} // namespace

TEST(Staffscale, UnitsFollowTheScale)
{
    set_lines(1, 5, 2.0f);
    set_staffscale(1);
    EXPECT_FLOAT_EQ(Staffscale, 2.0f);
    // A unit is its size at scale 1 times the scale. A step is 1/24 inch there, so 2/24 here.
    EXPECT_FLOAT_EQ(Stepsize, 2.0f / 24);
    EXPECT_FLOAT_EQ(Stdpad, 2.0f / 72);
    EXPECT_FLOAT_EQ(Flagsep, 2.0f / 15);
    EXPECT_FLOAT_EQ(Smflagsep, 2.0f * 13 / 300);
    EXPECT_FLOAT_EQ(Tupheight, 2.0f * 5 / 36);
    // Staff 0 names no staff: the result is null and the scale returns to 1, although staff 1
    // still holds 2.
    EXPECT_EQ(set_staffscale(0), nullptr);
    EXPECT_FLOAT_EQ(Staffscale, 1.0f);
}

TEST(Staffscale, StaffHeights)
{
    set_lines(1, 5, 1.0f);
    // Five lines span 8 steps: 8/24 = 1/3 inch, half of it 1/6. A single line keeps the full 1/3
    // of vertical space, but its half height is one step, 1/24.
    EXPECT_NEAR(staffvertspace(1), 1.0 / 3, 1e-6);
    EXPECT_NEAR(halfstaffhi(1), 1.0 / 6, 1e-6);
    set_lines(1, 1, 1.0f);
    EXPECT_NEAR(staffvertspace(1), 1.0 / 3, 1e-6);
    EXPECT_NEAR(halfstaffhi(1), 1.0 / 24, 1e-6);
    EXPECT_EQ(mr_y_offset(1), 0.0);
    set_lines(1, 4, 1.0f);
    EXPECT_EQ(mr_y_offset(1), 1.0);
}

TEST(Staffscale, NearestLine)
{
    initstructs();
    set_staffscale(0);
    // Lines lie 1/12 inch apart, so the switch comes at 1/24, about 0.0417: 0.04 goes to 0, 0.05
    // to 1/12, and the exact midpoint goes up.
    struct { double y, want; } cases[] = {
        {0.05, 1.0 / 12}, {-0.05, -1.0 / 12}, {0.04, 0.0}, {0.02, 0.0}, {1.0 / 24, 1.0 / 12}};
    for (auto c : cases) {
        EXPECT_NEAR(nearestline(c.y), c.want, 1e-6) << c.y;
    }
}

TEST(Staffscale, VschemeVoices)
{
    EXPECT_EQ(vscheme_voices(V_1), 1);
    EXPECT_EQ(vscheme_voices(V_2OPSTEM), 2);
    EXPECT_EQ(vscheme_voices(V_2FREESTEM), 2);
    EXPECT_EQ(vscheme_voices(V_3OPSTEM), 3);
    EXPECT_EQ(vscheme_voices(V_3FREESTEM), 3);
    EXPECT_DEATH(vscheme_voices(9), "invalid vscheme in vscheme_voices");
}

TEST(Staffscale, SameOffsetSideOnBothVoicesIsDropped)
{
    GRPSYL g1{}, g2{};
    g1.ho_usage = HO_LEFT;
    g2.ho_usage = HO_LEFT;
    vfyoffset(&g1, &g2);
    EXPECT_EQ(g1.ho_usage, HO_NONE);
    EXPECT_EQ(g2.ho_usage, HO_NONE);
    // The call above cleared both fields, so they are set again before the case with opposite
    // sides.
    g1.ho_usage = HO_LEFT;
    g2.ho_usage = HO_RIGHT;
    vfyoffset(&g1, &g2);
    EXPECT_EQ(g1.ho_usage, HO_LEFT);
}
