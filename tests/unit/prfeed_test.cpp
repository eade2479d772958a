// The start of a score: staff lines, the line joining the staffs, the
// slashes between scores and the blanking of restarts.  Every number below
// is worked out by hand from the score's coordinates (inches x 72).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prfeed.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

class PrFeed : public ::testing::Test {
protected:
    std::string out;
    MAINLL *feed_mll_p = nullptr;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
            init_symtbl();
        }
        Mainllhc_p = Mainlltc_p = nullptr;
        vis_staffs(nullptr);
        initstructs();
        Printflag = YES;
        Feednumber = 2;  // not the first page: no pickup handling
        Last_linetype = -1;
        Doing_dotted = NO;
        Score_location_p = nullptr;
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
    }

    void append(MAINLL *mll_p)
    {
        insertMAINLL(mll_p, Mainlltc_p);
    }
    // The score's parameters: `lines` gives each staff's line count.
    void parameters(const std::vector<int> &lines)
    {
        MAINLL *m_p = newMAINLLstruct(S_SSV, 1);
        m_p->u.ssv_p->context = C_SCORE;
        m_p->u.ssv_p->staffs = static_cast<short>(lines.size());
        m_p->u.ssv_p->used[STAFFS] = 1;
        asgnssv(m_p->u.ssv_p);
        for (size_t i = 0; i < lines.size(); i++) {
            MAINLL *s_p = newMAINLLstruct(S_SSV, 1);
            s_p->u.ssv_p->context = C_STAFF;
            s_p->u.ssv_p->staffno = static_cast<short>(i + 1);
            s_p->u.ssv_p->stafflines = static_cast<short>(lines[i]);
            s_p->u.ssv_p->showclef = 1;
            s_p->u.ssv_p->used[STAFFLINES] = 1;
            asgnssv(s_p->u.ssv_p);
        }
    }
    // A score at x 1 to 8 inches whose staffs have their middle lines at
    // the given y, then a bar.
    void score(const std::vector<double> &ys, int bartype = SINGLEBAR)
    {
        feed_mll_p = newMAINLLstruct(S_FEED, 2);
        FEED *feed_p = feed_mll_p->u.feed_p;
        feed_p->c[AX] = 1.0f;
        feed_p->c[AE] = 8.0f;
        feed_p->c[AY] = static_cast<float>(ys[0]);
        append(feed_mll_p);
        append(newMAINLLstruct(S_CLEFSIG, 2));
        for (size_t i = 0; i < ys.size(); i++) {
            MAINLL *s_p = newMAINLLstruct(S_STAFF, 3);
            s_p->u.staff_p->staffno = static_cast<short>(i + 1);
            s_p->u.staff_p->c[AY] = static_cast<float>(ys[i]);
            append(s_p);
        }
        MAINLL *bar_p = newMAINLLstruct(S_BAR, 3);
        bar_p->u.bar_p->bartype = static_cast<short>(bartype);
        bar_p->u.bar_p->c[AX] = 4.0f;
        bar_p->u.bar_p->padding = 0.1f;
        append(bar_p);
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> result;
        size_t start = 0;
        while (start < out.size()) {
            size_t end = out.find('\n', start);
            result.push_back(out.substr(start, end - start));
            start = end + 1;
        }
        return result;
    }
};

TEST_F(PrFeed, OneStaffHasNoLeftLine)
{
    parameters({5});
    score({9.0});
    pr_feed(feed_mll_p);
    const std::vector<std::string> want = {"72.00 648.00 576.00 5 1.000000 1.000000 staff"};
    EXPECT_EQ(lines(), want);
    EXPECT_EQ(Score_location_p, feed_mll_p->u.feed_p->c);
    EXPECT_FLOAT_EQ(Staffs_y[1], 9.0f);
}

TEST_F(PrFeed, StaffsAreJoinedFromTopToBottomLine)
{
    // A 5-line staff reaches 4 steps (1/6 inch) above its middle line: the
    // top is 9 + 1/6 = 660 points.  A 3-line staff reaches 2 steps, a
    // 1-line staff 2 steps too: the bottom is 7.5 - 1/12 inch = 534 points.
    parameters({5, 3, 1});
    score({9.0, 8.0, 7.5});
    pr_feed(feed_mll_p);
    const std::vector<std::string> want = {
        "72.00 648.00 576.00 5 1.000000 1.000000 staff",
        "72.00 576.00 576.00 3 1.000000 1.000000 staff",
        "72.00 540.00 576.00 1 1.000000 1.000000 staff",
        "0.70 setlinewidth",
        "72.00 660.00 moveto",
        "72.00 534.00 lineto stroke",
    };
    EXPECT_EQ(lines(), want);
}

TEST_F(PrFeed, RestartIsBlankedAndJoinedAgain)
{
    // The bar at 4 inches with padding 0.1: white from 4 - 1/6 - 0.1 inch
    // (268.80) to 4 + 1/6 (300.00), one point beyond the top (660) and the
    // bottom (576 - 12 = 564) lines; the left line again at 300 - 0.35.
    parameters({5, 5});
    score({9.0, 8.0}, RESTART);
    pr_feed(feed_mll_p);
    const std::vector<std::string> got = lines();
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(got[5], "268.80 661.00 300.00 563.00 whitebox");
    EXPECT_EQ(got[6], "299.65 660.00 moveto");
    EXPECT_EQ(got[7], "299.65 564.00 lineto stroke");
}

TEST_F(PrFeed, SlashesBetweenScores)
{
    // slash_y 0.5 above the score's y of 9 inches, staffscale 1: half
    // size a = 1/6, half thickness h = 1/32, gap b = 1/24; centre y =
    // 9.5 - 1/6.  The lower band starts at y - a + h, drawn from its top
    // edge (+ h): 9 + 1/6 + 1/16 = 664.50 points; the upper band at
    // y - a + 3h + b, + h: 672.00 points; both from x 1 - 1/6 (60.00).
    parameters({5});
    score({9.0});
    feed_mll_p->u.feed_p->slash_y = 0.5f;
    pr_feed(feed_mll_p);
    std::vector<std::string> moves;
    for (const std::string &l : lines()) {
        if (l.find(" moveto") != std::string::npos) {
            moves.push_back(l);
        }
    }
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], "60.00 664.50 moveto");
    EXPECT_EQ(moves[1], "60.00 672.00 moveto");
}

TEST_F(PrFeed, FeedWithoutMusicDrawsNoScore)
{
    parameters({5});
    feed_mll_p = newMAINLLstruct(S_FEED, 2);
    append(feed_mll_p);
    append(newMAINLLstruct(S_BLOCKHEAD, 2));
    pr_feed(feed_mll_p);
    EXPECT_EQ(out, "");
    EXPECT_EQ(Score_location_p, nullptr);
}

TEST(PrBrac, BraceOrBracketByParameter)
{
    std::string out;
    Printflag = YES;
    ps_capture(&out);
    do_pr_brac(1.0, 9.0, 8.0, BRACE);
    do_pr_brac(0.5, 2.0, 1.0, BRACKET);
    ps_capture(nullptr);
    EXPECT_EQ(out, "72.00 648.00 576.00 brace\n36.00 144.00 72.00 bracket\n");
}

} // namespace
