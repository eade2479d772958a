// The start of a score: a new page when the feed begins one, the page's top
// and bottom blocks, and what belongs to the score as a whole (staff lines,
// the measure number, braces and brackets, the line joining the staffs at
// the left, the slashes between scores and the restarts).  Nothing here
// changes the records it draws, so every walk draws the same.
#include "postscript/prfeed.h"

#include <string>

#include "core/atend.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/numutil.h"
#include "core/pending.h"
#include "core/range.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "music/bar.h"
#include "postscript/emit.h"
#include "postscript/layoutqry.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/pagewalk.h"
#include "postscript/prbrac.h"
#include "postscript/prstring.h"
#include "postscript/psout.h"
#include "text/measure.h"

namespace {

// Tablature lines are this much farther apart than the lines of a staff.
constexpr double TABRATIO = 1.735;

// The measure-number setting that numbers every score.
constexpr int MEASNUM_EVERY_SCORE = 10001;

// Height of the header or footer of the current page.
double headfoot_height(bool header)
{
    bool left = Curr_pageside == 1;
    if (Feednumber == 1) {
        if (header) {
            return left ? Leftheader.height : Rightheader.height;
        }
        return left ? Leftfooter.height : Rightfooter.height;
    }
    if (header) {
        return left ? Leftheader2.height : Rightheader2.height;
    }
    return left ? Leftfooter2.height : Rightfooter2.height;
}

// YES when no bar comes before mll_p: it starts the first score.  Walks
// back over one score at most, and only while the first page's measure
// number is still 1.
bool is_first_score(const MAINLL *mll_p)
{
    for (const MAINLL *m_p = mll_p->prev; m_p != nullptr; m_p = m_p->prev) {
        if (m_p->str == S_BAR) {
            return false;
        }
    }
    return true;
}

// The two filled bands of the slashes that part this score from the one
// above, centred at the feed's x and slash_y above its y.
void pr_slashes(const FEED *feed_p)
{
    double sc = Score.staffscale;
    double a = sc / 6.0;
    double h = 1.5 / 24.0 / 2.0 * sc;
    double b = sc / 24.0;
    double x = feed_p->c[AX];
    double y = feed_p->c[AY] + feed_p->slash_y - a;
    draw_parallelogram(x - a, y - a + h, x + a, y + a - 3.0 * h - b, h);
    draw_parallelogram(x - a, y - a + 3.0 * h + b, x + a, y + a - h, h);
}

} // namespace

void pr_feed(MAINLL *mll_p)
{
    const FEED *feed_p = mll_p->u.feed_p;
    debug(256, "pr_feed lineno=%d", mll_p->inputlineno);

    if (mll_p->next == nullptr && Atend_info.separate_page == 0) {
        return;
    }
    if (feed_p->pagefeed) {
        newpage(mll_p);
    }
    if (feed_p->top != nullptr) {
        double y = Score.pageheight / Score.scale - Score.topmargin / Score.scale -
                   headfoot_height(true);
        pr_topbot(feed_p->top, y);
    }
    if (feed_p->bot != nullptr) {
        double y = Score.botmargin / Score.scale + feed_p->bot->height + headfoot_height(false);
        pr_topbot(feed_p->bot, y);
    }
    if (mll_p->next == nullptr || mll_p->next->str != S_CLEFSIG) {
        return;
    }

    Score_location_p = mll_p->u.feed_p->c;
    set_staff_y(mll_p);
    // A pickup is measure 0: the numbers of later scores count from it.
    if (Feednumber == 1 && Meas_num == 1 && has_pickup() && is_first_score(mll_p)) {
        Meas_num = 0;
    }

    int visible = 0;
    double top = 0.0;
    double bottom = 0.0;
    for (int s = 1; s <= Score.staffs && s <= MAXSTAFFS; s++) {
        if (svpath(s, VISIBLE)->visible != YES) {
            continue;
        }
        int lines = svpath(s, STAFFLINES)->stafflines;
        set_staffscale(s);
        double factor = is_tab_staff(s) ? TABRATIO : 1.0;
        double reach = (lines <= 2 ? 2 : lines - 1) * Stepsize * factor;
        bottom = Staffs_y[s] - reach;
        if (visible == 0) {
            top = Staffs_y[s] + reach;
        }
        visible++;
        outcoord(feed_p->c[AX]);
        outcoord(Staffs_y[s]);
        outcoord(feed_p->c[AE]);
        ps_printf("%d %f %f ", lines, factor, ps_finite(Staffscale));
        outop(PSOP_STAFF);
        pr_meas_num(s, feed_p->c[AX]);
    }

    int brac_drawn = pr_brac(NO, 0.0, mll_p);
    if (visible == 0) {
        pfatal("no staffs visible");
    }
    int left_line = NO;
    if (visible > 1 || brac_drawn == YES) {
        do_linetype(LINE_NORMAL);
        draw_line(feed_p->c[AX], top, feed_p->c[AX], bottom);
        left_line = YES;
    }
    if (feed_p->slash_y != 0.0f) {
        pr_slashes(feed_p);
    }
    pr_restarts(mll_p, top, bottom, left_line);
    set_cur(feed_p->c[AX], feed_p->c[AY]);
}

void pr_topbot(BLOCKHEAD *block_p, double y)
{
    double x = eff_leftmargin(nullptr);
    set_win_coord(block_p->c);
    set_win(y, y - block_p->height, Score.pagewidth / Score.scale - eff_rightmargin(nullptr), x);
    set_cur(x, y);
    pr_print(block_p->printdata_p);
    set_win_coord(nullptr);
}

void pr_restarts(MAINLL *mll_p, double top, double bottom, int left_line_drawn)
{
    for (MAINLL *m_p = mll_p->next; m_p != nullptr && m_p->str != S_FEED; m_p = m_p->next) {
        if (m_p->str != S_BAR || m_p->u.bar_p->bartype != RESTART) {
            continue;
        }
        double x = m_p->u.bar_p->c[AX];
        // Blank the staff lines over the gap, the whole height of the score.
        do_whitebox(x - 1.0 / 6.0 - m_p->u.bar_p->padding, top + 1.0 / 72.0, x + 1.0 / 6.0,
                    bottom - 1.0 / 72.0);
        pr_brac(YES, x, m_p);
        if (left_line_drawn == YES) {
            do_linetype(LINE_NORMAL);
            double lx = x + 1.0 / 6.0 - 0.35 / 72.0;
            draw_line(lx, top, lx, bottom);
        }
    }
}

void do_pr_brac(double x, double y1, double y2, int which)
{
    outcoord(x);
    outcoord(y1);
    outcoord(y2);
    outop(which == BRACE ? PSOP_BRACE : PSOP_BRACKET);
}

void pr_meas_num(int staffno, double x)
{
    if (has_ending(staffno) != YES || svpath(staffno, MEASNUM)->measnum != MEASNUM_EVERY_SCORE ||
        Meas_num <= 1) {
        return;
    }
    std::string text = mnum_string(Meas_num);
    // The room the layout kept above the staff is for the clef it prints.
    int clef = NOCLEF;
    if (!is_tab_staff(staffno) && svpath(staffno, STAFFLINES)->showclef == 1) {
        clef = svpath(staffno, CLEF)->clef;
    }
    double y = Staffs_y[staffno] + halfstaffhi(staffno) +
               clefspace(NOCLEF, 1.0, clef, Staffscale, Meas_num) - strascent(text.c_str());
    pr_string(x + 1.5 * Stepsize, y, text.c_str(), J_LEFT, nullptr, -1);
}
