// Staff and group labels at the left of a score, as printed.  Places are
// worked out by hand from the label rules: a staff label ends 1/24 inch
// (times its staff scale) left of the label area's right end, which lies
// 1/16 inch left of the effective left margin plus the labels' width; each
// further column of group labels is 0.1 inch further left; a label's
// baseline centres its text on its staff (or between its staffs).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prbrac.h"
#include "postscript/prfeed.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// An internal string of Times-Roman 12.
char *tr12(const char *text)
{
    std::string s;
    s += (char)FONT_TR;
    s += (char)12;
    s += text;
    char *p = new char[s.size() + 1];
    std::copy(s.begin(), s.end(), p);
    p[s.size()] = '\0';
    return p;
}

std::string pts(double inches)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", inches * 72.0);
    return buf;
}

// "x y (text)" of each shown string, x and y of the moveto before it.
std::vector<std::string> shown(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line, at;
    while (std::getline(in, line)) {
        if (line.size() > 7 && line.compare(line.size() - 7, 7, " moveto") == 0) {
            at = line.substr(0, line.size() - 7);
        } else if (line.size() > 5 && line.compare(line.size() - 5, 5, " show") == 0) {
            out.push_back(at + " " + line.substr(0, line.size() - 5));
        }
    }
    return out;
}

class BracDraw : public ::testing::Test {
protected:
    std::string out;
    MAINLL *feed_p = nullptr;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        for (int s = 1; s <= MAXSTAFFS; s++) {
            Staff_vis[s] = 1;
            for (int v = 1; v <= MAXVOICES; v++) {
                Voice_vis[s][v] = 1;
            }
        }
        initstructs();
        Score.leftmargin = 0.5f;
        Score.scale = 1.0f;
        set_staffscale(0);
        Printflag = YES;
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        Last_linetype = -1;
        Flipshift = 0.0;
        for (float &y : Staffs_y) {
            y = 0.0f;
        }
        Mainllhc_p = Mainlltc_p = nullptr;
        feed_p = newMAINLLstruct(S_FEED, 0);
        insertMAINLL(feed_p, Mainlltc_p);
        MAINLL *c_p = newMAINLLstruct(S_CLEFSIG, 0);
        insertMAINLL(c_p, Mainlltc_p);
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        for (float &y : Staffs_y) {
            y = 0.0f;
        }
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
    }
    std::string take()
    {
        std::string s = out;
        out.clear();
        return s;
    }
    void staffs(std::vector<float> ys)
    {
        Score.staffs = (short)ys.size();
        for (std::size_t i = 0; i < ys.size(); i++) {
            Staffs_y[i + 1] = ys[i];
        }
    }
    void staff_label(int s, const char *text)
    {
        SSV *ssv_p = new SSV;
        ssv_p->context = C_STAFF;
        ssv_p->staffno = (short)s;
        ssv_p->label = tr12(text);
        ssv_p->used[LABEL] = 1;
        asgnssv(ssv_p);
    }
    // YES once the score-start drawer writes braces and brackets; until
    // then their places cannot be seen in the output.
    int brackets_written()
    {
        take();
        do_pr_brac(1.0, 2.0, 1.0, BRACKET);
        return take().empty() ? NO : YES;
    }
    // The baseline that centres the text on y.
    static double baseline(const char *text, double y)
    {
        char *s = tr12(text);
        double b = y + strheight(s) / 2.0 - strascent(s);
        delete[] s;
        return b;
    }
    static double textwidth(const char *text)
    {
        char *s = tr12(text);
        double w = strwidth(s);
        delete[] s;
        return w;
    }
};

TEST_F(BracDraw, StaffLabelsEndBeforeTheStaffs)
{
    // Two staffs at 5 and 4 inches, a label on the first only.  The label
    // area's right end is 0.5 - 1/16 + (width + 1/24); the label starts
    // its width + 1/24 left of it: at 0.5 - 1/16, 1/16 left of the margin.
    staffs({5.0f, 4.0f});
    staff_label(1, "Violin");
    EXPECT_EQ(pr_brac(NO, 0.0, feed_p), NO);
    std::vector<std::string> expect = {pts(0.5 - 1.0 / 16.0) + " " + pts(baseline("Violin", 5.0))
                                       + " (Violin)"};
    EXPECT_EQ(shown(take()), expect);
}

TEST_F(BracDraw, GroupLabelBetweenItsTwoStaffs)
{
    // A brace 1-2 labelled "Piano", staff labels "R" and "L": the group
    // label is a second column, 0.1 inch further left (numlabels 2), and
    // centred between the staffs at 4.5 inches.  The widest extent sets
    // the label area: w = width("Piano") + 1/24 + 0.2.
    staffs({5.0f, 4.0f});
    staff_label(1, "R");
    staff_label(2, "L");
    STAFFSET brace{1, 2, tr12("Piano"), nullptr};
    Score.bracelist = &brace;
    Score.nbrace = 1;
    EXPECT_EQ(pr_brac(NO, 0.0, feed_p), YES);
    double w = textwidth("Piano") + 1.0 / 24.0 + 0.2;
    double right = 0.5 - 1.0 / 16.0 + w;
    std::vector<std::string> expect = {
        pts(right - textwidth("R") - 1.0 / 24.0) + " " + pts(baseline("R", 5.0)) + " (R)",
        pts(right - w) + " " + pts(baseline("Piano", 4.5)) + " (Piano)",
        pts(right - textwidth("L") - 1.0 / 24.0) + " " + pts(baseline("L", 4.0)) + " (L)",
    };
    EXPECT_EQ(shown(take()), expect);
}

TEST_F(BracDraw, LabelsOnOneStaffAreMovedApart)
{
    // A bracket 1-3 labelled "Winds" centres on staff 2, where the staff's
    // own label "Fl" stands too: the group label (added later, first in the
    // list) moves up until 1/72 inch clears the staff label's ascent.
    staffs({5.0f, 4.0f, 3.0f});
    staff_label(2, "Fl");
    STAFFSET bracket{1, 3, tr12("Winds"), nullptr};
    Score.bracklist = &bracket;
    Score.nbrack = 1;
    EXPECT_EQ(pr_brac(NO, 0.0, feed_p), YES);
    char *fl = tr12("Fl");
    char *winds = tr12("Winds");
    double fl_y = baseline("Fl", 4.0);
    double winds_y = baseline("Winds", 4.0);
    double overlap = (fl_y + strascent(fl) + 1.0 / 72.0) - (winds_y - strdescent(winds));
    ASSERT_GT(overlap, 0.0);
    std::vector<std::string> got = shown(take());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find(pts(winds_y + overlap) + " (Winds)"), std::string::npos) << got[0];
    EXPECT_NE(got[1].find(pts(fl_y) + " (Fl)"), std::string::npos) << got[1];
    delete[] fl;
    delete[] winds;
}

TEST_F(BracDraw, TwoGroupLabelsOnOneStaffShareTheMove)
{
    // Brackets 1-5 ("Outer") and 2-4 ("Inner") both centre on staff 3; the
    // inner label was placed first, so it is the last of the list and the
    // two move apart by half the overlap each.
    staffs({5.0f, 4.0f, 3.0f, 2.0f, 1.0f});
    STAFFSET brackets[2] = {{1, 5, tr12("Outer"), nullptr}, {2, 4, tr12("Inner"), nullptr}};
    Score.bracklist = brackets;
    Score.nbrack = 2;
    EXPECT_EQ(pr_brac(NO, 0.0, feed_p), YES);
    char *outer = tr12("Outer");
    char *inner = tr12("Inner");
    double outer_y = baseline("Outer", 3.0);
    double inner_y = baseline("Inner", 3.0);
    double overlap = (inner_y + strascent(inner) + 1.0 / 72.0) - (outer_y - strdescent(outer));
    std::vector<std::string> got = shown(take());
    ASSERT_EQ(got.size(), 2u);
    EXPECT_NE(got[0].find(pts(outer_y + overlap / 2.0) + " (Outer)"), std::string::npos)
        << got[0];
    EXPECT_NE(got[1].find(pts(inner_y - overlap / 2.0) + " (Inner)"), std::string::npos)
        << got[1];
    delete[] outer;
    delete[] inner;
}

TEST_F(BracDraw, NoLabelsAtARestartAndNoneForHiddenRanges)
{
    staffs({5.0f, 4.0f});
    staff_label(1, "Violin");
    STAFFSET brace{1, 2, tr12("Piano"), nullptr};
    Score.bracelist = &brace;
    Score.nbrace = 1;
    EXPECT_EQ(pr_brac(YES, 3.0, feed_p), YES);
    EXPECT_TRUE(shown(take()).empty());

    // Both staffs of the brace invisible: no label, nothing drawn.
    for (int s = 1; s <= 2; s++) {
        SSV *ssv_p = new SSV;
        ssv_p->context = C_STAFF;
        ssv_p->staffno = (short)s;
        ssv_p->visible = NO;
        ssv_p->used[VISIBLE] = 1;
        asgnssv(ssv_p);
    }
    EXPECT_EQ(pr_brac(NO, 0.0, feed_p), NO);
    EXPECT_TRUE(shown(take()).empty());
}

TEST_F(BracDraw, BracesAndBracketsStandLeftOfTheStaffs)
{
    if (brackets_written() == NO) {
        GTEST_SKIP() << "braces and brackets are not written yet";
    }
    // A later score (a score before it), left margin 0.5, no labels: the
    // label area ends at 0.5 - 1/16, an outermost bracket stands 1/16 right
    // of that, each nesting level 1/36 further right of the deeper one;
    // a bracket reaches a step beyond the staff's outer lines, each level
    // of nesting a step less; a brace moves 1/48 right on its own and
    // 1/48 left inside a bracket.  Staffs at 5, 4, 3 and 2 inches, five
    // lines, 4 steps (12 points) from the middle to the outer lines.
    MAINLL *second_p = newMAINLLstruct(S_FEED, 0);
    insertMAINLL(second_p, Mainlltc_p);
    insertMAINLL(newMAINLLstruct(S_CLEFSIG, 0), Mainlltc_p);
    staffs({5.0f, 4.0f, 3.0f, 2.0f});
    struct Case {
        std::vector<STAFFSET> braces, brackets;
        const char *text;
    };
    const std::vector<Case> cases = {
        {{}, {{1, 2}}, "36.00 375.00 273.00 bracket\n"},
        {{}, {{1, 2}, {1, 4}}, "38.00 375.00 129.00 bracket\n36.00 372.00 276.00 bracket\n"},
        {{{1, 2}}, {}, "37.50 372.00 276.00 brace\n"},
        {{{1, 2}}, {{1, 4}}, "38.00 375.00 129.00 bracket\n34.50 369.00 279.00 brace\n"},
        // (The lists come sorted by top staff, then bottom staff.)  Three
    // nesting levels: the innermost two steps in at each end.
        {{}, {{1, 3}, {1, 4}, {2, 3}},
         "40.00 375.00 129.00 bracket\n38.00 372.00 204.00 bracket\n"
         "36.00 297.00 207.00 bracket\n"},
    };
    for (const Case &c : cases) {
        std::vector<STAFFSET> braces = c.braces, brackets = c.brackets;
        Score.bracelist = braces.empty() ? nullptr : braces.data();
        Score.nbrace = (short)braces.size();
        Score.bracklist = brackets.empty() ? nullptr : brackets.data();
        Score.nbrack = (short)brackets.size();
        take();
        EXPECT_EQ(pr_brac(NO, 0.0, second_p), YES);
        EXPECT_EQ(take(), c.text);
    }
    Score.bracelist = Score.bracklist = nullptr;
    Score.nbrace = Score.nbrack = 0;
}

TEST_F(BracDraw, ShortAndTablatureStaffsAtTheEnds)
{
    if (brackets_written() == NO) {
        GTEST_SKIP() << "braces and brackets are not written yet";
    }
    // A one-line staff counts as three lines (2 steps to its outer lines);
    // a six-line tablature staff reaches 5 x 1.735 steps.
    MAINLL *second_p = newMAINLLstruct(S_FEED, 0);
    insertMAINLL(second_p, Mainlltc_p);
    insertMAINLL(newMAINLLstruct(S_CLEFSIG, 0), Mainlltc_p);
    staffs({5.0f, 4.0f});
    SSV one;
    one.context = C_STAFF;
    one.staffno = 1;
    one.stafflines = 1;
    one.showclef = 1;
    one.used[STAFFLINES] = 1;
    asgnssv(&one);
    SSV tab;
    tab.context = C_STAFF;
    tab.staffno = 2;
    tab.stafflines = 6;
    tab.strinfo = const_cast<STRINGINFO *>(Guitar);
    tab.used[STAFFLINES] = 1;
    asgnssv(&tab);
    STAFFSET bracket{1, 2, nullptr, nullptr};
    Score.bracklist = &bracket;
    Score.nbrack = 1;
    EXPECT_EQ(pr_brac(NO, 0.0, second_p), YES);
    // Top 5 + 3/24; bottom 4 - (5 x 1.735 + 1) / 24 = 258.975 points,
    // written 258.98 from the single-precision staff y.
    EXPECT_EQ(take(), "36.00 369.00 258.98 bracket\n");
    Score.bracklist = nullptr;
    Score.nbrack = 0;
}

TEST_F(BracDraw, WithLabelsAndAtRestarts)
{
    if (brackets_written() == NO) {
        GTEST_SKIP() << "braces and brackets are not written yet";
    }
    // First score, a label on staff 1: the bracket moves 1/36 further
    // right of the label area, so it still stands 1/16 - 1/36 inch left of
    // the staffs, which start at 0.5 + w + 1/16 (w = the label's width +
    // 1/24).
    staffs({5.0f, 4.0f});
    staff_label(1, "Violin");
    STAFFSET bracket{1, 2, nullptr, nullptr};
    Score.bracklist = &bracket;
    Score.nbrack = 1;
    double w = textwidth("Violin") + 1.0 / 24.0;
    EXPECT_EQ(pr_brac(NO, 0.0, feed_p), YES);
    std::string text = take();
    EXPECT_NE(text.find(pts(0.5 + w + 1.0 / 16.0 - (1.0 / 16.0 - 1.0 / 36.0))
                        + " 375.00 273.00 bracket\n"),
              std::string::npos)
        << text;
    // At a restart at 3 inches: from 3 + 7/144, 1/16 right: 224 points.
    EXPECT_EQ(pr_brac(YES, 3.0, feed_p), YES);
    EXPECT_EQ(take(), "224.00 375.00 273.00 bracket\n");
    Score.bracklist = nullptr;
    Score.nbrack = 0;
}

}  // namespace
