// Writes one page of the items that span horizontal room, drawn with the
// real prolog for the interpreter to run: multirests with their numbers,
// hairpins, ending brackets open and closed, pedal marks in each style,
// extenders and a block of chord grids at the end.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>

#include "core/atend.h"
#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "core/symtbl.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/pratend.h"
#include "postscript/prendped.h"
#include "postscript/prmisc.h"
#include "postscript/prolog.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// A deque keeps references to its elements valid while push_back adds more, so a pointer handed
// out by istr stays good for the rest of the run. A vector would move the strings when it grows.
std::deque<std::string> Texts;

// Builds the string layout used throughout here: byte 0 is the font, byte 1 the size, and the
// printable text starts at byte 2.
char *istr(int font, int size, const std::string &text)
{
    std::string s;
    s += static_cast<char>(font);
    s += static_cast<char>(size);
    Texts.push_back(s + text);
    return Texts.back().data();
}

void staff_lines(double y, double x1, double x2)
{
    do_linetype(LINE_NORMAL);
    // Puts five lines around y, from 4 Stepsize below to 4 above, with 2 Stepsize between
    // neighbours.
    for (int l = -2; l <= 2; l++) {
        draw_line(x1, y + l * 2 * Stepsize, x2, y + l * 2 * Stepsize);
    }
}

void multirests()
{
    staff_lines(10.0, 0.5, 8.0);
    Staffs_y[1] = 10.0f;
    // Stands in for the coordinate array of a feed. It lives on the stack, so Score_location_p has
    // to be cleared again before this function returns.
    float feed_c[NUMCTYPE] = {};
    Score_location_p = feed_c;
    struct {
        int measures;
        int restsym;
        double west, east;
    } cases[] = {{12, NO, 0.8, 2.3}, {5, YES, 3.0, 4.5}, {7, YES, 5.2, 7.6}};
    for (const auto &c : cases) {
        GRPSYL gs;
        STAFF staff;
        gs.grpcont = REST;
        // A multirest carries its measure count as a negative basictime, so 12 measures become
        // -12.
        gs.basictime = static_cast<short>(-c.measures);
        gs.staffno = 1;
        gs.c[AW] = static_cast<float>(c.west);
        gs.c[AE] = static_cast<float>(c.east);
        gs.c[AY] = 10.0f;
        staff.staffno = 1;
        staff.groups_p[0] = &gs;
        Score.restsymmult = static_cast<short>(c.restsym);
        pr_multirest(&gs, &staff);
    }
    Score_location_p = nullptr;
}

void hairpins()
{
    int type = ST_CRESC;
    for (double x : {1.0, 4.5}) {
        STUFF st;
        st.stuff_type = static_cast<short>(type);
        st.c[AW] = static_cast<float>(x);
        st.c[AE] = static_cast<float>(x + 2.5);
        st.c[AN] = 9.0f;
        st.c[AS] = 8.75f;
        pr_cresc(&st);
        // The first pass draws the crescendo from x 1.0 to 3.5. Changing the type here makes the
        // second pass, from 4.5 to 7.0, a decrescendo.
        type = ST_DECRESC;
    }
    // An octave mark with its hook and a trill's wavy line.
    STUFF oct;
    oct.string = istr(FONT_TI, 12, "8va");
    oct.stuff_type = ST_OCTAVE;
    oct.place = PL_ABOVE;
    oct.c[AW] = 1.0f;
    oct.c[AE] = 3.5f;
    oct.c[AY] = 8.2f;
    oct.horzscale = 1.0f;
    oct.end.bars = 1;
    extend(&oct);
    STUFF rit;
    rit.string = istr(FONT_TI, 12, "rit.");
    rit.stuff_type = ST_ITAL;
    rit.c[AW] = 4.5f;
    rit.c[AE] = 7.0f;
    rit.c[AY] = 8.2f;
    rit.horzscale = 1.0f;
    rit.end.bars = 1;
    extend(&rit);
    pr_extender('-', 1.0, 3.5, 7.8, FONT_TR, 12);
    pr_extender('_', 4.5, 7.0, 7.8, FONT_TR, 12);
}

// Keeps a list element together with the structures its union may point to, so that they share one
// lifetime.
struct Node {
    MAINLL m;
    BAR bar;
    CLEFSIG cs;
    MARKCOORD mc;
};

void endings()
{
    staff_lines(6.5, 0.5, 8.0);
    staff_lines(5.0, 0.5, 8.0);
    Staffs_y[1] = 6.5f;
    Staffs_y[2] = 5.0f;
    // The elements point at each other and into their own node, so nodes must not move when
    // another is added. A deque guarantees that for emplace_back.
    std::deque<Node> nodes;
    // Appends one element and links it to the one before. The bar data is filled in for each kind
    // of element, but only a clefsig or a bar gets a pointer to it; for a feed or staff it is
    // unused.
    auto add = [&](int str, int loc, double x, const char *label, double ry) {
        nodes.emplace_back();
        Node &n = nodes.back();
        n.m.str = static_cast<short>(str);
        BAR *bar_p = &n.bar;
        if (str == S_CLEFSIG) {
            n.cs.bar_p = bar_p;
            n.m.u.clefsig_p = &n.cs;
        } else if (str == S_BAR) {
            n.m.u.bar_p = bar_p;
        }
        bar_p->bartype = SINGLEBAR;
        bar_p->endingloc = static_cast<short>(loc);
        bar_p->c[AX] = static_cast<float>(x);
        bar_p->endinglabel = label != nullptr ? istr(FONT_TR, 12, label) : nullptr;
        // An ry of 0 means that no mark coordinate is attached, and ending_p keeps its initial
        // value.
        if (ry != 0.0) {
            n.mc.staffno = 1;
            n.mc.ry = static_cast<float>(ry);
            bar_p->ending_p = &n.mc;
        }
        if (nodes.size() > 1) {
            Node &prev = nodes[nodes.size() - 2];
            prev.m.next = &n.m;
            n.m.prev = &prev.m;
        }
        return &n.m;
    };
    MAINLL *feed_p = add(S_FEED, NOITEM, 0, nullptr, 0);
    add(S_CLEFSIG, NOITEM, 0.5, nullptr, 0);
    add(S_STAFF, NOITEM, 0, nullptr, 0);
    // Ending 1 runs through the bar at 2.5 up to 4.0, where ending 2 starts. Ending 2 closes at
    // 5.5. Ending 3 is still INITEM at the last bar, 8.0, so the list stops with it unfinished.
    add(S_BAR, STARTITEM, 1.0, "1.", 0.5);
    add(S_STAFF, NOITEM, 0, nullptr, 0);
    add(S_BAR, INITEM, 2.5, nullptr, 0);
    add(S_STAFF, NOITEM, 0, nullptr, 0);
    add(S_BAR, STARTITEM, 4.0, "2.", 0.5);
    add(S_STAFF, NOITEM, 0, nullptr, 0);
    add(S_BAR, ENDITEM, 5.5, nullptr, 0);
    add(S_STAFF, NOITEM, 0, nullptr, 0);
    add(S_BAR, STARTITEM, 6.0, "3.", 0.5);
    add(S_STAFF, NOITEM, 0, nullptr, 0);
    add(S_BAR, INITEM, 8.0, nullptr, 0);
    pr_endings(feed_p);
    for (Node &n : nodes) {
        if (n.m.str == S_BAR) {
            do_linetype(LINE_NORMAL);
            draw_line(n.bar.c[AX], 4.8, n.bar.c[AX], 6.7);
        }
    }
    // Pedal marks under the second staff, one style per row.
    Score.staffs = 1;
    double y = 4.4;
    for (int style : {0, 1, 2}) {
        // Starts each row with fresh pedal state, so that a pedal from the row above does not run
        // on into this one.
        init_endped();
        Score.pedstyle = static_cast<short>(style);
        Staffs_y[1] = 5.0f;
        for (auto [code, x] : {std::pair{70, 1.2}, {71, 3.0}, {72, 5.0}}) {
            STUFF st;
            st.string = istr(FONT_MUSIC, 12, std::string(1, static_cast<char>(code)));
            st.stuff_type = ST_PEDAL;
            st.c[AX] = static_cast<float>(x);
            // The mark is 0.16 wide and centred on x.
            st.c[AW] = static_cast<float>(x - 0.08);
            st.c[AE] = static_cast<float>(x + 0.08);
            st.c[AY] = static_cast<float>(y);
            st.c[AN] = static_cast<float>(y + 0.2);
            pr_ped_char(&st, 1);
            // The bar at 2.2 lies between the first mark at 1.2 and the second at 3.0. It is
            // handed over between those two calls so that the printing code meets things from left
            // to right.
            if (code == 70) {
                BAR bar;
                bar.c[AX] = 2.2f;
                MAINLL m;
                m.str = S_BAR;
                m.u.bar_p = &bar;
                pr_ped_bar(&m, &bar);
            }
        }
        // The rows come out at 4.4, 3.9 and 3.4.
        y -= 0.5;
    }
}

void grids()
{
    const char *defs[][2] = {{"G", "3 2 o o o 3"}, {"C", "x 3 2 o 1 o"}, {"Am", "x o 2 2 1 o"},
                             {"F", "1 3 3 2 1 1"},  {"D", "x x o 2 3 2"}, {"Em", "o 2 2 o o o"},
                             {"B&", "x 1 3 3 3 1"}};
    // Has one slot for each chord in defs. The loop below does not check the bound, so a chord
    // added there needs a larger array here.
    static GRID *list[7];
    int n = 0;
    for (auto &d : defs) {
        char *name = istr(FONT_TR, 12, d[0]);
        add_grid(strdup(name), istr(FONT_TR, 12, d[1]));
        list[n++] = findgrid(name);
    }
    Atend_info.grids_used = n;
    Atend_info.grid_p = list;
    // Seven grids at four to a row fill two rows, of four and three, which is what
    // rows_per_leftpage allows.
    Atend_info.grids_per_row = 4;
    Atend_info.firstgrid_x = 1.5f;
    Atend_info.horz_sep = 1.8f;
    Atend_info.rows_per_leftpage = 2;
    Atend_info.firstgrid_y_left = 2.2f;
    Atend_info.vert_sep_left = 1.2f;
    Curr_pageside = 1;
    pr_atend();
    // Puts the defaults back, so that Atend_info no longer refers to the local list.
    Atend_info = ATEND_INFO{};
}

} // namespace

int main()
{
    init_psfont_metrics();
    init_musfont_metrics();
    init_charinfo_table();
    init_symtbl();
    initstructs();
    Score.gridscale = 1.0f;
    Score.printmultnum = YES;
    Score.visible = YES;
    Staff_vis[1] = 1;
    Voice_vis[1][1] = 1;
    Printflag = YES;
    set_staffscale(0);
    ps_puts("%!PS-Adobe-3.0\n%%Pages: 1\n%%EndComments\n");
    ps_puts(prolog_text);
    // PostScript works out 1.60 300 mul first, so flagsep is defined as 480.
    ps_puts("/flagsep 1.60 300 mul def\n");
    // The document header names the first half of the dingbat font so;
    // here the plain font stands in for it.
    ps_puts("/ZapfDingbats1 /ZapfDingbats findfont definefont pop\n");
    ps_puts("%%EndProlog\n%%Page: 1 1\n");
    multirests();
    hairpins();
    endings();
    grids();
    outop(PSOP_SHOWPAGE);
    ps_puts("%%EOF\n");
    // A failed write shows in the exit status, so a caller need not inspect the page to notice
    // truncated output.
    return ps_write_failed() ? 1 : 0;
}
