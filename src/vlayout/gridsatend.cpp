// Chord grids at the end: collected from the grid table, sorted by chord
// name and laid out in rows of even length, under the last page of music
// when they fit there, else on pages of their own.
#include "vlayout/gridsatend.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "text/ascii.h"
#include "text/measure.h"

// Picks the used grids out of the table, measures them for one cell size that holds the largest,
// and fills Atend_info with the array and its positions. grids_atend walks the table twice, sorts
// with compgrids, and settles the grids per row before choosing between the room under the music
// and separate pages. That choice decides which first-row positions and row counts are set: those
// of one page side under the music, those of both sides on separate pages. A later call that finds
// grids_used above zero replaces the array.
ATEND_INFO Atend_info;

namespace {

// Least distance between two grids, and between two rows.
constexpr double GRID_GAP = 1.0 / 12.0;
// One unscaled step: the unit of scorepad.
constexpr double STEPSIZE = 1.0 / 24.0;

// The accidental written after a chord's letter and how many characters
// the letter and accidental take.
int name_accidental(const char *name, int *len_p)
{
    // Tested before the switch, which would take a double flat for a single one and leave the
    // second '&' in the rest of the name. The name must not be empty, or name[1] would lie past
    // its terminator. The results rise from -2 to 2, so subtracting them puts A& before A and A
    // before A#.
    if (name[1] == '&' && name[2] == '&') {
        *len_p = 3;
        return -2;
    }
    switch (name[1]) {
    case '&':
        *len_p = 2;
        return -1;
    case '#':
        *len_p = 2;
        return 1;
    case 'x':
        *len_p = 2;
        return 2;
    default:
        *len_p = 1;
        return 0;
    }
}

double block_height(const BLOCKHEAD *block_p)
{
    return block_p != nullptr ? block_p->height : 0.0;
}

int rows_for(int grids, int per_row)
{
    // Division rounded up: 13 grids at 7 per row give 19 / 7 = 2 rows, at 6 per row 18 / 6 = 3.
    // per_row must be at least 1.
    return (per_row + grids - 1) / per_row;
}

} // namespace

int compgrids(const void *g1_p, const void *g2_p)
{
    const GRID *grid1_p = *static_cast<const GRID *const *>(g1_p);
    const GRID *grid2_p = *static_cast<const GRID *const *>(g2_p);
    // ascii_str keeps one result, so the first name is copied out.
    std::string name1 = std::string(ascii_str(grid1_p->name, NO, NO, MOD_CHORD)).substr(0, 99);
    const char *n1 = name1.c_str();
    // Points into the result ascii_str keeps, so no further call to it may come before the last
    // comparison.
    const char *n2 = ascii_str(grid2_p->name, NO, NO, MOD_CHORD);

    // An empty name sorts first, and returning here keeps name_accidental from reading past its
    // end.
    if (n1[0] == '\0' || n2[0] == '\0') {
        return (unsigned char)n1[0] - (unsigned char)n2[0];
    }
    int len1 = 1;
    int len2 = 1;
    int acc1 = name_accidental(n1, &len1);
    int acc2 = name_accidental(n2, &len2);
    int up1 = std::toupper((unsigned char)n1[0]);
    int up2 = std::toupper((unsigned char)n2[0]);
    if (up1 != up2) {
        return up1 - up2;
    }
    if (acc1 != acc2) {
        return acc1 - acc2;
    }
    int diff = strcasecmp(n1 + len1, n2 + len2);
    if (diff != 0) {
        return diff;
    }
    diff = std::strcmp(n1 + len1, n2 + len2);
    if (diff != 0) {
        return diff;
    }
    // Only the case of the first letter can still differ here; the capital comes first.
    return (unsigned char)n1[0] - (unsigned char)n2[0];
}

double grids_atend(double vertavail, int firstpageno, MAINLL *lastpage_feed_p,
                   MAINLL *gridsfeed_p)
{
    debug(32, "grids_atend vertavail=%f", vertavail);
    ATEND_INFO &info = Atend_info;
    if (info.grids_used <= 0) {
        return 0.0;
    }

    int side = page2side(firstpageno);

    // Counted again from the table, so the array always matches the grids
    // it is filled with.
    int count = 0;
    for (GRID *grid_p = nextgrid(nullptr); grid_p != nullptr; grid_p = nextgrid(grid_p)) {
        count += grid_p->used != 0 ? 1 : 0;
    }
    delete[] info.grid_p;
    // At least one element, even when no grid is used.
    info.grid_p = new (std::nothrow) GRID *[count > 0 ? count : 1];
    if (info.grid_p == nullptr) {
        l_no_mem(__FILE__, __LINE__);
    }
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
    count = 0;
    for (GRID *grid_p = nextgrid(nullptr); grid_p != nullptr; grid_p = nextgrid(grid_p)) {
        if (grid_p->used == 0) {
            continue;
        }
        info.grid_p[count++] = grid_p;
        float n = 0, s = 0, e = 0, w = 0;
        gridsize(grid_p, -1, &n, &s, &e, &w);
        double gnorth = n + strheight(grid_p->name);
        // The name is taken as centred on the grid's x, so a name wider than the grid widens the
        // cell by half its width on each side.
        double half = strwidth(grid_p->name) / 2.0;
        double geast = e > half ? e : half;
        double gwest = w < -half ? w : -half;
        north = gnorth > north ? gnorth : north;
        south = s < south ? s : south;
        east = geast > east ? geast : east;
        west = gwest < west ? gwest : west;
    }
    // Only the grids found are printed and counted from here on.
    info.grids_used = count;
    // grids_used is now 0 as well, so a further call returns at its first test.
    if (count == 0) {
        return 0.0;
    }
    std::qsort(info.grid_p, count, sizeof(GRID *), compgrids);

    double leftmargin = eff_leftmargin(nullptr);
    double width = Score.pagewidth / Score.scale - leftmargin - eff_rightmargin(nullptr);

    // A row of n grids has only n - 1 gaps, hence the gap added to the width: 7 inches with grids
    // 0.5 wide gives 7.083 / 0.583, so 12 per row.
    int per_row = (int)((width + GRID_GAP) / (east - west + GRID_GAP));
    if (per_row <= 0) {
        ufatal("chord grid is too wide to fit on a page");
    }
    int rows = rows_for(count, per_row);
    // Shorter rows while the number of rows stays: rows as even as they go.
    while (rows > 1 && per_row > 1) {
        if (rows_for(count, per_row - 1) > rows) {
            break;
        }
        // With 13 grids and 12 per row there are 2 rows; this goes down to 7 per row, giving rows
        // of 7 and 6, since 6 per row would need a third.
        per_row--;
    }

    info.grids_per_row = per_row;
    info.horz_sep = rows == 1 ? width / count : width / per_row;
    // Centres the cell's extent, not the grid's origin, in the first share of the width; west is
    // zero or negative.
    info.firstgrid_x = leftmargin + info.horz_sep / 2.0 - (east + west) / 2.0;

    double row_height = north - south + GRID_GAP;
    info.vert_sep_left = info.vert_sep_right = row_height;
    double height = rows * row_height - GRID_GAP;
    double pad = Score.minscpad * STEPSIZE;
    const FEED *gfeed_p = gridsfeed_p != nullptr ? gridsfeed_p->u.feed_p : nullptr;
    const FEED *lfeed_p = lastpage_feed_p != nullptr && lastpage_feed_p->str == S_FEED
                              ? lastpage_feed_p->u.feed_p
                              : nullptr;

    // A pagefeed already set on the grids' feed forces separate pages however much room is left.
    if (vertavail >= height && (gfeed_p == nullptr || gfeed_p->pagefeed == 0)) {
        // Under the music, above the footer of the last page of music.
        double y = Score.botmargin / Score.scale + height - north;
        // side belongs to the page after the music, so side 2 means the music ends on a left page.
        // When that next page is number 2, the music ends on page 1, which has footers of its own.
        if (side == 2) {
            double foot = (firstpageno == 2 ? Leftfooter : Leftfooter2).height;
            foot += block_height(lfeed_p != nullptr ? lfeed_p->bot_l : nullptr);
            if (foot > 0.0) {
                y += foot + pad;
            }
            info.firstgrid_y_left = y;
            info.rows_per_leftpage = rows;
        } else {
            double foot = (firstpageno == 2 ? Rightfooter : Rightfooter2).height;
            foot += block_height(lfeed_p != nullptr ? lfeed_p->bot_r : nullptr);
            if (foot > 0.0) {
                y += foot + pad;
            }
            info.firstgrid_y_right = y;
            info.rows_per_rightpage = rows;
        }
        info.separate_page = NO;
        return height;
    }

    if (gridsfeed_p == nullptr) {
        pfatal("no page feed for the chord grids at the end");
    }
    // From here on the feed starts a page, so a repeated call with it takes this branch again.
    gridsfeed_p->u.feed_p->pagefeed = YES;
    info.separate_page = YES;
    double top = Score.pageheight / Score.scale - Score.topmargin / Score.scale;
    double full = top - Score.botmargin / Score.scale;
    struct PAGESIDE {
        const BLOCKHEAD *header_p, *footer_p, *top_p, *bot_p;
        float *firsty_p, *sep_p;
        int *rows_p;
    };
    const PAGESIDE sides[2] = {
        {&Leftheader2, &Leftfooter2, gfeed_p->top2_l, gfeed_p->bot2_l, &info.firstgrid_y_left,
         &info.vert_sep_left, &info.rows_per_leftpage},
        {&Rightheader2, &Rightfooter2, gfeed_p->top2_r, gfeed_p->bot2_r, &info.firstgrid_y_right,
         &info.vert_sep_right, &info.rows_per_rightpage},
    };
    for (const PAGESIDE &ps : sides) {
        double head = ps.header_p->height + block_height(ps.top_p);
        double foot = ps.footer_p->height + block_height(ps.bot_p);
        double firsty = top - head - north;
        double free = full;
        if (head > 0.0) {
            firsty -= pad;
            free -= head + pad;
        }
        if (foot > 0.0) {
            free -= foot + pad;
        }
        // As with the columns, the last row needs no gap below it: 9 inches free at 1.5 per row
        // gives 9.083 / 1.5, so 6 rows.
        int page_rows = free > 0.0 ? (int)((free + GRID_GAP) / *ps.sep_p) : 0;
        if (page_rows <= 0) {
            ufatal("chords grids are too high to fit on a page");
        }
        // When the rows fill at least one page, they are spread so that the last one ends at the
        // bottom of the free height; in that example the separation grows from 1.5 to 1.514. Fewer
        // rows keep their natural distance.
        if (rows >= page_rows) {
            *ps.sep_p = (free + GRID_GAP) / page_rows;
        }
        *ps.firsty_p = firsty;
        *ps.rows_p = page_rows;
    }
    return 0.0;
}
