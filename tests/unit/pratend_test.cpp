// Chord grids printed at the end: each grid's name and grid at its place
// in the rows the layout arranged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/atend.h"
#include "core/defines.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/pratend.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

std::string pt(double inches)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", inches * 72.0);
    return buf;
}

std::string istr(const std::string &text)
{
    return std::string("\x01\x0c") + text;
}

class PrAtEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
            init_symtbl();
        }
    }
    // The grid list points into the test's own storage.
    void TearDown() override { Atend_info = ATEND_INFO{}; }
};

// Seven grids four to a row: the second row starts again at the first
// grid's x, one row distance lower; the name is centred on the grid's x
// with its baseline its descent above the grid's top; nothing starts a
// page when the grids are under the music.
TEST_F(PrAtEnd, RowsOfGrids)
{
    initstructs();
    Score.gridscale = 1.0f;
    set_staffscale(0);
    Printflag = YES;
    ps::Curr_font = 0;
    std::vector<GRID *> grids;
    for (int i = 0; i < 7; i++) {
        std::string name = istr("PA" + std::to_string(i));
        std::string text = istr("x 3 2 o 1 o");
        add_grid(strdup(name.c_str()), text.data());
        grids.push_back(findgrid(name.data()));
        ASSERT_NE(grids.back(), nullptr);
    }
    Atend_info = ATEND_INFO{};
    Atend_info.grids_used = 7;
    Atend_info.grid_p = grids.data();
    Atend_info.grids_per_row = 4;
    Atend_info.firstgrid_x = 1.5f;
    Atend_info.horz_sep = 1.8f;
    Atend_info.rows_per_leftpage = 1;
    Atend_info.firstgrid_y_left = 5.0f;
    Atend_info.vert_sep_left = 1.25f;
    Atend_info.rows_per_rightpage = 3;
    Atend_info.firstgrid_y_right = 9.0f;
    Curr_pageside = 1;

    std::string out;
    ps_capture(&out);
    pr_atend();
    ps_capture(nullptr);

    size_t at = 0;
    for (int i = 0; i < 7; i++) {
        const GRID *g_p = grids[i];
        float north = 0.0f;
        gridsize(g_p, -1, &north, nullptr, nullptr, nullptr);
        double x = 1.5 + (i % 4) * 1.8;
        double y = 5.0 - (i / 4) * 1.25;
        std::string name = "PA" + std::to_string(i);
        std::string want = pt(x - strwidth(g_p->name) / 2) + " " +
                           pt(y + north + strdescent(g_p->name)) + " moveto\n(" + name +
                           ") show\n";
        size_t found = out.find(want, at);
        ASSERT_NE(found, std::string::npos) << i << "\n" << out;
        at = found + want.size();
        size_t grid_at = out.find("] grid\n", at);
        ASSERT_NE(grid_at, std::string::npos) << i;
        // The grid's left string: x less half of the five spaces.
        std::string gx = pt(x - 5 * gridspace(-1) / 2) + " " + pt(y);
        EXPECT_NE(out.substr(at, grid_at - at).find(gx), std::string::npos)
            << i << "\n" << out.substr(at, grid_at - at);
    }
    EXPECT_EQ(out.find("showpage"), std::string::npos);
    Atend_info = ATEND_INFO{};
}

// Grids on pages of their own: when a page's rows are used up the next page
// starts with the feed's blocks for later pages, and the feed has its own
// blocks back afterwards, so the next walk prints the first page of grids
// the same way.
TEST_F(PrAtEnd, FeedBlocksGiveBack)
{
    initstructs();
    Score.gridscale = 1.0f;
    set_staffscale(0);
    Printflag = YES;
    std::vector<GRID *> grids;
    for (int i = 0; i < 3; i++) {
        std::string name = istr("PB" + std::to_string(i));
        std::string text = istr("x 3 2 o 1 o");
        add_grid(strdup(name.c_str()), text.data());
        grids.push_back(findgrid(name.data()));
    }
    BLOCKHEAD first_top{}, first_bot{}, later_top{}, later_bot{};
    FEED feed{};
    feed.pagefeed = YES;
    feed.top = feed.top_l = &first_top;
    feed.bot = feed.bot_l = &first_bot;
    feed.top2 = feed.top2_l = &later_top;
    feed.bot2 = feed.bot2_l = &later_bot;
    MAINLL node{};
    node.str = S_FEED;
    node.u.feed_p = &feed;
    MAINLL *head_p = Mainllhc_p, *tail_p = Mainlltc_p;
    Mainllhc_p = Mainlltc_p = &node;

    Atend_info = ATEND_INFO{};
    Atend_info.grids_used = 3;
    Atend_info.separate_page = YES;
    Atend_info.grid_p = grids.data();
    Atend_info.grids_per_row = 1;
    Atend_info.firstgrid_x = 1.5f;
    Atend_info.horz_sep = 1.8f;
    Atend_info.rows_per_leftpage = 2;
    Atend_info.firstgrid_y_left = 9.0f;
    Atend_info.vert_sep_left = 1.25f;
    Atend_info.rows_per_rightpage = 2;
    Atend_info.firstgrid_y_right = 9.0f;
    Atend_info.vert_sep_right = 1.25f;
    Curr_pageside = 1;
    std::string out;
    ps_capture(&out);
    pr_atend();
    ps_capture(nullptr);
    Mainllhc_p = head_p;
    Mainlltc_p = tail_p;
    Atend_info = ATEND_INFO{};

    EXPECT_EQ(feed.top, &first_top);
    EXPECT_EQ(feed.top_l, &first_top);
    EXPECT_EQ(feed.bot, &first_bot);
    EXPECT_EQ(feed.bot_l, &first_bot);
    // The third grid is the first row of the next page.
    EXPECT_NE(out.find("(PB2) show"), std::string::npos);
    float north = 0.0f;
    gridsize(grids[2], -1, &north, nullptr, nullptr, nullptr);
    EXPECT_NE(out.find(pt(9.0 + north + strdescent(grids[2]->name)) + " moveto\n(PB2) show"),
              std::string::npos)
        << out;
}

} // namespace
