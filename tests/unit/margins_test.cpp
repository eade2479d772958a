// Built-in areas, margins in effect, page sides, off-page warnings, and the
// heights and windows of blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/place.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"
#include "vlayout/blockheights.h"

namespace {

void setup()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
    }
    if (Blockcoord_p_p == nullptr) {
        init_charinfo_table();
        init_symtbl();
    }
    initstructs();
    Mainllhc_p = Mainlltc_p = nullptr;
    set_win_coord(nullptr);
}

MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 1);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

std::deque<EXPR> Nodes;
std::deque<TAGREF> Refs;

EXPR *num(double v)
{
    Nodes.push_back(EXPR{OP_FLOAT, nullptr, v, nullptr, nullptr, nullptr});
    return &Nodes.back();
}
EXPR *at(float *coords, int index, double plus)
{
    Refs.push_back(TAGREF{coords, static_cast<short>(index)});
    Nodes.push_back(EXPR{OP_TAG_REF, nullptr, 0.0, &Refs.back(), nullptr, nullptr});
    EXPR *ref_p = &Nodes.back();
    Nodes.push_back(EXPR{OP_ADD, ref_p, 0.0, nullptr, num(plus), nullptr});
    return &Nodes.back();
}

// A text item of font 1 at 12 points placed at the given trees.
PRINTDATA *item(const char *text, int just, EXPR *x, EXPR *y)
{
    auto *pd_p = new PRINTDATA{};
    size_t len = std::strlen(text);
    pd_p->string = new char[len + 3];
    pd_p->string[0] = 1;
    pd_p->string[1] = 12;
    std::memcpy(pd_p->string + 2, text, len + 1);
    pd_p->justifytype = static_cast<short>(just);
    pd_p->location.hexpr_p = x;
    pd_p->location.vexpr_p = y;
    return pd_p;
}

}  // namespace

TEST(Margins, CurAndWin)
{
    setup();
    set_cur(1.5, 2.5);
    EXPECT_EQ(_Cur[AX], 1.5f);
    EXPECT_EQ(_Cur[AE], 1.5f);
    EXPECT_EQ(_Cur[AW], 1.5f);
    EXPECT_EQ(_Cur[AY], 2.5f);
    EXPECT_EQ(_Cur[AN], 2.5f);
    EXPECT_EQ(_Cur[AS], 2.5f);
    set_win(10, 2, 8, 1);
    EXPECT_EQ(_Win[AY], 6.0f);
    EXPECT_EQ(_Win[AX], 4.5f);
    // With a block bound, "_win" is the block's window.
    float block[NUMCTYPE] = {};
    set_win_coord(block);
    set_win(4, 2, 3, 1);
    EXPECT_EQ(block[AN], 4.0f);
    EXPECT_EQ(block[AY], 3.0f);
    EXPECT_EQ(_Win[AN], 10.0f);
    set_win_coord(nullptr);
}

TEST(Margins, PageSides)
{
    setup();
    const struct {
        int first, page, side;
    } cases[] = {{1, 1, 1}, {1, 2, 2}, {1, 3, 1}, {2, 1, 2}, {2, 2, 1}, {2, 5, 2}};
    int saved = Firstpageside;
    for (const auto &c : cases) {
        Firstpageside = c.first;
        EXPECT_EQ(page2side(c.page), c.side) << c.first << " " << c.page;
    }
    Firstpageside = saved;
}

TEST(Margins, MarginsInEffect)
{
    setup();
    Score.scale = 2.0f;
    Score.leftmargin = 1.0f;
    Score.rightmargin = 0.6f;
    EXPECT_DOUBLE_EQ(eff_leftmargin(nullptr), 0.5);
    EXPECT_FLOAT_EQ(eff_rightmargin(nullptr), 0.3f);

    MAINLL *feed1 = append(S_FEED);
    MAINLL *block = append(S_BLOCKHEAD);
    MAINLL *feed2 = append(S_FEED);
    MAINLL *staff = append(S_STAFF);
    feed1->u.feed_p->leftmargin_mode = 1;
    feed1->u.feed_p->leftmargin = 2.0f;
    EXPECT_DOUBLE_EQ(eff_leftmargin(block), 1.0);
    EXPECT_DOUBLE_EQ(eff_leftmargin(staff), 0.5);   // feed2 has no override
    // Walking forward: the next FEED's override; none after the last one.
    feed2->u.feed_p->rightmargin_mode = 1;
    feed2->u.feed_p->rightmargin = 1.0f;
    EXPECT_DOUBLE_EQ(eff_rightmargin(block), 0.5);
    EXPECT_FLOAT_EQ(eff_rightmargin(staff), 0.3f);
    // Automatic after a block: dropped, the score's value.
    feed2->u.feed_p->rightmargin_mode = 3;
    EXPECT_FLOAT_EQ(eff_rightmargin(block), 0.3f);
    EXPECT_EQ(feed2->u.feed_p->rightmargin_mode, 0);
    // Automatic after music: not known yet.
    MAINLL *feed3 = append(S_FEED);
    feed3->u.feed_p->rightmargin_mode = 3;
    EXPECT_EQ(eff_rightmargin(staff), -2.0);
    // No FEED before an automatic one.
    Mainllhc_p = feed3;
    feed3->prev = nullptr;
    EXPECT_DEATH(eff_rightmargin(feed3), "eff_rightmargin fell off main linked list");
}

TEST(Margins, OffPageWarnings)
{
    setup();
    Score.scale = 2.0f;   // a page of 4.25 by 5.5 inches
    INPCOORD c;
    c.hor = -0.5f;
    c.vert = 6.0f;
    testing::internal::CaptureStderr();
    EXPECT_EQ(inpc_x(&c, "f.qev", 4), -0.5);
    EXPECT_EQ(inpc_y(&c, "f.qev", 4), 6.0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("x value of -1.000000 is off the page"), std::string::npos) << err;
    EXPECT_NE(err.find("y value of 12.000000 is off the page"), std::string::npos) << err;
    // No place known: no warning.
    testing::internal::CaptureStderr();
    inpc_x(&c, nullptr, 4);
    inpc_y(&c, "f.qev", -1);
    c.hor = 4.0f;
    inpc_x(&c, "f.qev", 4);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(Blockheights, ItemsFollowCurAndGrowTheWindow)
{
    setup();
    // Page 8.5 by 11, margins 0.5.
    BLOCKHEAD block;
    PRINTDATA *first = item("Ab", J_NONE, at(_Cur, AX, 0), at(_Cur, AY, -12));
    PRINTDATA *second = item("cd", J_NONE, at(_Cur, AX, 0), at(_Cur, AY, 0));
    PRINTDATA *right = item("ef", J_RIGHT, at(block.c, AE, 0), at(block.c, AS, -24));
    first->next = second;
    second->next = right;
    block.printdata_p = first;
    set_height_blockhead(&block, C_BLOCK, nullptr);

    // The first item starts at the left margin, half an inch below the top
    // margin; the second starts where the first ended.
    EXPECT_FLOAT_EQ(first->location.hor, 0.5f);
    EXPECT_FLOAT_EQ(first->location.vert, 10.0f);
    EXPECT_FLOAT_EQ(second->location.hor, static_cast<float>(0.5 + strwidth(first->string)));
    // The right-justified item ends at the window's east (8.0); its y is one
    // inch below the window's south, which the second item moved down.
    double second_bottom = second->location.vert - strdescent(second->string);
    EXPECT_FLOAT_EQ(right->location.hor, 8.0f);
    EXPECT_FLOAT_EQ(right->location.vert, static_cast<float>(second_bottom - 1.0));
    EXPECT_FLOAT_EQ(_Cur[AX], 8.0f);
    double lowest = right->location.vert - strdescent(right->string);
    EXPECT_FLOAT_EQ(block.height, static_cast<float>(11.0 - lowest - 0.5));
    EXPECT_FLOAT_EQ(block.c[AS], static_cast<float>(lowest));
    EXPECT_FLOAT_EQ(block.c[AN], 10.5f);
    EXPECT_FLOAT_EQ(block.c[AW], 0.5f);
    EXPECT_FLOAT_EQ(block.c[AE], 8.0f);
    EXPECT_EQ(Context, C_BLOCK);

    // A block without items: height 0, its window a line at the top margin.
    BLOCKHEAD empty;
    set_height_blockhead(&empty, C_TOP, nullptr);
    EXPECT_EQ(empty.height, 0.0f);
    EXPECT_FLOAT_EQ(empty.c[AN], 10.5f);
    EXPECT_FLOAT_EQ(empty.c[AS], 10.5f);
}

TEST(Blockheights, PostScriptItemTakesNoRoom)
{
    setup();
    BLOCKHEAD block;
    PRINTDATA *ps = item("0 0 moveto", J_NONE, at(_Cur, AX, 0), at(_Cur, AY, -12));
    ps->isPostScript = YES;
    ps->string = const_cast<char *>("0 0 moveto");
    PRINTDATA *text = item("x", J_NONE, at(_Cur, AX, 0), at(_Cur, AY, 0));
    ps->next = text;
    block.printdata_p = ps;
    set_height_blockhead(&block, C_BLOCK, nullptr);
    EXPECT_EQ(ps->width, 0.0f);
    EXPECT_FLOAT_EQ(text->location.hor, 0.5f);
    EXPECT_FLOAT_EQ(text->location.vert, 10.0f);
}

TEST(Blockheights, FooterWindowAtThePageBottomAndMusicWindow)
{
    setup();
    Footer = BLOCKHEAD{};
    Header = BLOCKHEAD{};
    Footer.printdata_p = item("foot", J_NONE, at(_Cur, AX, 0), at(_Cur, AY, -12));
    Header.printdata_p = item("head", J_NONE, at(_Cur, AX, 0), at(_Cur, AY, -12));
    calc_block_heights();
    double h = 0.5 + strdescent(Footer.printdata_p->string);
    EXPECT_FLOAT_EQ(Footer.height, static_cast<float>(h));
    EXPECT_FLOAT_EQ(Footer.c[AS], 0.5f);
    EXPECT_FLOAT_EQ(Footer.c[AN], static_cast<float>(0.5 + h));
    EXPECT_FLOAT_EQ(_Page[AN], 11.0f);
    EXPECT_FLOAT_EQ(_Page[AX], 4.25f);
    EXPECT_FLOAT_EQ(_Win[AN], static_cast<float>(10.5 - Header.height));
    EXPECT_FLOAT_EQ(_Win[AS], static_cast<float>(0.5 + h));
    EXPECT_EQ(Context, C_MUSIC);
    Footer = BLOCKHEAD{};
    Header = BLOCKHEAD{};
}

TEST(Blockheights, HeadersAndFootersOfEachPageSide)
{
    setup();
    // "A" one inch below the top margin: y 9.5, bottom 9.5 less its descent.
    const struct {
        BLOCKHEAD *block_p;
        bool footer;
    } blocks[] = {{&Leftheader, false}, {&Rightheader, false}, {&Leftfooter, true},
                  {&Rightfooter2, true}};
    for (const auto &b : blocks) {
        *b.block_p = BLOCKHEAD{};
        b.block_p->printdata_p = item("A", J_NONE, at(b.block_p->c, AW, 0),
                                      at(b.block_p->c, AN, -24));
    }
    calc_block_heights();
    double h = 1.0 + strdescent(Leftheader.printdata_p->string);
    for (const auto &b : blocks) {
        EXPECT_FLOAT_EQ(b.block_p->height, static_cast<float>(h));
        EXPECT_FLOAT_EQ(b.block_p->printdata_p->location.vert, 9.5f);
        if (b.footer) {
            // Moved to the bottom of the page once its height is known.
            EXPECT_FLOAT_EQ(b.block_p->c[AS], 0.5f);
            EXPECT_FLOAT_EQ(b.block_p->c[AN], static_cast<float>(0.5 + h));
        } else {
            EXPECT_FLOAT_EQ(b.block_p->c[AN], 10.5f);
            EXPECT_FLOAT_EQ(b.block_p->c[AS], static_cast<float>(10.5 - h));
        }
        *b.block_p = BLOCKHEAD{};
    }
}
