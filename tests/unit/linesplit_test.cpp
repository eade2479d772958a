// Lines whose ends lie on different scores: points moved past a score's end,
// and the pieces a line is cut into, on small hand-built main lists.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <vector>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "vlayout/curvesplit.h"
#include "vlayout/linesplit.h"

namespace {

// Page 8.5 inches wide, right margin 0.5: a score ends at x 8.0 unless the
// feed that ends it sets its own margin.
constexpr double LIMIT = 8.0;
constexpr double PSEUDO_X = 1.0;  // every score's pseudo bar

struct SCORE {
    MAINLL *feed_p = nullptr;
    MAINLL *clefsig_p = nullptr;
    MAINLL *staff_p[3] = {};     // first measure, staffs 1 and 2
    MAINLL *endbar_p = nullptr;  // bar at the right end
};

// One page of scores; staff 1 of score k at y 9 - 3k, staff 2 gap[k] below.
struct LIST {
    std::vector<SCORE> scores;
    std::deque<std::vector<float>> arrays;

    MAINLL *add(int type)
    {
        MAINLL *m_p = newMAINLLstruct(type, 1);
        insertMAINLL(m_p, Mainlltc_p);
        return m_p;
    }

    COORD_INFO *reg(float *c, int type, int score, int staffno)
    {
        COORD_INFO *info_p = add_coord(c, type);
        info_p->flags = static_cast<short>(type);
        info_p->page = 1;
        info_p->score = static_cast<short>(score);
        info_p->staffno = static_cast<short>(staffno);
        info_p->feed_p = scores[score - 1].feed_p;
        return info_p;
    }

    explicit LIST(const std::vector<double> &gaps, const std::vector<double> &margins = {})
    {
        initstructs();
        Score.pagewidth = 8.5f;
        Score.scale = 1.0f;
        Score.rightmargin = 0.5f;
        Score.staffs = 2;
        Score.visible = YES;
        vis_staffs(nullptr);
        Mainllhc_p = Mainlltc_p = nullptr;
        for (size_t k = 0; k < gaps.size(); k++) {
            SCORE s;
            s.feed_p = add(S_FEED);
            if (k < margins.size() && margins[k] > 0) {
                s.feed_p->u.feed_p->rightmargin_mode = 1;
                s.feed_p->u.feed_p->rightmargin = static_cast<float>(margins[k]);
            }
            s.clefsig_p = add(S_CLEFSIG);
            BAR *pbar_p = new_zeroed_record<BAR>();
            pbar_p->c[AX] = static_cast<float>(PSEUDO_X);
            s.clefsig_p->u.clefsig_p->bar_p = pbar_p;
            for (int measure = 0; measure < 2; measure++) {
                for (int st = 1; st <= 2; st++) {
                    MAINLL *m_p = add(S_STAFF);
                    m_p->u.staff_p->staffno = static_cast<short>(st);
                    m_p->u.staff_p->visible = YES;
                    m_p->u.staff_p->c[AY] =
                        static_cast<float>(9.0 - 3.0 * static_cast<double>(k) -
                                           (st == 2 ? gaps[k] : 0.0));
                    if (measure == 0) {
                        s.staff_p[st] = m_p;
                    }
                }
                MAINLL *bar_p = add(S_BAR);
                bar_p->u.bar_p->c[AX] = static_cast<float>(measure == 0 ? 4.0 : LIMIT);
                s.endbar_p = bar_p;
            }
            scores.push_back(s);
            reg(pbar_p->c, CT_BAR, static_cast<int>(k + 1), 0);
        }
        for (size_t k = 0; k < scores.size(); k++) {
            COORD_INFO *info_p = reg(scores[k].endbar_p->u.bar_p->c, CT_BAR,
                                     static_cast<int>(k + 1), 0);
            if (k + 1 < scores.size()) {
                info_p->pseudo_bar_p = scores[k + 1].clefsig_p->u.clefsig_p->bar_p;
            }
        }
    }

    double staff_y(int score, int staffno) const
    {
        return scores[score - 1].staff_p[staffno]->u.staff_p->c[AY];
    }

    // A note on a staff of a score at x, y inches above the staff.
    float *note(int score, int staffno, double x, double above)
    {
        arrays.emplace_back(NUMCTYPE, 0.0f);
        float *c = arrays.back().data();
        c[AX] = static_cast<float>(x);
        c[AY] = static_cast<float>(staff_y(score, staffno) + above);
        reg(c, CT_NOTE, score, staffno);
        return c;
    }

    // A line from a to b, given as the tags' own x and y, appended to the
    // list (or after `after`).
    MAINLL *line(float *a, float *b, MAINLL *after = nullptr)
    {
        MAINLL *m_p = newMAINLLstruct(S_LINE, 5);
        m_p->inputfile = "f.qev";
        insertMAINLL(m_p, after != nullptr ? after : Mainlltc_p);
        LINE *line_p = m_p->u.line_p;
        line_p->linetype = 3;
        line_p->start.hor_p = line_p->start.vert_p = a;
        line_p->start.hor = a[AX];
        line_p->start.vert = a[AY];
        line_p->end.hor_p = line_p->end.vert_p = b;
        line_p->end.hor = b[AX];
        line_p->end.vert = b[AY];
        return m_p;
    }
};

std::vector<LINE *> lines_of_list()
{
    std::vector<LINE *> result;
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_LINE) {
            result.push_back(m_p->u.line_p);
        }
    }
    return result;
}

// The score whose first measure holds entry m_p.
int score_of(const LIST &list, const MAINLL *m_p)
{
    int score = 0;
    for (const MAINLL *p = Mainllhc_p; p != nullptr && p != m_p; p = p->next) {
        if (p->str == S_FEED) {
            score++;
        }
    }
    (void)list;
    return score;
}

struct PIECE {
    int score;
    double x1, y1, x2, y2;  // y relative to staff 1 of that score
};

}  // namespace

TEST(Linesplit, LinesAreCutIntoOnePiecePerScoreOnOneSlope)
{
    // Each case: start and end (score, staff, x, height above the staff),
    // gaps of staff 2 below staff 1, and the pieces expected.
    // Whole length: 2 on score 1 (6 to 8), 7 across score 2 (1 to 8),
    // 2 on score 3 (1 to 3): 11.
    const double k = 1.0 / 11;
    struct CASE {
        int s1, st1;
        double x1, h1;
        int s2, st2;
        double x2, h2;
        std::vector<double> gaps;
        std::vector<PIECE> pieces;
    } cases[] = {
        // One staff: heights 0.5 to 1.5 over 11 inches, slope 1/11 all along.
        {1, 1, 6.0, 0.5, 3, 1, 3.0, 1.5, {1, 1, 1},
         {{1, 6.0, 0.5, 8.0, 0.5 + 2 * k},
          {2, 1.0, 0.5 + 2 * k, 8.0, 0.5 + 9 * k},
          {3, 1.0, 0.5 + 9 * k, 3.0, 1.5}}},
        // Staff 1 to staff 2, which lies 1, 2 and 1.5 below staff 1 on the
        // three scores: in score n the end is 2.5 - gap(n) above staff 1, so
        // the slopes are 1/11, 0 and 0.5/11.
        {1, 1, 6.0, 0.5, 3, 2, 3.0, 2.5, {1, 2, 1.5},
         {{1, 6.0, 0.5, 8.0, 0.5 + 2 * k},
          {2, 1.0, 0.5, 8.0, 0.5},
          {3, 1.0, 1.0 - 2 * 0.5 * k, 3.0, 1.0}}},
        // Starting 0.05 before the margin: the first piece is still 0.1 long
        // (7.95 to 8.05); then 2 on score 2: length 2.1, slope 1/2.1.
        {1, 1, 7.95, 0.0, 2, 1, 3.0, 1.0, {1, 1},
         {{1, 7.95, 0.0, 8.05, 0.1 / 2.1}, {2, 1.0, 1.0 - 2 / 2.1, 3.0, 1.0}}},
        // The end left of the pseudo bar: lengths 0.1 and -0.1, no length in
        // all; the pieces keep their ends' heights instead of a slope.
        {1, 1, 7.9, 0.0, 2, 1, 0.9, 1.0, {1, 1},
         {{1, 7.9, 0.0, 8.0, 0.0}, {2, 1.0, 1.0, 0.9, 1.0}}},
    };
    for (const CASE &c : cases) {
        LIST list(c.gaps);
        float *a = list.note(c.s1, c.st1, c.x1, c.h1);
        float *b = list.note(c.s2, c.st2, c.x2, c.h2);
        MAINLL *line_mll_p = list.line(a, b, list.scores[c.s1 - 1].staff_p[2]);
        fix_inpcoords(line_mll_p);
        chkline(line_mll_p);
        std::vector<PIECE> got;
        for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
            if (m_p->str != S_LINE) {
                continue;
            }
            const LINE *l_p = m_p->u.line_p;
            EXPECT_EQ(l_p->linetype, 3);
            int score = score_of(list, m_p);
            double y0 = list.staff_y(score, 1);
            got.push_back(PIECE{score, l_p->start.hor, l_p->start.vert - y0, l_p->end.hor,
                                l_p->end.vert - y0});
            if (m_p != line_mll_p) {
                // Pieces made here carry no input line and stand before a bar.
                EXPECT_EQ(m_p->inputlineno, -1);
                ASSERT_NE(m_p->next, nullptr);
                EXPECT_EQ(m_p->next->str, S_BAR);
            }
        }
        ASSERT_EQ(got.size(), c.pieces.size()) << c.x1 << " " << c.h2;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].score, c.pieces[i].score) << i;
            EXPECT_NEAR(got[i].x1, c.pieces[i].x1, 1e-5) << i;
            EXPECT_NEAR(got[i].y1, c.pieces[i].y1, 1e-5) << i;
            EXPECT_NEAR(got[i].x2, c.pieces[i].x2, 1e-5) << i;
            EXPECT_NEAR(got[i].y2, c.pieces[i].y2, 1e-5) << i;
        }
    }
}

TEST(Linesplit, RightLimitIsThatOfTheTagsScore)
{
    // Score 1 ends at the feed of score 2, which sets a right margin of 1
    // inch: score 1 ends at 7.5.  The line's entry stands in score 3, which
    // ends at 8.0; the first piece still runs from 6 to 7.5.
    LIST list({1, 1, 1}, {0, 1.0, 0});
    float *a = list.note(1, 1, 6.0, 0.0);
    float *b = list.note(2, 1, 3.0, 0.0);
    MAINLL *line_mll_p = list.line(a, b, list.scores[2].staff_p[2]);
    chkline(line_mll_p);
    EXPECT_NEAR(line_mll_p->u.line_p->end.hor, 7.5, 1e-6);
    EXPECT_EQ(lines_of_list().size(), 2u);

    // A point 0.2 past score 1's end moves to 0.2 right of score 2's pseudo
    // bar, though the item's entry stands in a wider score.
    float *bar = list.scores[0].endbar_p->u.bar_p->c;
    bar[AX] = 7.5f;
    float *c = list.note(2, 1, 3.0, 0.0);
    MAINLL *l2_p = list.line(bar, c, list.scores[2].staff_p[2]);
    l2_p->u.line_p->start.hor = 7.7f;
    l2_p->u.line_p->start.vert_p = a;
    l2_p->u.line_p->start.vert = a[AY];
    fix_inpcoords(l2_p);
    EXPECT_NEAR(l2_p->u.line_p->start.hor, PSEUDO_X + 0.2, 1e-6);
}

TEST(Linesplit, PointsPastTheRightEndMoveToTheNextScore)
{
    LIST list({1, 1, 1});
    float *bar1 = list.scores[0].endbar_p->u.bar_p->c;
    float *pbar2 = list.scores[1].clefsig_p->u.clefsig_p->bar_p->c;
    float *pbar3 = list.scores[2].clefsig_p->u.clefsig_p->bar_p->c;
    float *a = list.note(1, 1, 6.0, 0.25);
    float *b = list.note(3, 1, 3.0, 0.0);
    // Two steps right of the bar ending score 1, a quarter inch above staff
    // 1: two steps right of score 2's pseudo bar, a quarter above its staff.
    MAINLL *l_p = list.line(bar1, b);
    LINE *line_p = l_p->u.line_p;
    line_p->start.hor = static_cast<float>(LIMIT + 2.0 / 24);
    line_p->start.vert_p = a;
    line_p->start.vert = a[AY];
    fix_inpcoords(l_p);
    EXPECT_EQ(line_p->start.hor_p, pbar2);
    EXPECT_EQ(line_p->start.vert_p, pbar2);
    EXPECT_NEAR(line_p->start.hor, PSEUDO_X + 2.0 / 24, 1e-6);
    EXPECT_NEAR(line_p->start.vert, list.staff_y(2, 1) + 0.25, 1e-6);

    // Far enough past the end to cross score 2 as well (7 inches wide).
    line_p->start.hor_p = bar1;
    line_p->start.vert_p = a;
    line_p->start.hor = static_cast<float>(LIMIT + 7.5);
    line_p->start.vert = a[AY];
    fix_inpcoords(l_p);
    EXPECT_EQ(line_p->start.hor_p, pbar3);
    EXPECT_NEAR(line_p->start.hor, PSEUDO_X + 0.5, 1e-5);
    EXPECT_NEAR(line_p->start.vert, list.staff_y(3, 1) + 0.25, 1e-5);

    // Past the end of the last score: nowhere to go, left alone.
    float *last = list.scores[2].endbar_p->u.bar_p->c;
    line_p->start.hor_p = last;
    line_p->start.vert_p = b;
    line_p->start.hor = 9.0f;
    line_p->start.vert = b[AY];
    fix_inpcoords(l_p);
    EXPECT_EQ(line_p->start.hor_p, last);
    EXPECT_FLOAT_EQ(line_p->start.hor, 9.0f);
}

TEST(Linesplit, LinesOnOneScoreOrWithBuiltInTagsStayWhole)
{
    LIST list({1, 1});
    float *a = list.note(1, 1, 2.0, 0.0);
    float *b = list.note(1, 2, 5.0, 0.0);
    MAINLL *l_p = list.line(a, b);
    chkline(l_p);
    EXPECT_EQ(lines_of_list().size(), 1u);
    EXPECT_FLOAT_EQ(l_p->u.line_p->end.hor, 5.0f);

    float *c = list.note(2, 1, 5.0, 0.0);
    MAINLL *w_p = list.line(a, c);
    w_p->u.line_p->end.vert_p = _Page;  // "_page" for the end's y
    add_coord(_Page, CT_BUILTIN)->flags = CT_BUILTIN;
    chkline(w_p);
    EXPECT_EQ(lines_of_list().size(), 2u);
}

TEST(Linesplit, LinesWithAnInvisiblePointAreTakenOutButKept)
{
    LIST list({1, 1});
    float *a = list.note(1, 1, 2.0, 0.0);
    float *b = list.note(2, 1, 5.0, 0.0);
    float *never = list.note(2, 1, 5.0, 0.0);
    find_coord(never)->page = 0;  // never placed
    find_coord(b)->flags |= CT_INVISIBLE;
    for (float *end : {b, never}) {
        MAINLL *l_p = list.line(a, end);
        save_tag_ref(end, &l_p->u.line_p->end.hor_p);
        chkline(l_p);
        EXPECT_TRUE(lines_of_list().empty());
        // The tag table still points into the line: it must stay valid.
        const COORD_INFO *info_p = find_coord(end);
        ASSERT_NE(info_p->refs, nullptr);
        EXPECT_EQ(*info_p->refs->ref_p, end);
    }
}

TEST(Linesplit, UserErrors)
{
    const struct {
        int s1;
        double x1;
        int s2;
        double x2;
        bool y_elsewhere;
        const char *message;
    } cases[] = {
        {2, 3.0, 1, 5.0, false, "can't draw line backwards to previous score"},
        {1, 3.0, 2, 5.0, true, "x and y cannot be associated with different scores"},
        {1, 3.0, 1, 3.0, false, "points too close together"},
    };
    for (const auto &c : cases) {
        LIST list({1, 1});
        float *a = list.note(c.s1, 1, c.x1, 0.0);
        float *b = list.note(c.s2, 1, c.x2, 0.0);
        MAINLL *l_p = list.line(a, b);
        if (c.y_elsewhere) {
            l_p->u.line_p->start.vert_p = list.note(2, 1, 1.0, 0.0);
        }
        EXPECT_EXIT(
            {
                fix_inpcoords(l_p);
                chkline(l_p);
            },
            testing::ExitedWithCode(1), c.message);
    }
}

namespace {

MAINLL *curve(const std::vector<float *> &tags, MAINLL *after)
{
    MAINLL *m_p = newMAINLLstruct(S_CURVE, 7);
    m_p->inputfile = "f.qev";
    insertMAINLL(m_p, after);
    CURVE *c_p = m_p->u.curve_p;
    c_p->curvetype = 2;
    c_p->ncoord = static_cast<short>(tags.size());
    c_p->coordlist = new INPCOORD[tags.size()];
    for (size_t i = 0; i < tags.size(); i++) {
        c_p->coordlist[i].hor_p = c_p->coordlist[i].vert_p = tags[i];
        c_p->coordlist[i].hor = tags[i][AX];
        c_p->coordlist[i].vert = tags[i][AY];
    }
    return m_p;
}

}  // namespace

TEST(Curvesplit, ACurveCrossingAScoreEndIsCutAtTheMarginOnOneSlope)
{
    // Points at (6, 0) and (7, 0.5) on score 1 and (3, 0) on score 2, heights
    // above staff 1.  The last point is lower than the middle one, as the
    // first is: the curve bends up.  The old curve ends at the right limit
    // 8, J = 8 - 6 = 2; the rest starts at the pseudo bar 1, 2 to the last
    // point: length 4, heights from 0.5 (point 2) to 0: slope -1/8.  Both
    // cut ends lie at 0.5 - 2/8 = 0.25.  The rest's middle point: x 2,
    // height 0.125 + sqrt(1 * 2) / 24.
    LIST list({1, 1});
    float *a = list.note(1, 1, 6.0, 0.0);
    float *b = list.note(1, 1, 7.0, 0.5);
    float *c = list.note(2, 1, 3.0, 0.0);
    MAINLL *m_p = curve({a, b, c}, list.scores[0].staff_p[2]);
    fix_inpcoords(m_p);
    chkcurve(m_p, -1.0);
    std::vector<MAINLL *> curves;
    for (MAINLL *p = Mainllhc_p; p != nullptr; p = p->next) {
        if (p->str == S_CURVE) {
            curves.push_back(p);
        }
    }
    ASSERT_EQ(curves.size(), 2u);
    const CURVE *first_p = curves[0]->u.curve_p;
    const CURVE *rest_p = curves[1]->u.curve_p;
    EXPECT_EQ(score_of(list, curves[1]), 2);
    ASSERT_NE(curves[1]->next, nullptr);
    EXPECT_EQ(curves[1]->next->str, S_BAR);
    EXPECT_EQ(rest_p->curvetype, 2);
    const double y1 = list.staff_y(1, 1);
    const double y2 = list.staff_y(2, 1);
    const struct {
        const CURVE *curve_p;
        double base;
        std::vector<std::pair<double, double>> points;
    } expect[] = {
        {first_p, y1, {{6.0, 0.0}, {7.0, 0.5}, {8.0, 0.25}}},
        {rest_p, y2, {{1.0, 0.25}, {2.0, 0.125 + std::sqrt(2.0) / 24}, {3.0, 0.0}}},
    };
    for (const auto &e : expect) {
        ASSERT_EQ(e.curve_p->ncoord, static_cast<int>(e.points.size()));
        for (size_t i = 0; i < e.points.size(); i++) {
            EXPECT_NEAR(e.curve_p->coordlist[i].hor, e.points[i].first, 1e-5) << i;
            EXPECT_NEAR(e.curve_p->coordlist[i].vert - e.base, e.points[i].second, 1e-5) << i;
        }
    }
}

TEST(Curvesplit, UserErrors)
{
    const struct {
        int s1;
        int s2;
        const char *message;
    } cases[] = {
        // Two points, level relative to their staff: no way to tell the bend.
        {1, 2, "can't determine curve bend direction; try specifying more points"},
        {2, 1, "can't draw curve backwards to previous score"},
    };
    for (const auto &c : cases) {
        LIST list({1, 1});
        MAINLL *m_p = curve({list.note(c.s1, 1, 6.0, 0.0), list.note(c.s2, 1, 3.0, 0.0)}, Mainlltc_p);
        EXPECT_EXIT(chkcurve(m_p, -1.0), testing::ExitedWithCode(1), c.message);
    }
}

TEST(Curvesplit, AScoreInBetweenGetsAThreePointCurveBentTheSameWay)
{
    // As above but the last point on score 3: length 2 + 7 + 2 = 11, slope
    // -0.5/11.  Score 2 gets a curve from the pseudo bar (1) to the limit
    // (8) around height 0.5, ends lowered and middle raised by
    // 1/24 * staffscale 1, plus the slope times the distance along the curve:
    // 2, 5.5 and 9.  Score 3's piece starts at 0.5 - 9 * 0.5/11 = 1/11.
    LIST list({1, 1, 1});
    float *a = list.note(1, 1, 6.0, 0.0);
    float *b = list.note(1, 1, 7.0, 0.5);
    float *c = list.note(3, 1, 3.0, 0.0);
    MAINLL *m_p = curve({a, b, c}, list.scores[0].staff_p[2]);
    chkcurve(m_p, -1.0);
    const double k = -0.5 / 11;
    const double d = 1.0 / 24;
    const struct {
        int score;
        std::vector<std::pair<double, double>> points;
    } expect[] = {
        {1, {{6.0, 0.0}, {7.0, 0.5}, {8.0, 0.5 + 2 * k}}},
        {2, {{1.0, 0.5 - d + 2 * k}, {4.5, 0.5 + d + 5.5 * k}, {8.0, 0.5 - d + 9 * k}}},
        {3, {{1.0, 1.0 / 11}, {2.0, 0.5 / 11 + std::sqrt(2.0) / 24}, {3.0, 0.0}}},
    };
    size_t n = 0;
    for (MAINLL *p = Mainllhc_p; p != nullptr; p = p->next) {
        if (p->str != S_CURVE) {
            continue;
        }
        ASSERT_LT(n, 3u);
        const auto &e = expect[n++];
        EXPECT_EQ(score_of(list, p), e.score);
        const CURVE *c_p = p->u.curve_p;
        EXPECT_EQ(c_p->curvetype, 2);
        ASSERT_EQ(c_p->ncoord, 3);
        for (size_t i = 0; i < 3; i++) {
            EXPECT_NEAR(c_p->coordlist[i].hor, e.points[i].first, 1e-5) << e.score << i;
            EXPECT_NEAR(c_p->coordlist[i].vert - list.staff_y(e.score, 1), e.points[i].second,
                        1e-5)
                << e.score << i;
        }
    }
    EXPECT_EQ(n, 3u);
}

TEST(Curvesplit, BulgesBecomePointsLeftOfTheDirection)
{
    // From (2, 0) to (4, 0) on one score: t = 2.  Bulges 2 and -3 steps put
    // points at a third and two thirds of the way, 2/24 left (up) and 3/24
    // right (down) of the direction.
    LIST list({1});
    float *a = list.note(1, 1, 2.0, 0.0);
    float *b = list.note(1, 1, 4.0, 0.0);
    MAINLL *m_p = curve({a, b}, list.scores[0].staff_p[2]);
    CURVE *c_p = m_p->u.curve_p;
    c_p->nbulge = 2;
    c_p->bulgelist = new float[2]{2.0f, -3.0f};
    chkcurve(m_p, -1.0);
    ASSERT_EQ(c_p->ncoord, 4);
    EXPECT_EQ(c_p->nbulge, 0);
    const double y = list.staff_y(1, 1);
    const double want[4][2] = {{2, 0}, {2 + 2.0 / 3, 2.0 / 24}, {2 + 4.0 / 3, -3.0 / 24}, {4, 0}};
    for (int i = 0; i < 4; i++) {
        EXPECT_NEAR(c_p->coordlist[i].hor, want[i][0], 1e-5) << i;
        EXPECT_NEAR(c_p->coordlist[i].vert - y, want[i][1], 1e-5) << i;
    }
}
