// Input positions written before the items and the debug boxes of a page.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "postscript/debugbox.h"
#include "postscript/pagestate.h"
#include "psextra_fixture.h"

namespace {

class DebugBox : public PsPrinting {
protected:
    void SetUp() override
    {
        PsPrinting::SetUp();
        reset_linenum();
        Do_bbox = 0;
        // A line type already in force: the boxes then write only their own text.
        Last_linetype = LINE_NORMAL;
        Last_staffscale = 1.0f;
    }
};

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        n++;
    }
    return n;
}

TEST_F(DebugBox, InputPositions)
{
    pr_linenum("a.qev", 3);
    pr_linenum("a.qev", 4);
    pr_linenum("b(1)\\.qev", 7);
    EXPECT_EQ(out, "(a.qev) inputfile\n3 linenum\n4 linenum\n"
                   "(b\\(1\\)\\\\.qev) inputfile\n7 linenum\n");

    // A silent page writes nothing but still remembers the file.
    out.clear();
    Printflag = NO;
    pr_linenum("c.qev", 1);
    Printflag = YES;
    pr_linenum("c.qev", 2);
    EXPECT_EQ(out, "2 linenum\n");

    // A new walk names its file again.
    out.clear();
    prep_bbox();
    pr_linenum("c.qev", 5);
    EXPECT_EQ(out, "(c.qev) inputfile\n5 linenum\n");
}

TEST_F(DebugBox, RequestLetters)
{
    struct Case {
        const char *value;
        short bits;
    };
    const Case cases[] = {
        {nullptr, 0}, {"bn", 1 | 32}, {"nb", 1 | 32}, {"s", 64}, {"xyz", 0},
        {"bcfghnsu", 255}, {"u-u", 128},
    };
    for (const Case &c : cases) {
        Do_bbox = 0;
        if (c.value == nullptr) {
            unsetenv("QEV_BB");
        } else {
            setenv("QEV_BB", c.value, 1);
        }
        prep_bbox();
        EXPECT_EQ(Do_bbox, c.bits) << (c.value ? c.value : "(unset)");
    }
    // Bits are only added.
    setenv("QEV_BB", "b", 1);
    Do_bbox = 64;
    prep_bbox();
    EXPECT_EQ(Do_bbox, 65);
    unsetenv("QEV_BB");
}

TEST_F(DebugBox, OneBoxColourAndDash)
{
    float c[NUMCTYPE] = {};
    c[AW] = 1.0f;
    c[AE] = 2.0f;
    c[AS] = 3.0f;
    c[AN] = 3.5f;
    show_coord(c, 64);   // staffs: 0 50 80, dashed 5 3
    EXPECT_EQ(out, "gsave\n0.0 0.50 0.80 setrgbcolor\n[5 3] 0 setdash\n"
                   "newpath\n72.00 216.00 moveto\n72.00 252.00 lineto\n144.00 252.00 lineto\n"
                   "144.00 216.00 lineto\nclosepath\nstroke\ngrestore\n");
    out.clear();
    Last_linetype = LINE_NORMAL;
    show_coord(c, 4);    // scores: 50 50 0, solid
    EXPECT_EQ(out.substr(0, out.find("newpath")), "gsave\n0.50 0.50 0.0 setrgbcolor\n");
    out.clear();
    Last_linetype = LINE_NORMAL;
    show_coord(c, 32);   // notes: 0 0 100
    EXPECT_EQ(out.substr(0, out.find("newpath")), "gsave\n0.0 0.0 1.0 setrgbcolor\n");
}

// A page of two scores after a page of one: boxes of the last page only.
TEST_F(DebugBox, PageWalkStopsAtPageFeed)
{
    auto add = [](MAINLL *prev_p, short str) {
        MAINLL *m_p = new MAINLL{};
        m_p->str = str;
        m_p->prev = prev_p;
        if (prev_p != nullptr) {
            prev_p->next = m_p;
        }
        return m_p;
    };
    auto feed = [&](MAINLL *prev_p, short pagefeed) {
        MAINLL *m_p = add(prev_p, S_FEED);
        m_p->u.feed_p = new FEED{};
        m_p->u.feed_p->pagefeed = pagefeed;
        m_p->u.feed_p->c[AE] = 8.0f;
        m_p->u.feed_p->c[AN] = 10.0f;
        return m_p;
    };
    auto staff = [&](MAINLL *prev_p) {
        MAINLL *m_p = add(prev_p, S_STAFF);
        m_p->u.staff_p = new STAFF{};
        m_p->u.staff_p->staffno = 1;
        m_p->u.staff_p->visible = YES;
        GRPSYL *gs_p = new GRPSYL{};
        gs_p->nnotes = 2;
        gs_p->notelist = new NOTE[2]{};
        for (int n = 0; n < 2; n++) {
            gs_p->notelist[n].c = new float[NUMCTYPE]{};
        }
        m_p->u.staff_p->groups_p[0] = gs_p;
        return m_p;
    };
    auto bar = [&](MAINLL *prev_p) {
        MAINLL *m_p = add(prev_p, S_BAR);
        m_p->u.bar_p = new BAR{};
        return m_p;
    };
    MAINLL *m_p = feed(nullptr, YES);
    m_p = bar(staff(m_p));
    m_p = feed(m_p, YES);     // page 2 starts
    m_p = bar(staff(m_p));
    m_p = feed(m_p, NO);
    m_p = bar(staff(m_p));
    MAINLL *next_page_p = feed(m_p, YES);

    // Staff 1 and its voices selected, as without -s.
    Staff_vis[1] = 1;
    for (int v = 1; v <= MAXVOICES; v++) {
        Voice_vis[1][v] = 1;
    }
    Feednumber = 2;
    Curr_pageside = 2;
    Do_bbox = 1 | 4 | 8 | 32 | 64;
    show_bounding_boxes(next_page_p);
    // Two scores: 2 bars, 2 feeds, 2 staffs, 2 groups, 4 notes.
    EXPECT_EQ(count_of(out, "1.0 0.50 0.0 setrgbcolor"), 2);
    EXPECT_EQ(count_of(out, "0.50 0.50 0.0 setrgbcolor"), 2);
    EXPECT_EQ(count_of(out, "0.0 0.50 0.80 setrgbcolor"), 2);
    EXPECT_EQ(count_of(out, "1.0 0.0 0.0 setrgbcolor"), 2);
    EXPECT_EQ(count_of(out, "0.0 0.0 1.0 setrgbcolor"), 4);
    EXPECT_EQ(count_of(out, "gsave"), 12);

    // Classes with nothing of their kind on the page draw nothing.
    out.clear();
    Do_bbox = 2 | 128;
    show_bounding_boxes(next_page_p);
    EXPECT_EQ(out, "");

    if (have_gs()) {
        out.clear();
        Do_bbox = 255;
        show_bounding_boxes(next_page_p);
        EXPECT_EQ(render("", out), "");
    }
}

// The first page of a walk boxes its header and footer of the page's side
// and the feed's top and bottom blocks of that side.
TEST_F(DebugBox, BlocksOfTheFirstPage)
{
    MAINLL *m_p = new MAINLL{};
    m_p->str = S_FEED;
    m_p->u.feed_p = new FEED{};
    BLOCKHEAD top_r, bot_r, top_l;
    top_r.c[AN] = 10.0f;
    bot_r.c[AN] = 1.0f;
    top_l.c[AN] = 5.0f;
    m_p->u.feed_p->top_r = &top_r;
    m_p->u.feed_p->bot_r = &bot_r;
    m_p->u.feed_p->top_l = &top_l;
    Rightheader.c[AN] = 10.5f;
    Feednumber = 1;
    Curr_pageside = 2;
    Do_bbox = 16;
    MAINLL *after_p = new MAINLL{};
    after_p->str = S_BAR;
    after_p->u.bar_p = new BAR{};
    after_p->prev = m_p;
    m_p->next = after_p;
    show_bounding_boxes(after_p);
    // Right header, right footer, top_r, bot_r: four boxes; top_l none.
    EXPECT_EQ(count_of(out, "0.0 0.80 0.50 setrgbcolor"), 4) << out;
    EXPECT_NE(out.find("720.00 lineto"), std::string::npos) << out;   // top_r's north
    EXPECT_EQ(out.find("360.00 lineto"), std::string::npos) << out;   // not top_l's
    Rightheader.c[AN] = 0.0f;
}

} // namespace
