// Tuplet sides, brackets and numbers, and the bracket lines of the stem pass.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "hlayout/settuplet.h"
#include "postscript/tupgeom.h"
#include "text/charnames.h"
#include "text/fontdata.h"
#include "text/fonts.h"

namespace {

const double T = 5.0 / 36.0;   // Tupheight at staff scale 1

struct G {
    int tuploc;
    int beamloc = NOITEM;
    int stemdir = UP;
    float x = 0;
    float edge = 0;            // c[RN] and c[RS]
    int grpcont = NOTES;
    int vno = 1;
};

class Tuplet : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Score.staffs = 1;
        Score.warn = 1;
        Score.staffscale = 1;
        Score.stafflines = 5;
        Score.vscheme = V_1;
        set_staffscale(0);
        CSSpass = 0;
        staff = STAFF{};
        staff.staffno = 1;
    }

    // A voice of eighths on staff 1 as given.
    std::vector<GRPSYL *> voice(const std::vector<G> &shape, int printtup = PRINTTUP_DEFAULT,
                                int tupside = PL_UNKNOWN)
    {
        std::vector<GRPSYL *> out;
        for (const G &s : shape) {
            store.emplace_back();
            GRPSYL *g_p = &store.back();
            g_p->staffno = 1;
            g_p->vno = static_cast<short>(s.vno);
            g_p->basictime = 8;
            g_p->fulltime = RATIONAL{1, 12};
            g_p->grpcont = static_cast<short>(s.grpcont);
            g_p->tuploc = static_cast<short>(s.tuploc);
            g_p->beamloc = static_cast<short>(s.beamloc);
            g_p->stemdir = static_cast<short>(s.stemdir);
            g_p->tupcont = 3;
            g_p->printtup = static_cast<short>(printtup);
            g_p->tupside = static_cast<short>(tupside);
            g_p->c[AX] = s.x;
            g_p->c[RN] = s.edge;
            g_p->c[RS] = s.edge;
            g_p->inputfile = "t.qev";
            g_p->inputlineno = 7;
            if (!out.empty()) {
                out.back()->next = g_p;
                g_p->prev = out.back();
            }
            out.push_back(g_p);
        }
        return out;
    }

    std::deque<GRPSYL> store;
    STAFF staff;
};

const std::vector<G> beamed3 = {{STARTITEM, STARTITEM}, {INITEM, INITEM}, {ENDITEM, ENDITEM}};

}  // namespace

// One voice: stems decide, a tie goes above, a side given is kept.
TEST_F(Tuplet, SideOfOneVoice)
{
    struct CASE {
        const char *what;
        std::vector<int> dirs;
        int tupside;
        int want;
    };
    const CASE cases[] = {
        {"two up two down", {UP, UP, DOWN, DOWN}, PL_UNKNOWN, PL_ABOVE},
        {"mostly down", {DOWN, UP, DOWN, DOWN}, PL_UNKNOWN, PL_BELOW},
        {"given below", {UP, UP, UP, UP}, PL_BELOW, PL_BELOW},
    };
    for (const CASE &c : cases) {
        std::vector<G> shape;
        for (size_t i = 0; i < c.dirs.size(); i++) {
            int loc = i == 0 ? STARTITEM : i + 1 == c.dirs.size() ? ENDITEM : INITEM;
            shape.push_back(G{loc, NOITEM, c.dirs[i]});
        }
        auto g = voice(shape, PRINTTUP_DEFAULT, c.tupside);
        staff.groups_p[0] = g[0];
        EXPECT_EQ(tupdir(g[2], &staff), c.want) << c.what;
    }
}

// Where the voices decide, a side given is dropped with one warning; in a
// free-stem scheme with the other voice silent under the tuplet it holds.
TEST_F(Tuplet, SideOfTwoVoices)
{
    Score.vscheme = V_2OPSTEM;
    auto v1 = voice({{STARTITEM}, {INITEM}, {ENDITEM}}, PRINTTUP_DEFAULT, PL_BELOW);
    auto v2 = voice({{NOITEM, NOITEM, DOWN, 0, 0, NOTES, 2}});
    v2[0]->fulltime = RATIONAL{1, 4};
    staff.groups_p[0] = v1[0];
    staff.groups_p[1] = v2[0];
    testing::internal::CaptureStderr();
    EXPECT_EQ(tupdir(v1[1], &staff), PL_ABOVE);
    EXPECT_EQ(tupdir(v1[0], &staff), PL_ABOVE);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tuplet side (above or below) is not valid when vscheme=2o"), std::string::npos);
    EXPECT_EQ(err.find("vscheme=2o"), err.rfind("vscheme=2o")) << "warned once";

    Score.vscheme = V_2FREESTEM;
    auto w1 = voice({{STARTITEM}, {INITEM}, {ENDITEM}}, PRINTTUP_DEFAULT, PL_BELOW);
    auto space = voice({{NOITEM, NOITEM, DOWN, 0, 0, SPACE, 2}});
    space[0]->fulltime = RATIONAL{1, 4};
    staff.groups_p[0] = w1[0];
    staff.groups_p[1] = space[0];
    testing::internal::CaptureStderr();
    EXPECT_EQ(tupdir(w1[0], &staff), PL_BELOW);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    staff.groups_p[1] = v2[0];
    testing::internal::CaptureStderr();
    EXPECT_EQ(tupdir(w1[0], &staff), PL_ABOVE);
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("tuplet side (above or below) is not valid when there are two voices"),
              std::string::npos);
}

TEST_F(Tuplet, BracketOrNot)
{
    struct CASE {
        const char *what;
        std::vector<G> groups;
        int printtup;
        int want;
    };
    const CASE cases[] = {
        {"exactly one beam", beamed3, PRINTTUP_DEFAULT, NO},
        {"one beam, y", beamed3, PRINTTUP_YES, YES},
        {"number only", {{STARTITEM}, {ENDITEM}}, PRINTTUP_NUM, NO},
        {"not printed", beamed3, PRINTTUP_NO, NO},
        {"quarter and eighth", {{STARTITEM}, {ENDITEM}}, PRINTTUP_DEFAULT, YES},
        {"beam goes on", {{STARTITEM, STARTITEM}, {INITEM, INITEM}, {ENDITEM, INITEM}},
         PRINTTUP_DEFAULT, YES},
        {"one group", {{LONEITEM}}, PRINTTUP_YES, NO},
    };
    for (const CASE &c : cases) {
        auto g = voice(c.groups, c.printtup);
        EXPECT_EQ(tupgetsbrack(g[0]), c.want) << c.what;
    }
}

// A beamed triplet without bracket has its number between the stems on
// the stem side; with a bracket between the groups' x.  The number is in
// font 24 at 11 points, 9 when all groups are cue size.
TEST_F(Tuplet, NumberPlaceAndSize)
{
    struct CASE {
        const char *what;
        int printtup;
        int small;
        double centre;
        int size;
    };
    const double stem = 0.05 - 7.0 / 1440.0;   // stemx less the up-stem shift
    const CASE cases[] = {
        {"beam's number", PRINTTUP_DEFAULT, 0, 1.2 + stem, 11},
        {"with bracket", PRINTTUP_YES, 0, 1.2, 11},
        {"cue size", PRINTTUP_YES, 1, 1.2, 9},
    };
    for (const CASE &c : cases) {
        auto g = voice({{STARTITEM, STARTITEM, UP, 1.0f}, {INITEM, INITEM, UP, 1.2f},
                        {ENDITEM, ENDITEM, UP, 1.4f}},
                       c.printtup);
        for (GRPSYL *g_p : g) {
            g_p->stemx = 0.05f;
            g_p->grpsize = static_cast<short>(c.small ? SMALL : NORMAL);
        }
        staff.groups_p[0] = g[0];
        float west = 0, east = 0, height = 0;
        char *s = tupnumsize(g[0], &west, &east, &height, &staff);
        EXPECT_NEAR((west + east) / 2.0, c.centre, 1e-5) << c.what;
        EXPECT_GT(east - west, 2.0 / 72.0) << c.what;
        EXPECT_GT(height, 0.0f) << c.what;
        EXPECT_EQ(static_cast<unsigned char>(s[0]), FONT_NX) << c.what;
        EXPECT_EQ(s[1], c.size) << c.what;
        EXPECT_STREQ(s + 2, "3") << c.what;
    }
}

TEST_F(Tuplet, Concave)
{
    struct CASE {
        const char *what;
        int edge;
        std::vector<float> x, e;
        int want;
        double slope;
    };
    const CASE cases[] = {
        {"above, middle under the line", RN, {1.0f, 1.2f, 1.4f}, {0.1f, 0.0f, 0.3f}, 1, 0.5},
        {"above, middle over it", RN, {1.0f, 1.2f, 1.4f}, {0.1f, 0.4f, 0.3f}, 0, 0},
        {"below, middle over the line", RS, {1.0f, 1.2f, 1.4f}, {0.1f, 0.4f, 0.3f}, 1, 0.5},
        {"below, middle under it", RS, {1.0f, 1.2f, 1.4f}, {0.1f, 0.0f, 0.3f}, 0, 0},
        {"ends at one x", RN, {1.0f, 1.2f, 1.0f}, {0.1f, 0.0f, 0.3f}, 0, 0},
    };
    for (const CASE &c : cases) {
        std::vector<G> shape;
        for (size_t i = 0; i < c.x.size(); i++) {
            shape.push_back(G{INITEM, NOITEM, UP, c.x[i], c.e[i]});
        }
        auto g = voice(shape);
        double slope = 0;
        EXPECT_EQ(tupconcave(&slope, c.edge, 3, g[0], g[2], nextnonspace), c.want) << c.what;
        EXPECT_NEAR(slope, c.slope, 1e-5) << c.what;
    }
}

// Bracket lines (groups without heads, so the bracket's ends are at the
// groups' x; Tupheight T = 5/36 inch).
TEST_F(Tuplet, BracketLines)
{
    struct CASE {
        const char *what;
        std::vector<G> groups;
        int printtup;
        std::vector<double> extend;
    };
    const CASE cases[] = {
        // Rising 0.1, 0.2, 0.3 over x 1.0 .. 1.4: the line through the ends
        // (slope 0.5) touches every top, T above.
        {"parallel to rising notes",
         {{STARTITEM, STARTITEM, UP, 1.0f, 0.1f}, {INITEM, INITEM, UP, 1.2f, 0.2f},
          {ENDITEM, ENDITEM, UP, 1.4f, 0.3f}},
         PRINTTUP_DEFAULT, {T, T, T}},
        // Slope 2 limited to 0.7; the last top decides: b = 0.9 - 0.98 + T.
        {"steep notes limited",
         {{STARTITEM, STARTITEM, UP, 1.0f, 0.1f}, {INITEM, INITEM, UP, 1.2f, 0.5f},
          {ENDITEM, ENDITEM, UP, 1.4f, 0.9f}},
         PRINTTUP_DEFAULT, {0.52 + T, 0.26 + T, T}},
        // Alternating 0.1, 0.3: flat at 0.3 + T.
        {"alternating flat",
         {{STARTITEM, STARTITEM, UP, 1.0f, 0.1f}, {INITEM, INITEM, UP, 1.2f, 0.3f},
          {INITEM, INITEM, UP, 1.4f, 0.1f}, {ENDITEM, ENDITEM, UP, 1.6f, 0.3f}},
         PRINTTUP_DEFAULT, {0.2 + T, T, 0.2 + T, T}},
        // A bracket over low notes stays 4 steps + T above the middle line.
        {"bracket clears the staff",
         {{STARTITEM, NOITEM, UP, 1.0f, -0.3f}, {INITEM, NOITEM, UP, 1.2f, -0.3f},
          {ENDITEM, NOITEM, UP, 1.4f, -0.3f}},
         PRINTTUP_YES, {0.3 + 4.0 / 24 + T, 0.3 + 4.0 / 24 + T, 0.3 + 4.0 / 24 + T}},
        // Stems down: below, T under equal bottoms.
        {"below",
         {{STARTITEM, STARTITEM, DOWN, 1.0f, -0.2f}, {INITEM, INITEM, DOWN, 1.2f, -0.2f},
          {ENDITEM, ENDITEM, DOWN, 1.4f, -0.2f}},
         PRINTTUP_DEFAULT, {-T, -T, -T}},
        // Rest 0.0 then notes 0.1, 0.15: all (0.375) and notes only (0.25)
        // rise; the notes' flatter line wins, b = 0.1 - 0.3 + T.
        {"rest and notes, notes' line",
         {{STARTITEM, NOITEM, UP, 1.0f, 0.0f, REST}, {INITEM, NOITEM, UP, 1.2f, 0.1f},
          {ENDITEM, NOITEM, UP, 1.4f, 0.15f}},
         PRINTTUP_NUM, {0.05 + T, T, T}},
        // Rest 0.3 then notes 0.1, 0.15: the fits slope opposite ways, so
        // flat at the highest top.
        {"rest and notes, flat",
         {{STARTITEM, NOITEM, UP, 1.0f, 0.3f, REST}, {INITEM, NOITEM, UP, 1.2f, 0.1f},
          {ENDITEM, NOITEM, UP, 1.4f, 0.15f}},
         PRINTTUP_NUM, {T, 0.2 + T, 0.15 + T}},
    };
    for (const CASE &c : cases) {
        auto g = voice(c.groups, c.printtup);
        staff.groups_p[0] = g[0];
        settuplet(g[0], &staff);
        for (size_t i = 0; i < g.size(); i++) {
            EXPECT_NEAR(g[i]->tupextend, c.extend[i], 1e-5) << c.what << " group " << i;
        }
    }
}

// The cross-staff run places again, on absolute norths, only a tuplet
// with a stem towards the staff on its bracket's side, and without the
// staff's least height: flat low notes with a bracket end T above them.
TEST_F(Tuplet, CrossStaffRunOnlyWithStemTowardsBracket)
{
    CSSpass = 1;
    for (int towards : {0, 1}) {
        auto g = voice({{STARTITEM, NOITEM, UP, 1.0f}, {INITEM, NOITEM, UP, 1.2f},
                        {ENDITEM, NOITEM, UP, 1.4f}},
                       PRINTTUP_YES);
        for (GRPSYL *g_p : g) {
            g_p->c[AN] = 3.0f;
            g_p->tupextend = 9.0f;
        }
        if (towards) {
            g[1]->stemto = CS_ABOVE;
        }
        staff.groups_p[0] = g[0];
        settuplet(g[0], &staff);
        for (GRPSYL *g_p : g) {
            EXPECT_NEAR(g_p->tupextend, towards ? T : 9.0, 1e-5) << towards;
        }
    }
    CSSpass = 0;
}
