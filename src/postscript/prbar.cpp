// Bar lines across the staffs of a score, grouped by barstyle, with their
// repeat dots and brackets, the measure number kept in step, and the
// rehearsal marks of bars.
#include "postscript/prbar.h"

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/margins.h"
#include "core/pending.h"
#include "core/range.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/pagestate.h"
#include "postscript/prendped.h"
#include "postscript/prstring.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

// The repeat dot of music font 117.
constexpr int C_DOT = 54;
// Lines of a tablature staff are this much further apart than a staff's.
constexpr double TABRATIO = 1.735;

int staffs_in_force()
{
    return Score.staffs < 0 ? 0 : (Score.staffs > MAXSTAFFS ? MAXSTAFFS : Score.staffs);
}

// The bar of a BAR record, or the pseudo bar of a CLEFSIG.
BAR *bar_of(MAINLL *mll_p)
{
    if (mll_p == nullptr) {
        return nullptr;
    }
    if (mll_p->str == S_BAR) {
        return mll_p->u.bar_p;
    }
    if (mll_p->str == S_CLEFSIG && mll_p->u.clefsig_p != nullptr) {
        return mll_p->u.clefsig_p->bar_p;
    }
    return nullptr;
}

// YES when the next bar of this score is a restart.
int next_is_restart(MAINLL *mll_p)
{
    for (MAINLL *m_p = mll_p->next; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_FEED || m_p->str == S_CLEFSIG) {
            return NO;
        }
        if (m_p->str == S_BAR) {
            return m_p->u.bar_p->bartype == RESTART ? YES : NO;
        }
    }
    return NO;
}

void thin_line(double x, double top, double bottom)
{
    draw_line(x, top, x, bottom);
}

void thick_line(double x, double top, double bottom)
{
    do_linetype(LINE_WIDE);
    draw_line(x, top, x, bottom);
}

// A thin line of a repeat or end bar: the normal line, whatever a thick
// line or a staff drawn before left in force.
void plain_thin_line(double x, double top, double bottom)
{
    do_linetype(LINE_NORMAL);
    thin_line(x, top, bottom);
}

// The dots of one side of a repeat sign, centred at x.
void side_dots(int staffno, double x)
{
    double y = Staffs_y[staffno];
    int lines = svpath(staffno, STAFFLINES)->stafflines;
    int tab = is_tab_staff(staffno);
    double step = Stepsize * (tab ? TABRATIO : 1.0);
    if (tab && lines <= 2 && Score.bracketrepeats == YES) {
        step -= Stdpad;
    }
    if (svpath(staffno, REPEATDOTS)->repeatdots == 1 && lines > 1) {
        // A dot in every space, from the top one down.
        int count = lines == 2 ? 3 : lines - 1;
        double dy = lines == 2 ? 2.0 * step : (count - 1) * step;
        for (int i = 0; i < count; i++) {
            pr_muschar(x, y + dy, C_DOT, 12, FONT_MUSIC);
            dy -= 2.0 * step;
        }
        return;
    }
    double topoff = step;
    double botoff = step;
    if (lines % 2 == 0) {
        y += step;
    }
    if (lines > 5) {
        if (lines % 2 == 0) {
            botoff = 3.0 * step;
        } else {
            topoff = 3.0 * step;
        }
    }
    do_rdots(x, y, topoff, botoff);
}

}  // namespace

void pr_bar(MAINLL *mll_p, double x, int is_pseudobar)
{
    debug(512, "pr_bar");
    BAR *bar_p = bar_of(mll_p);
    if (bar_p == nullptr) {
        pfatal("pr_bar without a bar");
    }
    int restart = next_is_restart(mll_p);

    // Staffs outside every barstyle range get a bar of their own.
    int staffs = staffs_in_force();
    int s = 1;
    for (int i = 0; i < Score.nbarst && Score.barstlist != nullptr; i++) {
        // A range reaching past the staffs now in the score joins those
        // that remain.
        int top = Score.barstlist[i].top;
        int bottom = Score.barstlist[i].bottom < staffs ? Score.barstlist[i].bottom : staffs;
        if (top < s || bottom < top) {
            continue;
        }
        for (; s < top; s++) {
            pr_bar_range(bar_p, s, s, x, restart, mll_p);
        }
        pr_bar_range(bar_p, top, bottom, x, restart, mll_p);
        s = bottom + 1;
    }
    for (; s <= staffs; s++) {
        pr_bar_range(bar_p, s, s, x, restart, mll_p);
    }

    if (bar_p->mnum > 0) {
        Meas_num = bar_p->mnum;
    } else if (is_pseudobar == NO && Last_staff != nullptr && Last_staff->groups_p[0] != nullptr
               && Last_staff->groups_p[0]->basictime < -1) {
        // A multirest: its basic time is the negative of its measure count.
        Meas_num += -Last_staff->groups_p[0]->basictime;
    } else if (is_pseudobar == NO && bar_p->bartype != INVISBAR && bar_p->bartype != RESTART) {
        Meas_num++;
    }

    if (is_pseudobar == NO) {
        pr_reh(mll_p);
        pr_ped_bar(mll_p, bar_p);
    }
}

void pr_bar_range(BAR *bar_p, int topstaff, int botstaff, double x, int next_is_restart,
                  MAINLL *mll_p)
{
    if (Score_location_p == nullptr) {
        pfatal("can't print bar: no feed");
    }
    double half = width_barline(bar_p) / 2.0;

    // A bar that would run into the right margin ends on it.
    double right = Score.pagewidth / Score.scale - eff_rightmargin(mll_p);
    if (right - x <= half + 1.0 / 24.0) {
        x = right - half + eos_bar_adjust(bar_p);
    }

    // Nor may it run into the blanked gap of a restart that follows.
    if (next_is_restart == YES) {
        for (MAINLL *m_p = mll_p; m_p != nullptr; m_p = m_p->next) {
            if (m_p->str == S_BAR && m_p->u.bar_p->bartype == RESTART) {
                const BAR *rbar_p = m_p->u.bar_p;
                double gap_start = rbar_p->c[AX] - 1.0 / 6.0 - rbar_p->padding;
                if (gap_start - x <= half + 1.0 / 36.0) {
                    x = gap_start - half + eos_bar_adjust(bar_p);
                }
                break;
            }
        }
    }

    double top = -1.0;
    double bottom = -1.0;
    for (int s = topstaff; s <= botstaff; s++) {
        if (s < 1 || s > MAXSTAFFS || svpath(s, VISIBLE)->visible != YES) {
            continue;
        }
        int lines = svpath(s, STAFFLINES)->stafflines;
        set_staffscale(s);
        double step = Stepsize * (is_tab_staff(s) ? TABRATIO : 1.0);
        double reach = lines <= 1 ? 2.0 * step : (lines - 1) * step;
        if (lines == 2) {
            reach += 2.0 * step;
        }
        if (top < 0.0) {
            top = Staffs_y[s] + reach;
        }
        bottom = Staffs_y[s] - reach;
        pr_repeat_dots(bar_p->bartype, s, x);
    }
    if (top > 0.0) {
        draw_bar(bar_p->bartype, bar_p->linetype, x, top, bottom);
    }
}

void draw_bar(int bartype, int linetype, double x, double top, double bottom)
{
    set_staffscale(0);
    if (bartype == SINGLEBAR || bartype == DOUBLEBAR) {
        do_linetype(linetype);
        if (linetype == LINE_DOTTED || linetype == LINE_DASHED) {
            top -= 0.375 * Stepsize;
            bottom += 0.1 * Stepsize;
        }
    }
    switch (bartype) {
    case INVISBAR:
    case RESTART: break;
    case SINGLEBAR: thin_line(x, top, bottom); break;
    case DOUBLEBAR:
        thin_line(x - 1.0 / 36.0, top, bottom);
        thin_line(x + 1.0 / 72.0, top, bottom);
        break;
    case REPEATSTART:
        plain_thin_line(x + 1.0 / 72.0, top, bottom);
        thick_line(x - 1.0 / 24.0, top, bottom);
        draw_bracketrepeats(x, top, bottom, YES);
        break;
    case REPEATEND:
        plain_thin_line(x, top, bottom);
        thick_line(x + 1.0 / 18.0, top, bottom);
        draw_bracketrepeats(x + 1.0 / 72.0, top, bottom, NO);
        break;
    case REPEATBOTH:
        thick_line(x - 5.0 / 144.0, top, bottom);
        thick_line(x + 5.0 / 144.0, top, bottom);
        draw_bracketrepeats(x + 7.0 / 144.0, top, bottom, YES);
        draw_bracketrepeats(x - 7.0 / 144.0, top, bottom, NO);
        break;
    case ENDBAR:
        plain_thin_line(x - 1.0 / 36.0, top, bottom);
        thick_line(x + 1.0 / 36.0, top, bottom);
        break;
    default: pfatal("bad bar type");
    }
    do_linetype(LINE_NORMAL);
}

void draw_bracketrepeats(double x, double y1, double y2, int facing_right)
{
    if (Score.bracketrepeats != YES) {
        return;
    }
    outcoord(x);
    outcoord(y1);
    outcoord(y2);
    outint(facing_right == YES ? 1 : 0);
    outop(PSOP_REPEATBRACKET);
}

void pr_repeat_dots(int bartype, int staffno, double x)
{
    if (bartype != REPEATSTART && bartype != REPEATEND && bartype != REPEATBOTH) {
        return;
    }
    if (Score_location_p == nullptr) {
        pfatal("can't do repeat: no feed");
    }
    double off = bartype == REPEATBOTH ? 7.0 / 72.0 : 1.0 / 18.0;
    if (bartype == REPEATSTART || bartype == REPEATBOTH) {
        side_dots(staffno, x + off);
    }
    if (bartype == REPEATEND || bartype == REPEATBOTH) {
        side_dots(staffno, x - off);
    }
}

void do_rdots(double x, double y, double topoff, double botoff)
{
    pr_muschar(x, y + topoff, C_DOT, 12, FONT_MUSIC);
    pr_muschar(x, y - botoff, C_DOT, 12, FONT_MUSIC);
}

void pr_reh(MAINLL *mll_p)
{
    BAR *bar_p = bar_of(mll_p);
    if (bar_p == nullptr || bar_p->reh_string == nullptr) {
        return;
    }
    for (MARKCOORD *m_p = bar_p->reh_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->staffno < 1 || m_p->staffno > MAXSTAFFS) {
            continue;
        }
        double y = Staffs_y[m_p->staffno] + m_p->ry;
        char *text = get_reh_string(bar_p, m_p->staffno);
        pr_string(bar_p->c[AX] - left_width(text), y, text, J_LEFT, mll_p->inputfile,
                  mll_p->inputlineno);
        if (text != bar_p->reh_string) {
            delete[] text;
        }
    }
}
