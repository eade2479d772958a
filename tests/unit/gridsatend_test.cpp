// Chord grids at the end: their print order and their arrangement in rows
// and pages.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/atend.h"
#include "core/defines.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"
#include "vlayout/gridsatend.h"

namespace {

std::string istr(const std::string &text)
{
    return std::string("\x01\x0c") + text;
}

class GridsAtEnd : public ::testing::Test {
protected:
    std::vector<GRID *> made;
    MAINLL gridsfeed{};
    FEED feed{};
    MAINLL lastfeed{};
    FEED last{};
    int saved_side = 1;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
            init_symtbl();
        }
        initstructs();
        Score.gridscale = 1.0f;
        saved_side = Firstpageside;
        gridsfeed.str = S_FEED;
        gridsfeed.u.feed_p = &feed;
        lastfeed.str = S_FEED;
        lastfeed.u.feed_p = &last;
        Atend_info = ATEND_INFO{};
    }
    void TearDown() override
    {
        // The grid table lives on; its grids are no longer printed.
        for (GRID *g_p : made) {
            g_p->used = 0;
        }
        Atend_info = ATEND_INFO{};
        Firstpageside = saved_side;
    }

    // n grids of six strings, used, with names unique to this test.
    void use_grids(int n, const std::string &prefix)
    {
        for (int i = 0; i < n; i++) {
            std::string name = istr(prefix + std::to_string(i));
            std::string text = istr("x 3 2 o 1 o");
            add_grid(strdup(name.c_str()), text.data());
            GRID *g_p = findgrid(name.data());
            ASSERT_NE(g_p, nullptr);
            g_p->used = 1;
            made.push_back(g_p);
        }
        Atend_info.grids_used = n;
    }
    // Page width that holds `fit` grid widths (each with its 1/12 gap)
    // between half-inch margins.
    double width_for(double fit)
    {
        float e = 0, w = 0;
        gridsize(made[0], -1, nullptr, nullptr, &e, &w);
        double each = e - w + 1 / 12.0;
        double width = fit * each - 1 / 12.0;
        Score.leftmargin = 0.5f;
        Score.rightmargin = 0.5f;
        Score.pagewidth = static_cast<float>(width + 1.0);
        return width;
    }
};

// Seven grids that fit four to a row stay four and three; five come out
// three and two (fewer per row while the rows stay two); a single row
// spreads its grids over the whole width.
TEST_F(GridsAtEnd, RowsAsEvenAsTheyGo)
{
    struct {
        int grids;
        int per_row;
        int divide;  // the width is shared out in this many parts
    } cases[] = {
        {7, 4, 4},
        {5, 3, 3},
        {3, 4, 3},
        {4, 4, 4},
    };
    int n = 0;
    for (const auto &c : cases) {
        for (GRID *g_p : made) {
            g_p->used = 0;
        }
        use_grids(c.grids, "R" + std::to_string(n++) + "_");
        double width = width_for(4.4);
        double height = grids_atend(100.0, 2, &lastfeed, &gridsfeed);
        EXPECT_GT(height, 0.0) << c.grids;
        EXPECT_EQ(Atend_info.separate_page, NO);
        EXPECT_EQ(Atend_info.grids_per_row, c.per_row) << c.grids;
        EXPECT_NEAR(Atend_info.horz_sep, width / c.divide, 1e-5) << c.grids;
        // The grids are symmetric about their point: each is centred in its
        // share of the width.
        EXPECT_NEAR(Atend_info.firstgrid_x, 0.5 + width / c.divide / 2, 1e-5) << c.grids;
    }
}

// Grids that do not fit under the music, or whose feed begins a page,
// get pages of their own; the feed is made a page feed.
TEST_F(GridsAtEnd, OwnPages)
{
    use_grids(3, "P_");
    width_for(4.4);
    feed.pagefeed = YES;
    EXPECT_EQ(grids_atend(100.0, 2, &lastfeed, &gridsfeed), 0.0);
    EXPECT_EQ(Atend_info.separate_page, YES);

    feed.pagefeed = NO;
    EXPECT_EQ(grids_atend(0.1, 2, &lastfeed, &gridsfeed), 0.0);
    EXPECT_EQ(Atend_info.separate_page, YES);
    EXPECT_EQ(feed.pagefeed, YES);
    EXPECT_GT(Atend_info.rows_per_leftpage, 1);
    EXPECT_EQ(Atend_info.rows_per_leftpage, Atend_info.rows_per_rightpage);
}

// Under the music of a last page with a footer, the grids sit a minimum
// scorepad above the footer and the page's bottom block.
TEST_F(GridsAtEnd, AboveTheFooter)
{
    use_grids(1, "F_");
    width_for(4.4);
    BLOCKHEAD bot{};
    bot.height = 0.25f;
    last.bot_r = &bot;
    double saved = Rightfooter2.height;
    Rightfooter2.height = 0.5f;
    // The page after the last page of music is page 3, on the side of page
    // 1 (left): the music ends on page 2, a right page.
    Firstpageside = 1;
    double height = grids_atend(100.0, 3, &lastfeed, &gridsfeed);
    float n = 0, s = 0;
    gridsize(made[0], -1, &n, &s, nullptr, nullptr);
    EXPECT_EQ(Atend_info.rows_per_rightpage, 1);
    double north = n + strheight(made[0]->name);
    EXPECT_NEAR(height, north - s, 1e-5);
    EXPECT_NEAR(Atend_info.firstgrid_y_right,
                Score.botmargin + height - north + 0.75 + Score.minscpad / 24.0, 1e-5);
    Rightfooter2.height = static_cast<float>(saved);
}

// Print order: letter, then accidental (double flat .. double sharp), then
// the rest of the name without and with regard to case.
TEST_F(GridsAtEnd, Order)
{
    struct {
        const char *a;
        const char *b;
    } before[] = {
        {"C", "Cm"}, {"Cm", "C#"}, {"B&", "B"}, {"A", "a"}, {"B&&", "B&"},
        {"C#", "Cx"}, {"A7", "Am"}, {"Am", "B"}, {"aM", "am"}, {"", "A"},
    };
    for (const auto &c : before) {
        std::string na = istr(c.a), nb = istr(c.b);
        GRID ga{}, gb{};
        ga.name = na.data();
        gb.name = nb.data();
        const GRID *pa = &ga, *pb = &gb;
        EXPECT_LT(compgrids(&pa, &pb), 0) << c.a << " " << c.b;
        EXPECT_GT(compgrids(&pb, &pa), 0) << c.a << " " << c.b;
        EXPECT_EQ(compgrids(&pa, &pa), 0) << c.a;
    }
}

} // namespace
