// Input positions and debug boxes.
#include "postscript/debugbox.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "core/symtbl.h"
#include "postscript/emit.h"
#include "postscript/pagestate.h"
#include "postscript/prstring.h"
#include "postscript/psout.h"

// Writes source positions into the output and draws coloured outlines around laid-out items. At
// the start of a walk prep_bbox turns the letters of QEV_BB into bits of Do_bbox. At the end of a
// page show_bounding_boxes goes back through the main list and hands the coordinates of the
// requested classes to show_coord, which takes colour and dash from one table. pr_linenum works
// apart from the boxes and shares only Last_fname with the two functions that clear it.
short Do_bbox = 0;

namespace {

// The file named by the last inputfile call.
std::string Last_fname;

// One class of boxes: its letter in QEV_BB, colour in hundredths and dash
// pattern in points (0 0 solid).
struct BBOX_CLASS {
    int bit;
    char letter;
    int red, green, blue;
    int on, off;
};

// The first column must agree with the BB_ constants below: prep_bbox finds a row by its letter,
// show_coord by its bit.
constexpr BBOX_CLASS Bbox_list[] = {
    {1, 'b', 100, 50, 0, 5, 2},   {2, 'c', 0, 80, 0, 5, 2},
    {4, 'f', 50, 50, 0, 0, 0},    {8, 'g', 100, 0, 0, 0, 0},
    {16, 'h', 0, 80, 50, 0, 0},   {32, 'n', 0, 0, 100, 0, 0},
    {64, 's', 0, 50, 80, 5, 3},   {128, 'u', 100, 0, 100, 5, 2},
};

constexpr int BB_BAR = 1;
constexpr int BB_CHORD = 2;
constexpr int BB_FEED = 4;
constexpr int BB_GROUP = 8;
constexpr int BB_BLOCK = 16;
constexpr int BB_NOTE = 32;
constexpr int BB_STAFF = 64;
constexpr int BB_STUFF = 128;

// A null block draws nothing, so the caller can pass a feed's top and bottom blocks untested.
void box_block(BLOCKHEAD *block_p)
{
    if (block_p == nullptr) {
        return;
    }
    // The block's own window is what "_win" names while it is boxed.
    set_win_coord(block_p->c);
    show_coord(block_p->c, BB_BLOCK);
    set_win_coord(nullptr);
}

// Tests the class bits itself, because the page walk calls it for each staff record whatever
// Do_bbox holds.
void box_staff(const STAFF *staff_p)
{
    if (staff_p->visible == NO) {
        return;
    }
    if ((Do_bbox & BB_STAFF) != 0) {
        show_coord(staff_p->c, BB_STAFF);
    }
    for (int v = 0; v < MAXVOICES; v++) {
        // vvpath counts voices from 1 while groups_p is indexed from 0, hence v + 1 here and v
        // below.
        if (vvpath(staff_p->staffno, v + 1, VISIBLE)->visible == NO) {
            continue;
        }
        for (GRPSYL *gs_p = staff_p->groups_p[v]; gs_p != nullptr; gs_p = gs_p->next) {
            if ((Do_bbox & BB_GROUP) != 0) {
                show_coord(gs_p->c, BB_GROUP);
            }
            if ((Do_bbox & BB_NOTE) != 0) {
                for (int n = 0; n < gs_p->nnotes; n++) {
                    show_coord(gs_p->notelist[n].c, BB_NOTE);
                }
            }
        }
    }
    // Syllable lists hang on the staff, not on a voice, so they are boxed even when the voices
    // above were skipped as invisible.
    if ((Do_bbox & BB_GROUP) != 0 && staff_p->syls_p != nullptr) {
        for (int s = 0; s < staff_p->nsyllists; s++) {
            for (GRPSYL *syl_p = staff_p->syls_p[s]; syl_p != nullptr; syl_p = syl_p->next) {
                show_coord(syl_p->c, BB_GROUP);
            }
        }
    }
    if ((Do_bbox & BB_STUFF) != 0) {
        for (STUFF *st_p = staff_p->stuff_p; st_p != nullptr; st_p = st_p->next) {
            show_coord(st_p->c, BB_STUFF);
        }
    }
}

} // namespace

// A null name counts as the empty string. Right after a reset it therefore matches Last_fname and
// only the line number is written; after a named file it writes an empty name.
void pr_linenum(const char *fname, int lineno)
{
    if (fname == nullptr) {
        fname = "";
    }
    if (Last_fname != fname) {
        std::string quoted;
        // Parentheses and backslashes would end or alter a PostScript string literal, so each gets
        // a backslash: a(1) becomes a\(1\).
        for (const char *p = fname; *p != '\0'; p++) {
            if (*p == '(' || *p == ')' || *p == '\\') {
                quoted += '\\';
            }
            quoted += *p;
        }
        ps_puts("(");
        ps_write(quoted.data(), quoted.size());
        ps_puts(") inputfile\n");
        // Remembered also on a silent page, so the next written page starts
        // from the same state.
        Last_fname = fname;
    }
    ps_printf("%d linenum\n", lineno);
}

void reset_linenum()
{
    Last_fname.clear();
}

void prep_bbox()
{
    // Every walk starts the input positions afresh, so a page comes out
    // the same whichever walk writes it.
    Last_fname.clear();
    const char *value = std::getenv("QEV_BB");
    if (value == nullptr) {
        return;
    }
    for (const BBOX_CLASS &cl : Bbox_list) {
        // Letters may come in any order and unknown ones are ignored; "gb" sets 8 and 1, so
        // Do_bbox becomes 9.
        if (std::strchr(value, cl.letter) != nullptr) {
            Do_bbox = static_cast<short>(Do_bbox | cl.bit);
        }
    }
}

// The caller decides whether the class was requested; here the bit only selects the table row. It
// must be a single class bit, since a combination matches no row and draws nothing.
void show_coord(const float *c, int bit)
{
    const BBOX_CLASS *cl_p = nullptr;
    for (const BBOX_CLASS &cl : Bbox_list) {
        if (cl.bit == bit) {
            cl_p = &cl;
        }
    }
    if (cl_p == nullptr || c == nullptr) {
        return;
    }
    // The save and restore keep the colour and dash pattern from leaking into whatever is drawn
    // next.
    outop(PSOP_GSAVE);
    // Hundredths are split into whole and remainder: 100 prints as 1.0 and 50 as 0.50. The
    // remainder gets no leading zero, which suits the table's remainders of 0, 50 and 80.
    ps_printf("%d.%d %d.%d %d.%d setrgbcolor\n", cl_p->red / 100, cl_p->red % 100,
              cl_p->green / 100, cl_p->green % 100, cl_p->blue / 100, cl_p->blue % 100);
    if (cl_p->on != 0 && cl_p->off != 0) {
        ps_printf("[%d %d] 0 setdash\n", cl_p->on, cl_p->off);
    }
    // The argument order is left edge, bottom edge, then the vertical extent before the horizontal
    // one.
    pr_box(c[AW], c[AS], c[AN] - c[AS], c[AE] - c[AW]);
    outop(PSOP_GRESTORE);
}

void show_bounding_boxes(MAINLL *mll_p)
{
    // A closing feed belongs to the next page; starting on it could end the walk at once, before
    // any item of this page was seen.
    if (mll_p != nullptr && mll_p->str == S_FEED) {
        mll_p = mll_p->prev;
    }
    for (; mll_p != nullptr; mll_p = mll_p->prev) {
        switch (mll_p->str) {
        case S_BAR:
            if ((Do_bbox & BB_BAR) != 0) {
                show_coord(mll_p->u.bar_p->c, BB_BAR);
            }
            break;
        case S_CHHEAD:
            if ((Do_bbox & BB_CHORD) != 0) {
                for (CHORD *ch_p = mll_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
                    show_coord(ch_p->c, BB_CHORD);
                }
            }
            break;
        case S_STAFF:
            box_staff(mll_p->u.staff_p);
            break;
        case S_FEED: {
            FEED *feed_p = mll_p->u.feed_p;
            if ((Do_bbox & BB_FEED) != 0) {
                show_coord(feed_p->c, BB_FEED);
            }
            // With Feednumber 1 the blocks are boxed even at a feed not marked as a page feed.
            // Such a feed does not end the walk, which then runs on to the head of the list.
            if (feed_p->pagefeed == YES || Feednumber == 1) {
                if ((Do_bbox & BB_BLOCK) != 0) {
                    bool left = Curr_pageside == 1;
                    if (Feednumber == 1) {
                        box_block(left ? &Leftheader : &Rightheader);
                        box_block(left ? &Leftfooter : &Rightfooter);
                    } else {
                        box_block(left ? &Leftheader2 : &Rightheader2);
                        box_block(left ? &Leftfooter2 : &Rightfooter2);
                    }
                    box_block(left ? feed_p->top_l : feed_p->top_r);
                    box_block(left ? feed_p->bot_l : feed_p->bot_r);
                }
                if (feed_p->pagefeed == YES) {
                    return;
                }
            }
            break;
        }
        default:
            break;
        }
    }
}
