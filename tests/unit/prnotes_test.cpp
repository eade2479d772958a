// Rests, measure repeats, dots, parentheses, accidentals and leger lines as
// PostScript text.  Every expected number is worked out from the positions
// the test gives and the glyph widths of the music font (at 12 points: dot
// 0.062, sharp 0.120, flat 0.104 inch; Times-Roman "(" 0.055 wide, ascent
// 0.126, height 0.169), at staff scale 1 (a step 1/24 inch, Stdpad 1/72).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prnotes.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

int mcode(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

class PrNotes : public ::testing::Test {
protected:
    std::string out;
    std::vector<std::unique_ptr<float[]>> coords;
    std::vector<std::unique_ptr<NOTE[]>> notes;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Printflag = YES;
        Staffscale = 1.0f;
        Stepsize = 1.0f / 24.0f;
        Stdpad = 1.0f / 72.0f;
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        Last_linetype = -1;
        Doing_dotted = NO;
        Flipshift = 0.0;
        Staffs_y[1] = 5.0f;
        for (int s = 1; s <= MAXSTAFFS; s++) {
            Staff_vis[s] = 1;
            for (int v = 1; v <= MAXVOICES; v++) {
                Voice_vis[s][v] = 1;
            }
        }
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Staffs_y[1] = 0.0f;
    }
    std::string take()
    {
        std::string s = out;
        out.clear();
        return s;
    }
    float *coord()
    {
        coords.push_back(std::make_unique<float[]>(NUMCTYPE));
        return coords.back().get();
    }
    // Gives the group n notes, each with its own coordinates.
    NOTE *give_notes(GRPSYL *gs_p, int n)
    {
        notes.push_back(std::make_unique<NOTE[]>(n));
        gs_p->notelist = notes.back().get();
        gs_p->nnotes = static_cast<short>(n);
        gs_p->grpcont = NOTES;
        for (int i = 0; i < n; i++) {
            gs_p->notelist[i].c = coord();
        }
        return gs_p->notelist;
    }
    // A note head 0.112 inch wide (a quarter head) with its west edge at x.
    void place(NOTE *note_p, double x, int stepsup)
    {
        note_p->c[AW] = static_cast<float>(x);
        note_p->c[AE] = static_cast<float>(x + 0.112);
        note_p->c[AX] = static_cast<float>(x + 0.056);
        note_p->stepsup = static_cast<short>(stepsup);
        note_p->c[AY] = static_cast<float>(5.0 + stepsup / 24.0);
    }
};

TEST_F(PrNotes, RestsCharacterSizeAndPlace)
{
    STAFF staff{};
    staff.staffno = 1;
    staff.c[AY] = 5.0f;
    struct Case {
        int basictime, grpsize, is_meas;
        float y, north;   // the rest's y and north edge
        const char *text;
    };
    // A whole rest is inside the staff while its north edge is below the
    // middle line + 1/6 (half the staff) + 1.7 steps = 5.2375, and above
    // the bottom line less Stdpad = 4.8194; a measure rest is centred
    // between 1.0 and 3.0.
    const std::vector<Case> cases = {
        {1, NORMAL, NO, 5.0833f, 5.181f, "144.00 366.00 1.000000 ll1rest\n"},
        {1, NORMAL, NO, 5.25f, 5.348f, "144.00 378.00 1.000000 1rest\n"},
        {1, NORMAL, NO, 4.75f, 4.8f, "144.00 342.00 1.000000 1rest\n"},
        {2, NORMAL, YES, 5.0f, 5.06f, "144.00 360.00 1.000000 ll2rest\n"},
        {2, SMALL, NO, 5.25f, 5.3f, "144.00 378.00 0.583333 2rest\n"},
        {4, NORMAL, NO, 5.0f, 5.15f, "144.00 360.00 1.000000 4rest\n"},
        {8, SMALL, NO, 5.0f, 5.1f, "144.00 360.00 0.583333 8rest\n"},
        {256, NORMAL, NO, 5.0f, 5.3f, "144.00 360.00 1.000000 256rest\n"},
        {0, NORMAL, NO, 5.0f, 5.1f, "144.00 360.00 1.000000 dwhrest\n"},
        {-1, NORMAL, NO, 5.0f, 5.1f, "144.00 360.00 1.000000 qwhrest\n"},
    };
    for (const Case &c : cases) {
        GRPSYL g{};
        float rc[NUMCTYPE] = {};
        g.grpcont = REST;
        g.basictime = static_cast<short>(c.basictime);
        g.grpsize = static_cast<short>(c.grpsize);
        g.is_meas = static_cast<short>(c.is_meas);
        g.c[AX] = c.is_meas ? 1.3f : 2.0f;
        g.c[AW] = 1.0f;
        g.c[AE] = 3.0f;
        g.c[AN] = c.north;
        g.restc = rc;
        rc[AY] = c.y;
        pr_rest(&g, &staff);
        EXPECT_EQ(take(), c.text) << c.basictime << " at " << c.y;
    }
}

TEST_F(PrNotes, WholeRestOnOneLineStaff)
{
    // One line: no half staff, so inside means a north edge below the line
    // + 1.7 steps (5.0708) and above the line less Stdpad (4.9861).
    Staff[0].stafflines = 1;
    Staff[0].used[STAFFLINES] = 1;
    Staff[0].strinfo = nullptr;
    STAFF staff{};
    staff.staffno = 1;
    staff.c[AY] = 5.0f;
    const struct {
        float north;
        const char *name;
    } cases[] = {{5.06f, "ll1rest"}, {5.08f, "1rest"}, {4.99f, "ll1rest"}, {4.98f, "1rest"}};
    for (const auto &c : cases) {
        GRPSYL g{};
        float rc[NUMCTYPE] = {};
        g.grpcont = REST;
        g.basictime = 1;
        g.c[AX] = 2.0f;
        g.c[AN] = c.north;
        g.restc = rc;
        rc[AY] = 5.0f;
        pr_rest(&g, &staff);
        EXPECT_EQ(take(), std::string("144.00 360.00 1.000000 ") + c.name + "\n") << c.north;
    }
}

TEST_F(PrNotes, RestDotsFollowTheRestAStepHigher)
{
    STAFF staff{};
    staff.staffno = 1;
    staff.c[AY] = 5.0f;
    GRPSYL g{};
    float rc[NUMCTYPE] = {};
    g.grpcont = REST;
    g.basictime = 4;
    g.c[AX] = 2.0f;
    g.restc = rc;
    rc[AY] = 5.0f;
    // The quarter rest (0.113 wide) ends at 2.0565; the first dot's centre
    // is 0.031 + 2 Stdpad further: 2.115278; the second one dot width and
    // 2 Stdpad after that: 2.205056.  Both a step up: 5.041667.
    g.dots = 1;
    pr_rest(&g, &staff);
    EXPECT_EQ(take(), "144.00 360.00 1.000000 4rest\n152.30 363.00 1.000000 dot\n");
    g.dots = 2;
    pr_rest(&g, &staff);
    EXPECT_EQ(take(), "144.00 360.00 1.000000 4rest\n152.30 363.00 1.000000 dot\n"
                      "158.76 363.00 1.000000 dot\n");
}

TEST_F(PrNotes, MeasureRepeatWithAndWithoutItsNumber)
{
    STAFF staff{};
    staff.staffno = 1;
    staff.mrptnum = 2;
    GRPSYL g{};
    give_notes(&g, 1);
    g.c[AW] = 1.0f;
    g.c[AE] = 3.0f;
    staff.groups_p[0] = &g;
    EXPECT_DOUBLE_EQ(mr_y_loc(1), 5.0);
    // The number "2" in Times-Roman 11 (0.083 x 11 / 12 = 0.076083 wide)
    // is centred over the sign (x 1.961958) at half the staff + a step
    // above the middle line (5.208333).
    pr_mrpt(&g, &staff);
    EXPECT_EQ(take(), "144.00 360.00 1.000000 measrpt\n/Times-Roman findfont\n11 scalefont\n"
                      "setfont\n141.26 375.00 moveto\n(2) show\n");
    Score.numbermrpt = NO;
    pr_mrpt(&g, &staff);
    EXPECT_EQ(take(), "144.00 360.00 1.000000 measrpt\n");
    // A staff with an even number of lines has its sign a step higher.
    Staff[0].stafflines = 4;
    Staff[0].used[STAFFLINES] = 1;
    Staff[0].strinfo = nullptr;
    EXPECT_DOUBLE_EQ(mr_y_loc(1), 5.0 + 1.0f / 24.0f);
}

TEST_F(PrNotes, NoteDots)
{
    NOTE note{};
    note.ydotr = 1.0f / 24.0f;
    pr_note_dots(&note, 0, 0.1, 1.0, 5.0, 12);
    EXPECT_EQ(take(), "");
    // First centre xdotr + 2 Stdpad right of the group: 1.127778; the
    // second 0.062 + 2 Stdpad further: 1.217556; y 5 + ydotr.
    pr_note_dots(&note, 2, 0.1, 1.0, 5.0, 12);
    EXPECT_EQ(take(), "81.20 363.00 1.000000 dot\n87.66 363.00 1.000000 dot\n");
    // Small dots are 0.036167 wide: 1.127778, then 1.127778 + 0.063944.
    pr_note_dots(&note, 2, 0.1, 1.0, 5.0, 7);
    EXPECT_EQ(take(), "81.20 363.00 0.583333 dot\n85.80 363.00 0.583333 dot\n");
}

TEST_F(PrNotes, ParenthesesAroundAHead)
{
    GRPSYL g{};
    NOTE *n = give_notes(&g, 1);
    g.c[AX] = 1.0f;
    n->c[AY] = 5.0f;
    n->lparenwest = -0.1f;
    n->rpareneast = 0.1f;
    // Baseline 5 - (0.126 - 0.169 / 2) = 4.9585; ")" ends at 1.1.
    pr_parens(n, &g);
    const std::string font = "/Times-Roman findfont\n12 scalefont\nsetfont\n";
    EXPECT_EQ(take(), font + "64.80 357.01 moveto\n(\\() show\n" + font +
                          "75.24 357.01 moveto\n(\\)) show\n");
}

TEST_F(PrNotes, AccidentalsLeftToRightWithOptionalParentheses)
{
    GRPSYL g{};
    NOTE *n = give_notes(&g, 1);
    g.c[AX] = 1.0f;
    n->c[AY] = 5.0f;
    n->accwest = -0.3f;
    n->acclist[0] = static_cast<char>(FONT_MUSIC0);
    n->acclist[1] = static_cast<char>(mcode("sharp"));
    n->acclist[2] = static_cast<char>(FONT_MUSIC0);
    n->acclist[3] = static_cast<char>(mcode("flat"));
    // From 0.7: the sharp centred at 0.76, the flat at 0.7 + 0.12 + 0.052.
    pr_accidental(n, &g);
    EXPECT_EQ(take(), "54.72 360.00 1.000000 sharp\n62.78 360.00 1.000000 flat\n");
    // "(" at 0.7 first, then both 0.055 further, ")" at the flat's east
    // edge 0.979.
    n->acc_paren = YES;
    pr_accidental(n, &g);
    const std::string font = "/Times-Roman findfont\n12 scalefont\nsetfont\n";
    EXPECT_EQ(take(), font + "50.40 357.01 moveto\n(\\() show\n58.68 360.00 1.000000 sharp\n"
                          "66.74 360.00 1.000000 flat\n" + font +
                          "70.49 357.01 moveto\n(\\)) show\n");
    // No accidental: nothing, not even parentheses' partners.
    n->acc_paren = NO;
    n->acclist[0] = 0;
    pr_accidental(n, &g);
    EXPECT_EQ(take(), "");
}

TEST_F(PrNotes, NumberOfLegerLines)
{
    const struct {
        int stepsup, n;
    } cases[] = {{0, 0}, {4, 0}, {5, 0}, {6, 1}, {7, 1},
                 {8, 2}, {-5, 0}, {-6, 1}, {-9, 2}, {-12, 4}};
    for (const auto &c : cases) {
        NOTE note{};
        note.stepsup = static_cast<short>(c.stepsup);
        EXPECT_EQ(numlegers(&note), c.n) << c.stepsup;
    }
}

TEST_F(PrNotes, LegerLinesAboveAndBelow)
{
    GRPSYL g{};
    NOTE *n = give_notes(&g, 1);
    g.stemdir = UP;
    place(n, 1.0, 8);
    g.c[AX] = n->c[AX];
    // Two lines, outermost first, at 4 and 3 spaces above the middle line,
    // each 2.2 Stdpad past the head on both sides.
    pr_leger(n, &g, 1);
    EXPECT_EQ(take(), "0.70 setlinewidth\n69.80 384.00 moveto\n82.26 384.00 lineto stroke\n"
                      "69.80 378.00 moveto\n82.26 378.00 lineto stroke\n");
    place(n, 1.0, -7);
    pr_leger(n, &g, 1);
    EXPECT_EQ(take(), "69.80 342.00 moveto\n82.26 342.00 lineto stroke\n");
    place(n, 1.0, 5);
    pr_leger(n, &g, 1);
    EXPECT_EQ(take(), "");
}

TEST_F(PrNotes, HeadBeyondTheStemDrawsOnlyItsOuterLine)
{
    GRPSYL g{};
    NOTE *n = give_notes(&g, 2);
    // The group's x is the centre of the heads on the normal side.
    g.c[AX] = 1.056f;
    place(&n[0], 1.0, 8);
    // Stem down, at the heads' left: a head moved left lies wholly left of
    // the group's x and draws only its outer line (from 0.888 to 1.0).
    g.stemdir = DOWN;
    place(&n[1], 0.888, 9);
    pr_leger(&n[0], &g, 1);
    EXPECT_EQ(take(), "0.70 setlinewidth\n69.80 384.00 moveto\n82.26 384.00 lineto stroke\n"
                      "69.80 378.00 moveto\n82.26 378.00 lineto stroke\n");
    pr_leger(&n[1], &g, 1);
    EXPECT_EQ(take(), "61.74 384.00 moveto\n74.20 384.00 lineto stroke\n");
    // Stem up, at the heads' right: a head moved right (1.112 to 1.224).
    g.stemdir = UP;
    place(&n[1], 1.112, 9);
    pr_leger(&n[1], &g, 1);
    EXPECT_EQ(take(), "77.86 384.00 moveto\n90.33 384.00 lineto stroke\n");
    // The same head with the stem down is on the near side: both lines.
    g.stemdir = DOWN;
    pr_leger(&n[1], &g, 1);
    EXPECT_EQ(take(), "77.86 384.00 moveto\n90.33 384.00 lineto stroke\n"
                      "77.86 378.00 moveto\n90.33 378.00 lineto stroke\n");
}

TEST_F(PrNotes, LegerReachTowardsCloseNeighbours)
{
    GRPSYL g{}, other{};
    NOTE *n = give_notes(&g, 1);
    NOTE *o = give_notes(&other, 2);
    place(n, 1.0, 8);
    struct Case {
        double gap;     // Stdpads between the heads
        int other_up;   // the neighbour's stepsup
        int n, inner;   // which line
        double reach;   // Stdpads
    };
    const std::vector<Case> cases = {
        {4.0, 8, 2, NO, 1.0},    // (4 - 2) / 2
        {4.0, 8, 1, YES, 0.5},   // less 0.5 for an inner line
        {2.5, 8, 1, NO, 0.7},    // 0.25, but at least 0.7
        {2.5, 8, 1, YES, 0.2},   // at least 0.7 - 0.5
        {6.0, 8, 1, NO, 2.0},
        {6.4, 8, 1, NO, 2.2},    // far enough: the default
        {4.0, 6, 2, NO, 2.2},    // the neighbour has no second line
        {4.0, 6, 1, NO, 1.0},
    };
    for (const Case &c : cases) {
        for (int left : {YES, NO}) {
            // The first neighbour note has the lines; the second is below
            // the staff and must not count.
            double x = left ? 1.0 - c.gap / 72.0 - 0.112 : 1.112 + c.gap / 72.0;
            place(&o[0], x, c.other_up);
            place(&o[1], x, -8);
            double got = leger_length(n, &other, c.n, left, c.inner);
            EXPECT_NEAR(got * 72.0, c.reach, 1e-4) << c.gap << " " << c.n << " " << left;
        }
    }
    // No neighbour, or a rest: the default.
    EXPECT_NEAR(leger_length(n, nullptr, 1, YES, NO) * 72.0, 2.2, 1e-6);
    other.grpcont = REST;
    EXPECT_NEAR(leger_length(n, &other, 1, YES, NO) * 72.0, 2.2, 1e-6);
    other.grpcont = NOTES;
    // Below the staff, neighbour notes above the staff are passed over and
    // the last note below decides.
    place(n, 1.0, -8);
    place(&o[0], 1.112 + 4.0 / 72.0, 8);
    place(&o[1], 1.112 + 3.0 / 72.0, -9);
    EXPECT_NEAR(leger_length(n, &other, 1, NO, NO) * 72.0, 0.7, 1e-4);
    // Above the staff, the walk stops at the first note below the middle
    // line, so the close note there does not count.
    place(n, 1.0, 8);
    place(&o[0], 1.112 + 4.0 / 72.0, 8);
    place(&o[1], 1.112 + 3.0 / 72.0, -9);
    EXPECT_NEAR(leger_length(n, &other, 1, NO, NO) * 72.0, 1.0, 1e-4);
}

TEST_F(PrNotes, LegerLinesReachTowardsBothNeighbours)
{
    GRPSYL prev{}, g{}, next{};
    NOTE *p = give_notes(&prev, 1);
    NOTE *n = give_notes(&g, 1);
    NOTE *x = give_notes(&next, 1);
    prev.next = &g;
    g.prev = &prev;
    g.next = &next;
    next.prev = &g;
    g.stemdir = UP;
    place(n, 1.0, 6);
    g.c[AX] = n->c[AX];
    place(p, 1.0 - 4.0 / 72.0 - 0.112, 6);
    place(x, 1.112 + 5.0 / 72.0, 7);
    // One line, 1 Stdpad to the left, 1.5 to the right.
    pr_leger(n, &g, 1);
    EXPECT_EQ(take(), "0.70 setlinewidth\n71.00 378.00 moveto\n81.56 378.00 lineto stroke\n");
}

} // namespace
