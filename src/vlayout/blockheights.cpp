// Block heights: each block's items are placed once, from the top margin
// down, advancing "_cur" across them, so the block's lowest point and with
// it its height are known before the vertical layout reserves room for it.
#include "vlayout/blockheights.h"

#include <algorithm>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "text/fonts.h"
#include "text/measure.h"
#include "vlayout/expr.h"

namespace {

// Measures blocks by a trial placement at the top of the page and leaves each with a height and a
// window. Score's lengths are divided by its scale first, so that they share one unit with the
// text widths. calc_block_heights measures the headers and footers, then walks the main list for
// the blocks of each FEED and of the music, applying settings on the way. The heights it meets
// first are then taken off the page to give the first music window. Context and the window binding
// are shared state that each measurement changes.
double page_height() { return Score.pageheight / Score.scale; }
double page_width() { return Score.pagewidth / Score.scale; }
double top_margin() { return Score.topmargin / Score.scale; }
double bot_margin() { return Score.botmargin / Score.scale; }
double score_left() { return Score.leftmargin / Score.scale; }
double score_right() { return Score.rightmargin / Score.scale; }

// Descent of an item's string below the normal descent of its font and size.
double extra_descent(const char *string)
{
    if (string == nullptr || string[0] == '\0') {
        return 0.0;
    }
    // The first two bytes of a string are its font and size. If the normal descent is 0.04 and the
    // string reaches 0.07, the result is 0.03.
    double normal = fontdescent(static_cast<unsigned char>(string[0]),
                                static_cast<unsigned char>(string[1]));
    return std::max(0.0, strdescent(string) - normal);
}

// The left- and right-page forms and the blocks of a FEED, with the
// context each is placed in.
struct FEEDBLOCK {
    BLOCKHEAD *FEED::*block;
    int context;
};
// Member pointers let one loop measure these blocks for any FEED. The left and right forms share
// the context of the plain one.
constexpr FEEDBLOCK Feedblocks[] = {
    {&FEED::top, C_TOP},       {&FEED::top2, C_TOP2},     {&FEED::bot, C_BOTTOM},
    {&FEED::bot2, C_BOTTOM2},  {&FEED::top_l, C_TOP},     {&FEED::top2_l, C_TOP2},
    {&FEED::bot_l, C_BOTTOM},  {&FEED::bot2_l, C_BOTTOM2}, {&FEED::top_r, C_TOP},
    {&FEED::top2_r, C_TOP2},   {&FEED::bot_r, C_BOTTOM},  {&FEED::bot2_r, C_BOTTOM2},
};

}  // namespace

void set_height_blockhead(BLOCKHEAD *block_p, int context, MAINLL *mll_p)
{
    Context = context;
    // Binds the window to this block's coordinates, so the set_win calls below write into the
    // block. The binding is dropped at the end, or the next window would overwrite this one.
    set_win_coord(block_p->c);

    const char *file = mll_p != nullptr ? mll_p->inputfile : nullptr;
    int line = mll_p != nullptr ? mll_p->inputlineno : -1;
    double top = page_height() - top_margin();
    // A header or footer has no node, so no following record to read.
    double east = page_width() - eff_rightmargin(mll_p != nullptr ? mll_p->next : nullptr);
    double west = eff_leftmargin(mll_p);
    // The window starts with no height and grows down as items reach lower.
    set_win(top, top, east, west);
    double usable = east - west;

    double lowest = top;
    if (block_p->printdata_p != nullptr) {
        set_cur(eff_leftmargin(nullptr), top);
    }
    for (PRINTDATA *pd_p = block_p->printdata_p; pd_p != nullptr; pd_p = pd_p->next) {
        // PostScript text is not a string to measure: it takes no room.
        bool measured = pd_p->isPostScript == NO && pd_p->string != nullptr;
        if (measured &&
            (pd_p->justifytype == J_RAGGED || pd_p->justifytype == J_PARAGRAPH)) {
            // The wrapped string replaces the original and must do so before width and descent are
            // taken, since both depend on the line breaks.
            pd_p->string = split_string(pd_p->string, usable);
        }
        double width = measured ? strwidth(pd_p->string) : 0.0;
        // A paragraph takes the full usable width even when its text is shorter.
        if (pd_p->justifytype == J_PARAGRAPH && measured && width < usable) {
            width = usable;
        }
        pd_p->width = static_cast<float>(width);
        double offset = 0.0;
        if (pd_p->justifytype == J_RIGHT) {
            offset = width;
        } else if (pd_p->justifytype == J_CENTER) {
            offset = width / 2.0;
        }

        // Evaluated in list order, because a location may refer to the cursor that the previous
        // item left.
        eval_coord(&pd_p->location, file, line);
        double x = inpc_x(&pd_p->location, file, line);
        double y = inpc_y(&pd_p->location, file, line);
        // The location names the right end or the centre for those justifications, so the cursor
        // is first moved back to the left end. A centred item of width 2 at x 8 starts at 7, and
        // the cursor ends at 9.
        set_cur(x - offset, y);

        double bottom = y - (measured ? strdescent(pd_p->string) : 0.0);
        if (bottom < lowest) {
            lowest = bottom;
            set_win(top, bottom, page_width() - score_right(), score_left());
        }
        double extra = measured ? extra_descent(pd_p->string) : 0.0;
        // Lowers the cursor for text deeper than one normal line, so an item placed from the
        // cursor starts level with the last line.
        set_cur(_Cur[AX] + width, _Cur[AY] - extra);
    }

    // The distance from the top margin to the lowest point. A page of 11 with a top margin of 0.5
    // and a lowest point of 9.75 gives 0.75.
    block_p->height =
        block_p->printdata_p != nullptr ? static_cast<float>(page_height() - lowest - top_margin())
                                        : 0.0f;
    // Footers were measured from the top like the rest, so their window is moved to the bottom
    // margin. With a margin of 0.5 and a height of 0.75 it spans 0.5 to 1.25.
    if (context == C_FOOTER || context == C_FOOTER2) {
        set_win(bot_margin() + block_p->height, bot_margin(), page_width() - score_right(),
                score_left());
    }
    set_win_coord(nullptr);
}

void calc_block_heights()
{
    debug(2, "calc_block_heights");

    const struct {
        BLOCKHEAD *block_p;
        int context;
    } globals[] = {
        {&Header, C_HEADER},          {&Footer, C_FOOTER},          {&Header2, C_HEADER2},
        {&Footer2, C_FOOTER2},        {&Leftheader, C_HEADER},      {&Leftfooter, C_FOOTER},
        {&Leftheader2, C_HEADER2},    {&Leftfooter2, C_FOOTER2},    {&Rightheader, C_HEADER},
        {&Rightfooter, C_FOOTER},     {&Rightheader2, C_HEADER2},   {&Rightfooter2, C_FOOTER2},
    };
    for (const auto &g : globals) {
        set_height_blockhead(g.block_p, g.context, nullptr);
    }

    Context = C_MUSIC;
    _Page[AN] = static_cast<float>(page_height());
    _Page[AS] = 0.0f;
    _Page[AE] = static_cast<float>(page_width());
    _Page[AW] = 0.0f;
    _Page[AX] = static_cast<float>(page_width() / 2.0);
    _Page[AY] = static_cast<float>(page_height() / 2.0);

    int side = page2side(1);
    // -1 marks that no block was found yet, so a block of height 0 still counts as the first.
    double first_top = -1.0, first_bot = -1.0;
    initstructs();
    for (MAINLL *mll_p = Mainllhc_p; mll_p != nullptr; mll_p = mll_p->next) {
        switch (mll_p->str) {
        case S_SSV:
            asgnssv(mll_p->u.ssv_p);
            break;
        case S_FEED: {
            FEED *feed_p = mll_p->u.feed_p;
            // Measures every form that is present, not just the one for a given side, because the
            // pages are not laid out yet.
            for (const FEEDBLOCK &fb : Feedblocks) {
                if (feed_p->*fb.block != nullptr) {
                    set_height_blockhead(feed_p->*fb.block, fb.context, mll_p);
                }
            }
            // The plain block wins over the left and right forms, which are chosen by the side of
            // page 1.
            BLOCKHEAD *top_p = feed_p->top != nullptr ? feed_p->top
                                                      : (side == 1 ? feed_p->top_l : feed_p->top_r);
            BLOCKHEAD *bot_p = feed_p->bot != nullptr ? feed_p->bot
                                                      : (side == 1 ? feed_p->bot_l : feed_p->bot_r);
            if (first_top < 0.0 && top_p != nullptr) {
                first_top = top_p->height;
            }
            if (first_bot < 0.0 && bot_p != nullptr) {
                first_bot = bot_p->height;
            }
            break;
        }
        case S_BLOCKHEAD:
            set_height_blockhead(mll_p->u.blockhead_p, C_BLOCK, mll_p);
            // The call above left Context at C_BLOCK.
            Context = C_MUSIC;
            break;
        default:
            break;
        }
    }
    Context = C_MUSIC;

    // Only positive heights count, which keeps the -1 markers out. From 11, a margin of 0.5, a
    // header of 0.75 and a top block of 0.25 put the window's top at 9.5.
    set_win(page_height() - top_margin() - Header.height - (first_top > 0.0 ? first_top : 0.0),
            bot_margin() + Footer.height + (first_bot > 0.0 ? first_bot : 0.0),
            page_width() - score_right(), score_left());
}
