// Curve evaluation, the cubic root finder and the cross-staff tests.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/curve.h"
#include "core/defines.h"
#include "core/groups.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"

namespace {

// A point list linked both ways from (x, y) pairs; the storage lives in
// the returned vector.
std::vector<CRVLIST> make_curve(std::vector<std::pair<double, double>> pts)
{
    std::vector<CRVLIST> c(pts.size());
    for (size_t i = 0; i < pts.size(); i++) {
        c[i].x = (float)pts[i].first;
        c[i].y = (float)pts[i].second;
        c[i].prev = i > 0 ? &c[i - 1] : nullptr;
        c[i].next = i + 1 < pts.size() ? &c[i + 1] : nullptr;
    }
    return c;
}

void units()
{
    initstructs();
    set_staffscale(0);
}

} // namespace

TEST(CurveYAtX, Table)
{
    units();
    const double r2 = std::sqrt(2.0);
    const double t8 = std::tan(M_PI / 8);
    struct Case {
        std::vector<std::pair<double, double>> pts;
        double x, want, tol;
        const char *what;
    } cases[] = {
        // Ends and points hit exactly need no solving.
        {{{0, 0}, {1, 1}, {2, 0}}, -1.0, 0.0, 1e-9, "left of the first point"},
        {{{0, 0}, {1, 1}, {2, 0.5}}, 3.0, 0.5, 1e-9, "right of the last point"},
        {{{0, 0}, {1, 1}, {2, 0}}, 1.0, 1.0, 1e-9, "on an inner point"},
        // Two points: no neighbours, no turns, the straight chord.
        {{{0, 1}, {2, 1}}, 0.5, 1.0, 1e-9, "two level points"},
        {{{0, 0}, {1, 1}}, 0.5, 0.5, 1e-3, "two rising points"},
        // Level chord from (0,0) to (1,0), then up to (2,1): the turn at the
        // second point is pi/8 and the first end takes it too, so
        // y = tan(pi/8) (x^2 - x), at 0.5: -tan(pi/8)/4.
        {{{0, 0}, {1, 0}, {2, 1}}, 0.5, -t8 / 4, 1e-6, "level chord, cubic directly"},
        // The arch (0,0),(1,1),(2,0): on the first chord both turns are
        // -pi/4, so in the chord's frame y(t) = t - t^2/sqrt2; x = 0.5 is
        // met at t = 1, y = 1 - 1/sqrt2, which is (1 + y)/sqrt2 on the page.
        {{{0, 0}, {1, 1}, {2, 0}}, 0.5, (2 - 1 / r2) / r2, 2e-3, "arch, rotated frame"},
        // Two equal points in a row: the degenerate chord is no neighbour.
        {{{0, 0}, {0, 0}, {1, 1}}, 0.5, 0.5, 1e-3, "repeated first point"},
    };
    for (auto &c : cases) {
        auto crv = make_curve(c.pts);
        double y = curve_y_at_x(&crv[0], c.x);
        EXPECT_TRUE(std::isfinite(y)) << c.what;
        EXPECT_NEAR(y, c.want, c.tol) << c.what;
    }
}

TEST(FindCubic, EqualPointsAreFlatAndAnglesKeepTheirQuadrant)
{
    auto crv = make_curve({{1, 1}, {1, 1}, {2, 3}});
    double a3 = -1, a2 = -1, a1 = -1;
    EXPECT_EQ(findcubic(&crv[0], &crv[1], &a3, &a2, &a1), 0.0);
    EXPECT_EQ(a3, 0.0);
    EXPECT_EQ(a2, 0.0);
    EXPECT_EQ(a1, 0.0);
    // The following segment sees the flat one as no neighbour: no NaN.
    double th = findcubic(&crv[1], &crv[2], &a3, &a2, &a1);
    EXPECT_TRUE(std::isfinite(th) && std::isfinite(a3) && std::isfinite(a2) &&
                std::isfinite(a1));

    // A chord running right to left keeps its direction.
    auto back = make_curve({{1, 0}, {0, 1}});
    EXPECT_NEAR(findcubic(&back[0], &back[1], &a3, &a2, &a1), -3 * M_PI / 4, 1e-6);
    EXPECT_EQ(a1, 0.0);
}

TEST(SolveCubic, RootsTable)
{
    struct Case {
        double a3, a2, a1, a0, low, high, tol, want, near;
        const char *what;
    } cases[] = {
        {1, 0, 0, -8, 0, 4, 1e-6, 2.0, 1e-4, "t^3 - 8"},
        // (t-1)(t-2)(t-3) = t^3 - 6t^2 + 11t - 6
        {1, -6, 11, -6, 0, 1.5, 1e-6, 1.0, 1e-4, "first of three roots"},
        {0, 0, 1, -1, 1, 3, 1e-6, 1.0, 0.0, "root at the low end"},
        {0, 0, 1, -3, 1, 3, 1e-6, 3.0, 0.0, "root at the high end"},
        // Both ends the same sign, one within the tolerance of 0.
        {1, 0, 0, 0.0005, 0, 1, 0.001, 0.0, 0.0, "low end near 0"},
        {0, 1, 0, 0.0005, -1, 0, 0.001, 0.0, 0.0, "high end near 0"},
        // A flat segment: everything is a root, the low end is returned.
        {0, 0, 0, 0, 0, 2, 0.01, 0.0, 0.0, "flat"},
        // A tolerance of 0 never closes the bracket: the step limit ends it.
        {1, 0, 0, -2, 0, 2, 0.0, std::cbrt(2.0), 1e-3, "step limit"},
    };
    for (auto &c : cases) {
        double t = solvecubic(c.a3, c.a2, c.a1, c.a0, c.low, c.high, c.tol);
        EXPECT_NEAR(t, c.want, c.near) << c.what;
    }
}

TEST(SolveCubicDeath, InvalidInterval)
{
    EXPECT_DEATH(solvecubic(0, 1, 0, 1, 0, 1, 0.001),
                 "solvecubic was called with an invalid interval");
    EXPECT_DEATH(solvecubic(0, 0, 1, NAN, 0, 1, 0.001),
                 "solvecubic was called with an invalid interval");
}

namespace {

// A note group of `n` notes with a cross-staff stem.
GRPSYL group(int n, int stemto, int idx, int stemdir, int beamloc = NOITEM, float stemlen = -1)
{
    GRPSYL g;
    g.grpcont = NOTES;
    g.nnotes = (short)n;
    g.stemto = (short)stemto;
    g.stemto_idx = (short)idx;
    g.stemdir = (short)stemdir;
    g.beamloc = (short)beamloc;
    g.stemlen = stemlen;
    return g;
}

void link(std::vector<GRPSYL> &gs)
{
    for (size_t i = 0; i < gs.size(); i++) {
        gs[i].prev = i > 0 ? &gs[i - 1] : nullptr;
        gs[i].next = i + 1 < gs.size() ? &gs[i + 1] : nullptr;
    }
}

} // namespace

TEST(CssAffectsStemtip, UnbeamedTable)
{
    struct Case {
        int n, stemto, idx, stemdir, want;
        const char *what;
    } cases[] = {
        {2, CS_ABOVE, 0, UP, YES, "stem up toward the staff above"},
        {2, CS_ABOVE, 0, DOWN, NO, "stem away, one note above"},
        {2, CS_ABOVE, 1, DOWN, YES, "all notes on the staff above"},
        {2, CS_BELOW, 1, DOWN, YES, "stem down toward the staff below"},
        {2, CS_BELOW, 1, UP, NO, "stem away, one note below"},
        {2, CS_BELOW, 0, UP, YES, "all notes on the staff below"},
        {1, CS_SAME, 0, UP, NO, "no cross-staff stem"},
    };
    for (auto &c : cases) {
        GRPSYL g = group(c.n, c.stemto, c.idx, c.stemdir);
        EXPECT_EQ(css_affects_stemtip(&g), c.want) << c.what;
    }
}

TEST(CssAffectsStemtip, Beams)
{
    // A member in the middle with its stem toward the other staff decides
    // for every group of the beam.
    std::vector<GRPSYL> b = {group(1, CS_SAME, 0, DOWN, STARTITEM),
                             group(2, CS_ABOVE, 0, UP, INITEM),
                             group(1, CS_SAME, 0, DOWN, ENDITEM)};
    link(b);
    EXPECT_EQ(css_affects_stemtip(&b[0]), YES);
    EXPECT_EQ(css_affects_stemtip(&b[2]), YES);

    // First group all on the staff below: only with a given stem length.
    std::vector<GRPSYL> c = {group(2, CS_BELOW, 0, UP, STARTITEM),
                             group(1, CS_SAME, 0, UP, ENDITEM)};
    link(c);
    EXPECT_EQ(css_affects_stemtip(&c[1]), NO);
    c[0].stemlen = 0.3f;
    EXPECT_EQ(css_affects_stemtip(&c[1]), YES);

    // Last group likewise.
    std::vector<GRPSYL> d = {group(1, CS_SAME, 0, UP, STARTITEM),
                             group(2, CS_BELOW, 0, UP, ENDITEM, 0.25f)};
    link(d);
    EXPECT_EQ(css_affects_stemtip(&d[0]), YES);

    // A beam that itself crosses staffs is not affected.
    b[0].beamto = CS_ABOVE;
    EXPECT_EQ(css_affects_stemtip(&b[0]), NO);
}

TEST(CssAffectsPhrase, Table)
{
    struct Case {
        int stemto, idx, place, want;
        const char *what;
    } cases[] = {
        {CS_ABOVE, 0, PL_ABOVE, YES, "phrase above, stem to the staff above"},
        {CS_ABOVE, 0, PL_BELOW, NO, "phrase below, one note above"},
        {CS_ABOVE, 1, PL_BELOW, YES, "phrase below, all notes above"},
        {CS_BELOW, 1, PL_BELOW, YES, "phrase below, stem to the staff below"},
        {CS_BELOW, 1, PL_ABOVE, NO, "phrase above, one note below"},
        {CS_SAME, 0, PL_ABOVE, NO, "no cross-staff stem"},
    };
    for (auto &c : cases) {
        std::vector<GRPSYL> gs = {group(1, CS_SAME, 0, UP), group(2, c.stemto, c.idx, UP),
                                  group(1, CS_SAME, 0, UP), group(2, CS_ABOVE, 1, UP)};
        link(gs);
        STUFF st;
        st.stuff_type = ST_PHRASE;
        st.place = (short)c.place;
        st.beggrp_p = &gs[0];
        st.endgrp_p = &gs[2];  // the fourth group lies past the phrase
        EXPECT_EQ(css_affects_phrase(&st, nullptr), c.want) << c.what;
    }
}
