// Chord grids at the end.
#include "postscript/pratend.h"

#include "core/atend.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prfeed.h"
#include "postscript/prstring.h"
#include "text/measure.h"

namespace {

// The running state of the page being filled: y drops by sep and rows counts down after each full
// row, so a new page needs a fresh copy.
struct SIDE_VALUES {
    int rows = 0;
    double y = 0;
    double sep = 0;
};

// Chooses by Curr_pageside at the moment of the call, so the result holds only for the current
// page.
SIDE_VALUES side_values()
{
    const ATEND_INFO &info = Atend_info;
    if (Curr_pageside == 1) {
        return {info.rows_per_leftpage, info.firstgrid_y_left, info.vert_sep_left};
    }
    return {info.rows_per_rightpage, info.firstgrid_y_right, info.vert_sep_right};
}

} // namespace

void pr_atend()
{
    const ATEND_INFO &info = Atend_info;
    if (info.grids_used <= 0 || info.grid_p == nullptr) {
        return;
    }
    debug(512, "pr_atend");
    SIDE_VALUES side = side_values();
    double space = gridspace(-1);
    int column = 0;
    // Searches backwards for the nearest FEED; if there is none, feed_mll_p ends up null and the
    // grids run on without page breaks.
    MAINLL *feed_mll_p = Mainlltc_p;
    while (feed_mll_p != nullptr && feed_mll_p->str != S_FEED) {
        feed_mll_p = feed_mll_p->prev;
    }
    // Later pages of grids show the blocks of the pages after the first;
    // the FEED gets its own blocks back at the end, so that the next walk
    // of the main list prints the first page of grids the same way.
    FEED saved{};
    if (feed_mll_p != nullptr) {
        saved = *feed_mll_p->u.feed_p;
    }

    for (int g = 0; g < info.grids_used; g++) {
        const GRID *grid_p = info.grid_p[g];
        float north = 0.0f;
        gridsize(grid_p, -1, &north, nullptr, nullptr, nullptr);
        // x is the centre of the column; both the name and the grid are shifted left from it by
        // half their width.
        double x = info.firstgrid_x + column * info.horz_sep;
        pr_string(x - strwidth(grid_p->name) / 2.0, side.y + north + strdescent(grid_p->name),
                  grid_p->name, J_LEFT, nullptr, -1);
        // Strings have one gap fewer than their number: 6 strings span 5 spaces, so the grid
        // starts 2.5 spaces left of x.
        do_grid(x - (grid_p->numstr - 1) * space / 2.0, side.y, space, grid_p, -1, 1.0);

        column++;
        // The last grid never advances the row, so a full last row starts no empty page: with 8
        // grids, 4 per row, only g = 3 gets past here.
        if (column < info.grids_per_row || g + 1 >= info.grids_used) {
            continue;
        }
        column = 0;
        side.y -= side.sep;
        side.rows--;
        if (info.separate_page == YES && side.rows <= 0 && feed_mll_p != nullptr) {
            FEED *feed_p = feed_mll_p->u.feed_p;
            feed_p->top = feed_p->top2;
            feed_p->top_l = feed_p->top2_l;
            feed_p->top_r = feed_p->top2_r;
            feed_p->bot = feed_p->bot2;
            feed_p->bot_l = feed_p->bot2_l;
            feed_p->bot_r = feed_p->bot2_r;
            pr_feed(feed_mll_p);
            side = side_values();
        }
    }

    // Only the six block fields are put back; other changes to the FEED stay.
    if (feed_mll_p != nullptr) {
        FEED *feed_p = feed_mll_p->u.feed_p;
        feed_p->top = saved.top;
        feed_p->top_l = saved.top_l;
        feed_p->top_r = saved.top_r;
        feed_p->bot = saved.bot;
        feed_p->bot_l = saved.bot_l;
        feed_p->bot_r = saved.bot_r;
    }
}
