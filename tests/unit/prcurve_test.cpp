// Curves drawn: control points, the tapered fill, stroked curves, bends
// and tablature slurs as PostScript text.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/prcurve.h"
#include "postscript/psout.h"

namespace {

class PrCurve : public ::testing::Test {
protected:
    std::string out;
    std::vector<CRVLIST> pts;

    void SetUp() override
    {
        initstructs();
        Printflag = YES;
        set_staffscale(0);
        Last_linetype = -1;
        Doing_dotted = NO;
        ps_capture(&out);
    }
    void TearDown() override { ps_capture(nullptr); }

    const CRVLIST *list(std::vector<std::pair<float, float>> xy)
    {
        pts.assign(xy.size(), CRVLIST{});
        for (size_t i = 0; i < xy.size(); i++) {
            pts[i].x = xy[i].first;
            pts[i].y = xy[i].second;
            pts[i].next = i + 1 < xy.size() ? &pts[i + 1] : nullptr;
            pts[i].prev = i > 0 ? &pts[i - 1] : nullptr;
        }
        return pts.data();
    }
    int count(const std::string &word) const
    {
        int n = 0;
        for (size_t at = out.find(word); at != std::string::npos; at = out.find(word, at + 1)) {
            n++;
        }
        return n;
    }
};

std::vector<CURVEINFO> infos(std::vector<std::pair<float, float>> xy)
{
    std::vector<CURVEINFO> v(xy.size());
    for (size_t i = 0; i < xy.size(); i++) {
        v[i].x = xy[i].first;
        v[i].y = xy[i].second;
    }
    calccurve(v.data(), static_cast<int>(v.size()));
    return v;
}

} // namespace

// Three points on a line: every control point on the chords.
TEST_F(PrCurve, StraightRun)
{
    auto v = infos({{0, 0}, {1, 0}, {2, 0}});
    EXPECT_NEAR(v[0].c1x, 1.0 / 3, 1e-6);
    EXPECT_NEAR(v[0].c2x, 2.0 / 3, 1e-6);
    EXPECT_NEAR(v[1].c1x, 4.0 / 3, 1e-6);
    for (int i = 0; i < 2; i++) {
        EXPECT_NEAR(v[i].c1y, 0.0, 1e-6);
        EXPECT_NEAR(v[i].c2y, 0.0, 1e-6);
    }
}

// A symmetric arc (0,0) (1,1) (2,0): a right angle at the top, so every
// tangent leans 45 degrees off its chord: the controls of the first
// segment are (0, 2/3) and (1/3, 1), of the second (5/3, 1) and (2, 2/3),
// all on the outer side of their chords.
TEST_F(PrCurve, SymmetricArc)
{
    auto v = infos({{0, 0}, {1, 1}, {2, 0}});
    EXPECT_NEAR(v[0].c1x, 0.0, 1e-6);
    EXPECT_NEAR(v[0].c1y, 2.0 / 3, 1e-6);
    EXPECT_NEAR(v[0].c2x, 1.0 / 3, 1e-6);
    EXPECT_NEAR(v[0].c2y, 1.0, 1e-6);
    EXPECT_NEAR(v[1].c1x, 5.0 / 3, 1e-6);
    EXPECT_NEAR(v[1].c1y, 1.0, 1e-6);
    EXPECT_NEAR(v[1].c2x, 2.0, 1e-6);
    EXPECT_NEAR(v[1].c2y, 2.0 / 3, 1e-6);
}

// Two points: the straight chord.
TEST_F(PrCurve, TwoPoints)
{
    auto v = infos({{0, 0}, {3, 3}});
    EXPECT_NEAR(v[0].c1x, 1.0, 1e-6);
    EXPECT_NEAR(v[0].c1y, 1.0, 1e-6);
    EXPECT_NEAR(v[0].c2x, 2.0, 1e-6);
    EXPECT_NEAR(v[0].c2y, 2.0, 1e-6);
}

TEST_F(PrCurve, UserErrors)
{
    EXPECT_EXIT(infos({{0, 0}, {0, 0}, {1, 0}}), testing::ExitedWithCode(1),
                "two curve points are equal");
    EXPECT_EXIT(infos({{0, 0}, {1, 0}, {0.5, 0}}), testing::ExitedWithCode(1),
                "curve bends all the way back on itself");
}

// A tie 0.4123 inch long (under 0.5): tapered over 2/3 of its length from
// each end, its tips (1 - 0.75 L) x 0.4 = 0.2763 of the full thickness.
// Full thickness 1.5 points = 0.020833 inch, so the tip's half width is
// 0.002878 inch square to the first chord (0.2, 0.05): the path's first
// line goes to (1 - 0.000698, 1 + 0.002792) = 71.95, 72.20 points.  In the
// middle (m = 0.2062 < T = 0.2749) the half width is 0.008532 inch, up.
TEST_F(PrCurve, TaperedTie)
{
    pr_phrase(list({{1.0f, 1.0f}, {1.2f, 1.05f}, {1.4f, 1.0f}}), LINE_NORMAL, YES, 1);
    EXPECT_NE(out.find("72.00 72.00 moveto"), std::string::npos) << out;
    EXPECT_NE(out.find("71.95 72.20 lineto"), std::string::npos) << out;
    EXPECT_NE(out.find("86.40 76.21 curveto"), std::string::npos) << out;
    EXPECT_EQ(count("curveto"), 4);
    EXPECT_EQ(count("fill"), 1);
    EXPECT_EQ(count("stroke"), 0);
}

// A dotted slur is stroked, not filled.
TEST_F(PrCurve, DottedSlurStroked)
{
    pr_phrase(list({{1.0f, 1.0f}, {1.5f, 1.2f}, {2.0f, 1.0f}}), LINE_DOTTED, NO, 1);
    EXPECT_EQ(count("fill"), 0);
    EXPECT_EQ(count("curveto"), 2);
    EXPECT_EQ(count("stroke"), 1);
}

// Coordinates that are not numbers draw nothing.
TEST_F(PrCurve, NoNanInOutput)
{
    float xs[3] = {1.0f, NAN, 2.0f};
    float ys[3] = {1.0f, 1.1f, INFINITY};
    pr_allcurve(xs, ys, 3, 0.02, YES);
    pr_allcurve(xs, ys, 3, 0.0, NO);
    EXPECT_EQ(out, "");
}

TEST_F(PrCurve, BendsAndTabslurs)
{
    pr_bend(list({{1.0f, 1.0f}, {1.1f, 1.1f}, {1.2f, 1.0f}}));
    EXPECT_EQ(count("lineto"), 2);
    EXPECT_EQ(count("stroke"), 1);
    out.clear();
    pr_tabslur(list({{1.0f, 1.0f}, {1.5f, 0.9f}}), LINE_DASHED);
    EXPECT_NE(out.find("108.00 64.80 lineto stroke"), std::string::npos) << out;
    EXPECT_DEATH(pr_bend(list({{1.0f, 1.0f}, {1.1f, 1.1f}})), "invalid bend crvlist");
    EXPECT_DEATH(pr_tabslur(list({{1.0f, 1.0f}}), LINE_NORMAL), "invalid tabslur crvlist");
}

// The small bend mark: a stroked curve through its four points.
TEST_F(PrCurve, SmallBend)
{
    pr_sm_bend(1.0, 1.0);
    EXPECT_NE(out.find("72.00 72.00 moveto"), std::string::npos) << out;
    EXPECT_EQ(count("curveto"), 3);
    EXPECT_NE(out.find("75.90 77.25 curveto"), std::string::npos) << out;
}
