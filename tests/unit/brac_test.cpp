// Brace and bracket nesting, the labels a score prints and the room left
// of a score.  Hand values: a Times-Roman space at 12 points is 0.042 inch,
// so the first score's customary indent of twelve spaces is 0.504; a label
// L takes its width plus 1/24 as a staff label, plus 1/24 and 0.1 per label
// column as a group label; braces and brackets add 1/16 and 1/36 per level
// of nesting.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/bracnest.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "hlayout/brac.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

constexpr double EPS = 1e-6;

void setup(int staffs)
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
    initstructs();
    Score.staffs = (short)staffs;
    set_staffscale(0);
    Mainllhc_p = Mainlltc_p = nullptr;
    for (int s = 1; s <= MAXSTAFFS; s++) {
        Staff_vis[s] = 1;
        for (int v = 1; v <= MAXVOICES; v++) {
            Voice_vis[s][v] = 1;
        }
    }
}

MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 0);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

// A score of music: its FEED and score-start record.
MAINLL *score()
{
    MAINLL *feed_p = append(S_FEED);
    append(S_CLEFSIG);
    append(S_CHHEAD);
    append(S_BAR);
    return feed_p;
}

std::deque<std::string> Strings;  // labels keep their place

char *label(const char *text)
{
    std::string s;
    s += (char)FONT_TR;
    s += (char)12;
    s += text;
    Strings.push_back(s);
    return Strings.back().data();
}

double width_of(const char *label_p)
{
    return strwidth(label_p);
}

int run_check(std::vector<STAFFSET> &braces, std::vector<STAFFSET> &brackets)
{
    return brac_check(braces.data(), (int)braces.size(), brackets.data(), (int)brackets.size());
}

TEST(Brac, NestingLevels)
{
    struct Case {
        std::vector<STAFFSET> braces, brackets;
        int maxlevels;
    };
    std::vector<Case> cases = {
        {{}, {{1, 2}, {1, 4}}, 1},  // sorted as the parser gives them
        {{{1, 2}}, {{1, 4}}, 1},
        // 2-5 in 1-6, and 3-4 in both: nested again, one level deeper,
        // when 2-5 is examined.
        {{{3, 4}}, {{1, 6}, {2, 5}}, 2},
        {{{1, 2}, {3, 4}}, {}, 0},
    };
    for (Case &c : cases) {
        setup(6);
        EXPECT_EQ(run_check(c.braces, c.brackets), YES);
        EXPECT_EQ(Maxlevels, c.maxlevels);
    }
    // The last case: brace 3-4 is nested two deep by bracket 2-5.
    setup(6);
    Case &deep = cases[2];
    run_check(deep.braces, deep.brackets);
    ASSERT_NE(Brac_info_p[3], nullptr);
    EXPECT_EQ(Brac_info_p[3]->nestlevel, 2);
    EXPECT_EQ(Brac_info_p[3]->nestedby_p, Brac_info_p[2]);
    EXPECT_EQ(Brac_info_p[2]->nestedby_p, Brac_info_p[1]);
    // At one top staff brackets come before braces.
    setup(6);
    Case &shared = cases[1];
    run_check(shared.braces, shared.brackets);
    ASSERT_NE(Brac_info_p[1], nullptr);
    EXPECT_EQ(Brac_info_p[1]->bractype, BRACKET);
    EXPECT_EQ(Brac_info_p[1]->next->bractype, BRACE);
    EXPECT_EQ(Brac_info_p[1]->next->nestlevel, 1);
}

TEST(Brac, FewerStaffsLeaveNoStaleRanges)
{
    setup(4);
    std::vector<STAFFSET> braces = {{3, 4}}, none;
    run_check(braces, none);
    EXPECT_NE(Brac_info_p[3], nullptr);
    Score.staffs = 2;
    std::vector<STAFFSET> low = {{1, 2}};
    EXPECT_EQ(run_check(low, none), YES);
    EXPECT_NE(Brac_info_p[1], nullptr);
    EXPECT_EQ(Brac_info_p[3], nullptr);
    // A range of the old score still in the list is not filed either.
    EXPECT_EQ(run_check(braces, none), YES);
    EXPECT_EQ(Brac_info_p[3], nullptr);
}

TEST(Brac, RoomLeftOfScore)
{
    std::vector<STAFFSET> none;
    struct Case {
        const char *name;
        int staffs;
        std::vector<STAFFSET> braces, brackets;
        std::vector<const char *> staff_labels;  // nullptr: none
        int second_score;
        double width;
    };
    // Times-Roman at 12 points: "Pno" 0.259 inch wide, "Vln" 0.249.
    setup(2);
    char *pno = label("Pno");
    char *vln = label("Vln");
    ASSERT_NEAR(width_of(pno), 0.259, EPS);
    ASSERT_NEAR(width_of(vln), 0.249, EPS);
    const double P = 0.259, V = 0.249;
    std::vector<Case> cases = {
        {"first score, nothing", 2, {}, {}, {}, 0, 0.504},
        {"later score, nothing", 2, {}, {}, {}, 1, 0.0},
        {"later score, brace", 2, {{1, 2}}, {}, {}, 1, 1.0 / 16 - 1.0 / 36},
        {"nested, no labels", 3, {{1, 2}}, {{1, 3}}, {}, 1, 1.0 / 16},
        {"staff labels", 2, {}, {}, {vln, vln}, 0, V + 1.0 / 24},
        {"group label", 2, {{1, 2, pno, pno}}, {}, {}, 0, P + 1.0 / 24 + 0.1 + 1.0 / 16},
        {"both", 2, {{1, 2, pno, pno}}, {}, {vln, vln}, 0,
         // The group label's column is the second: 2 x 0.1.
         P + 1.0 / 24 + 0.2 + 1.0 / 16},
    };
    for (Case &c : cases) {
        setup(c.staffs);
        MAINLL *feed_p = score();
        if (c.second_score) {
            feed_p = score();
        }
        Score.bracelist = c.braces.data();
        Score.nbrace = (short)c.braces.size();
        Score.bracklist = c.brackets.data();
        Score.nbrack = (short)c.brackets.size();
        for (size_t i = 0; i < c.staff_labels.size(); i++) {
            Staff[i].label = const_cast<char *>(c.staff_labels[i]);
            Staff[i].used[LABEL] = 1;
            Staff[i].label2 = const_cast<char *>(c.staff_labels[i]);
            Staff[i].used[LABEL2] = 1;
        }
        EXPECT_NEAR(width_left_of_score(feed_p), c.width, EPS) << c.name;
    }
}

TEST(Brac, WhereGroupLabelsGo)
{
    char *grp = label("Str");
    std::vector<STAFFSET> three = {{1, 3, grp, nullptr}}, two = {{1, 2, grp, nullptr}}, none;
    // Three visible staffs: centred on the middle one.
    setup(3);
    MAINLL *feed_p = score();
    run_check(none, three);
    place_labels(feed_p, nullptr);
    ASSERT_EQ(Numvis, 3);
    ASSERT_NE(Labellist[1].label_p, nullptr);
    EXPECT_EQ(Labellist[1].label_p->is_staff_label, 0);
    EXPECT_EQ(Labellist[1].btwnlabel_p, nullptr);
    EXPECT_EQ(Brac_info_p[1]->topvisstaff, 1);
    EXPECT_EQ(Brac_info_p[1]->botvisstaff, 3);
    // Staff 2 hidden: two visible staffs, the label between them.
    Staff[1].visible = 0;
    Staff[1].used[VISIBLE] = 1;
    place_labels(feed_p, nullptr);
    ASSERT_EQ(Numvis, 2);
    EXPECT_EQ(Labellist[0].label_p, nullptr);
    ASSERT_NE(Labellist[0].btwnlabel_p, nullptr);
    EXPECT_EQ(Brac_info_p[1]->botvisstaff, 3);
    // A later score prints label2, here none.
    MAINLL *next_p = score();
    place_labels(next_p, feed_p);
    EXPECT_EQ(Labellist[0].btwnlabel_p, nullptr);

    // A range whose staffs are all hidden gets no label and no room.
    setup(3);
    feed_p = score();
    run_check(none, two);
    for (int s : {1, 2}) {
        Staff[s - 1].visible = 0;
        Staff[s - 1].used[VISIBLE] = 1;
    }
    Score.bracklist = two.data();
    Score.nbrack = 1;
    double w = width_left_of_score(feed_p);
    EXPECT_EQ(Brac_info_p[1]->topvisstaff, 0);
    EXPECT_EQ(Labellist[0].btwnlabel_p, nullptr);
    EXPECT_NEAR(w, 0.504, EPS);  // staff 3 alone, with the first score's indent
}

TEST(Brac, ScoreWideLabelEndsTheIndent)
{
    // A score-context label given before the first score: no indent, and
    // its empty label is printed on every staff without one.
    setup(1);
    MAINLL *ssv_p = append(S_SSV);
    ssv_p->u.ssv_p->context = C_SCORE;
    ssv_p->u.ssv_p->label = label("");
    ssv_p->u.ssv_p->used[LABEL] = 1;
    asgnssv(ssv_p->u.ssv_p);
    MAINLL *feed_p = score();
    EXPECT_NEAR(width_left_of_score(feed_p), 0.0, EPS);
}

}  // namespace
