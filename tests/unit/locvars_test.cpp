// Location tags resolved to pages: the survey of where tagged items landed,
// items moved to their pages, and what happens to items whose tags were
// never placed, on small hand-built main lists.
#include <gtest/gtest.h>

#include <deque>
#include <utility>
#include <vector>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "vlayout/expr.h"
#include "vlayout/locvars.h"

namespace {

MAINLL *append(int type, int line = 3)
{
    MAINLL *m_p = newMAINLLstruct(type, line);
    m_p->inputfile = "t.qev";
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

// Coordinate arrays that outlive the test: the coordinate table keeps
// their addresses.
std::deque<std::vector<float>> &arrays()
{
    static std::deque<std::vector<float>> a;
    return a;
}

float *new_array()
{
    arrays().emplace_back(NUMCTYPE, 0.0f);
    return arrays().back().data();
}

EXPR *tag(float *c, int index)
{
    EXPR *e_p = new EXPR{};
    e_p->op = OP_TAG_REF;
    e_p->tagref = new TAGREF{c, static_cast<short>(index)};
    return e_p;
}

EXPR *op2(int op, EXPR *l, EXPR *r)
{
    EXPR *e_p = new EXPR{};
    e_p->op = op;
    e_p->left = l;
    e_p->right = r;
    return e_p;
}

// A point at tag c (x and y of the same tag), registered as the grammar
// registers it.
void point_at(INPCOORD *p, float *c)
{
    p->hor_p = c;
    p->vert_p = c;
    p->hexpr_p = tag(c, AX);
    p->vexpr_p = tag(c, AY);
    save_tag_ref(c, &p->hor_p);
    save_tag_ref(c, &p->vert_p);
}

// Pages of one score of one bar each: FEED (page feed from page 2 on),
// CLEFSIG with its pseudo bar, BAR with a tagged array.
struct PAGES {
    std::vector<MAINLL *> bars;

    explicit PAGES(int npages)
    {
        initstructs();
        Mainllhc_p = Mainlltc_p = nullptr;
        for (int p = 1; p <= npages; p++) {
            MAINLL *feed_p = append(S_FEED);
            feed_p->u.feed_p->pagefeed = p > 1 ? YES : NO;
            MAINLL *cs_p = append(S_CLEFSIG);
            cs_p->u.clefsig_p->bar_p = new_zeroed_record<BAR>();
            MAINLL *bar_p = append(S_BAR);
            add_coord(bar_p->u.bar_p->c, CT_BAR);
            bars.push_back(bar_p);
        }
    }
    ~PAGES() { Mainllhc_p = Mainlltc_p = nullptr; }
};

bool linked(const MAINLL *m_p)
{
    for (const MAINLL *x_p = Mainllhc_p; x_p != nullptr; x_p = x_p->next) {
        if (x_p == m_p) {
            return true;
        }
    }
    return false;
}

TEST(Locvars, PagesPastTheRangeOfAShortAreCountedAndReached)
{
    // 32800 pages: page numbers beyond 32767 still index the table of
    // insertion points and name the right page.
    constexpr int NPAGES = 32800;
    constexpr int TARGET = 32790;
    PAGES pages(NPAGES);
    MAINLL *line_p = append(S_LINE);
    float *c = pages.bars[TARGET - 1]->u.bar_p->c;
    point_at(&line_p->u.line_p->start, c);
    point_at(&line_p->u.line_p->end, c);
    MAINLL *pr_p = append(S_PRHEAD);
    PRINTDATA *pd_p = new PRINTDATA{};
    pd_p->inputfile = "t.qev";
    pd_p->inputlineno = 4;
    point_at(&pd_p->location, c);
    pr_p->u.prhead_p->printdata_p = pd_p;

    gather_coord_info();
    EXPECT_EQ(Total_pages, NPAGES);
    const COORD_INFO *info_p = find_coord(c);
    ASSERT_NE(info_p, nullptr);
    EXPECT_EQ(info_p->page, TARGET);
    EXPECT_EQ(info_p->score, 1);
    // The bar ending page TARGET - 1 leads on to the pseudo bar of TARGET.
    EXPECT_EQ(find_coord(pages.bars[TARGET - 2]->u.bar_p->c)->pseudo_bar_p,
              pages.bars[TARGET - 1]->prev->u.clefsig_p->bar_p);

    move2correct_page();
    // Both go just before the first bar of their page, the print (moved
    // second) ahead of the line; the emptied print entry is gone.
    MAINLL *bar_p = pages.bars[TARGET - 1];
    ASSERT_EQ(bar_p->prev->str, S_LINE);
    EXPECT_EQ(bar_p->prev, line_p);
    ASSERT_EQ(bar_p->prev->prev->str, S_PRHEAD);
    EXPECT_EQ(bar_p->prev->prev->u.prhead_p->printdata_p, pd_p);
    EXPECT_EQ(bar_p->prev->prev->inputlineno, 4);
    EXPECT_FALSE(linked(pr_p));
}

TEST(Locvars, ItemsWhoseTagsWereNeverPlacedAreDroppedButKept)
{
    PAGES pages(2);
    // A group's array registered but on no staff of the list: page 0.
    float *lost = new_array();
    add_coord(lost, CT_GRPSYL);
    MAINLL *line_p = append(S_LINE);
    point_at(&line_p->u.line_p->start, lost);
    point_at(&line_p->u.line_p->end, lost);
    MAINLL *pr_p = append(S_PRHEAD);
    PRINTDATA *kept_p = new PRINTDATA{};   // placed by _page only: stays
    point_at(&kept_p->location, _Page);
    PRINTDATA *lost_p = new PRINTDATA{};
    point_at(&lost_p->location, lost);
    kept_p->next = lost_p;
    pr_p->u.prhead_p->printdata_p = kept_p;

    gather_coord_info();
    move2correct_page();
    EXPECT_FALSE(linked(line_p));
    ASSERT_TRUE(linked(pr_p));
    EXPECT_EQ(pr_p->u.prhead_p->printdata_p, kept_p);
    EXPECT_EQ(kept_p->next, nullptr);
    // The table's references into the dropped items still name live places.
    int refs = 0;
    for (const COORD_REF *r_p = find_coord(lost)->refs; r_p != nullptr; r_p = r_p->next) {
        EXPECT_EQ(*r_p->ref_p, lost);
        refs++;
    }
    EXPECT_EQ(refs, 6);
}

TEST(Locvars, ForwardReferenceIsAFatalUserError)
{
    PAGES pages(2);
    // A line on page 1 whose start lies on page 2.
    MAINLL *line_p = newMAINLLstruct(S_LINE, 7);
    line_p->inputfile = "t.qev";
    insertMAINLL(line_p, pages.bars[0]->prev);
    point_at(&line_p->u.line_p->start, pages.bars[1]->u.bar_p->c);
    point_at(&line_p->u.line_p->end, pages.bars[1]->u.bar_p->c);
    gather_coord_info();
    EXPECT_EXIT(move2correct_page(), testing::ExitedWithCode(1),
                "t\\.qev: line 7:\n! Fatal user error: forward reference to location tag");
}

TEST(Locvars, SurveyChecksItsInput)
{
    float *c = new_array();
    COORD_INFO *info_p = add_coord(c, CT_NOTE);
    EXPECT_DEATH(save_coord_info(nullptr, CT_BAR, 1, 1, 0, nullptr, YES),
                 "invalid coordinate information");
    EXPECT_DEATH(save_coord_info(info_p, CT_BAR, 1, 1, 0, nullptr, YES),
                 "coordinate type mismatch");
    save_coord_info(info_p, CT_NOTE | CT_GRPSYL, 3, 2, 4, nullptr, NO);
    EXPECT_EQ(info_p->page, 3);
    EXPECT_EQ(info_p->score, 2);
    EXPECT_EQ(info_p->staffno, 4);
    EXPECT_NE(info_p->flags & CT_INVISIBLE, 0);
}

TEST(Locvars, FindTagRefSearchesLeftBeforeRight)
{
    float *a = new_array();
    float *b = new_array();
    EXPR *first_a = tag(a, AX);
    EXPR *second_a = tag(a, AY);
    EXPR *sqrt_p = new EXPR{};
    sqrt_p->op = OP_SQRT;
    sqrt_p->left = first_a;
    // (sqrt(a.x) + b.x) * a.y
    EXPR *tree = op2(OP_MUL, op2(OP_ADD, sqrt_p, tag(b, AX)), second_a);
    EXPECT_EQ(find_tag_ref(tree, a), first_a->tagref);
    EXPECT_EQ(find_tag_ref(tree, b), tree->left->right->tagref);
    EXPECT_EQ(find_tag_ref(tree, new_array()), nullptr);
    EXPECT_EQ(find_tag_ref(nullptr, a), nullptr);
}

TEST(Locvars, WinIsEachPagesMusicAreaFromTheFirstPageOn)
{
    initstructs();
    Score.pagewidth = 8.5f;
    Score.scale = 1.0f;
    Score.rightmargin = 0.5f;
    Score.leftmargin = 0.5f;
    Mainllhc_p = Mainlltc_p = nullptr;
    _Win[AN] = 99.0f;   // whatever an earlier use left there
    MAINLL *feed1_p = append(S_FEED);
    feed1_p->u.feed_p->music_top = 9.0f;
    feed1_p->u.feed_p->music_bot = 1.0f;
    MAINLL *pr1_p = append(S_PRHEAD);
    pr1_p->u.prhead_p->printdata_p = new PRINTDATA{};
    INPCOORD *loc1_p = &pr1_p->u.prhead_p->printdata_p->location;
    loc1_p->hexpr_p = tag(_Win, AE);
    loc1_p->vexpr_p = tag(_Win, AN);
    MAINLL *feed2_p = append(S_FEED);
    feed2_p->u.feed_p->pagefeed = YES;
    feed2_p->u.feed_p->music_top = 7.0f;
    feed2_p->u.feed_p->music_bot = 2.0f;
    MAINLL *pr2_p = append(S_PRHEAD);
    pr2_p->u.prhead_p->printdata_p = new PRINTDATA{};
    INPCOORD *loc2_p = &pr2_p->u.prhead_p->printdata_p->location;
    loc2_p->hexpr_p = tag(_Win, AW);
    loc2_p->vexpr_p = tag(_Win, AS);
    eval_all_exprs();
    EXPECT_FLOAT_EQ(loc1_p->hor, 8.0f);
    EXPECT_FLOAT_EQ(loc1_p->vert, 9.0f);
    EXPECT_FLOAT_EQ(loc2_p->hor, 0.5f);
    EXPECT_FLOAT_EQ(loc2_p->vert, 2.0f);
    Mainllhc_p = Mainlltc_p = nullptr;
}

TEST(Locvars, PointsPastTheEndOfTheBarsScoreCountFromTheNextPseudoBar)
{
    // Score 1 ends at 8.5 - 2 = 6.5 (its ending feed sets the margin),
    // score 2 at 8.0 (the default margin).  Bar e ends score 1 at 6.45; a
    // print in score 2 two steps right of it lies at 6.533, past score 1's
    // end though not past score 2's: it counts from score 2's pseudo bar,
    // 1.0 + 2/24.  One step right (6.492) stays at the bar.  Worked out
    // again, the far print's y, the top of "_win", is still that of its own
    // page (9), not of the page after (7).
    initstructs();
    Mainllhc_p = Mainlltc_p = nullptr;
    append(S_FEED)->u.feed_p->music_top = 9.0f;
    append(S_CLEFSIG)->u.clefsig_p->bar_p = new_zeroed_record<BAR>();
    MAINLL *e_p = append(S_BAR);
    float *e = e_p->u.bar_p->c;
    e[AX] = 6.45f;
    e[AY] = 5.0f;
    add_coord(e, CT_BAR);
    MAINLL *feed2_p = append(S_FEED);
    feed2_p->u.feed_p->rightmargin_mode = 1;
    feed2_p->u.feed_p->rightmargin = 2.0f;
    BAR *pbar_p = new_zeroed_record<BAR>();
    pbar_p->c[AX] = 1.0f;
    pbar_p->c[AY] = 3.0f;
    append(S_CLEFSIG)->u.clefsig_p->bar_p = pbar_p;
    MAINLL *pr_p = append(S_PRHEAD);
    PRINTDATA *far_p = new PRINTDATA{};
    PRINTDATA *near_p = new PRINTDATA{};
    far_p->next = near_p;
    pr_p->u.prhead_p->printdata_p = far_p;
    for (auto [pd_p, steps] : {std::pair{far_p, 2.0}, std::pair{near_p, 1.0}}) {
        EXPR *num_p = new EXPR{};
        num_p->op = OP_FLOAT;
        num_p->value = steps;
        point_at(&pd_p->location, e);
        pd_p->location.hexpr_p = op2(OP_ADD, pd_p->location.hexpr_p, num_p);
    }
    far_p->location.vert_p = _Win;
    far_p->location.vexpr_p = tag(_Win, AN);
    append(S_BAR);
    MAINLL *feed3_p = append(S_FEED);
    feed3_p->u.feed_p->pagefeed = YES;
    feed3_p->u.feed_p->music_top = 7.0f;
    append(S_CLEFSIG)->u.clefsig_p->bar_p = new_zeroed_record<BAR>();
    append(S_BAR);

    gather_coord_info();
    eval_all_exprs();
    move2pseudo();
    EXPECT_EQ(far_p->location.hor_p, pbar_p->c);
    EXPECT_EQ(far_p->location.vert_p, _Win);
    EXPECT_FLOAT_EQ(far_p->location.hor, 1.0f + 2.0f / 24.0f);
    EXPECT_FLOAT_EQ(far_p->location.vert, 9.0f);
    EXPECT_EQ(near_p->location.hor_p, e);
    EXPECT_FLOAT_EQ(near_p->location.hor, 6.45f + 1.0f / 24.0f);
    EXPECT_FLOAT_EQ(near_p->location.vert, 5.0f);
    Mainllhc_p = Mainlltc_p = nullptr;
}

}  // namespace
