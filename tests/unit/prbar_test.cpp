// Bar lines, repeat dots and brackets, and rehearsal marks as PostScript
// text.  Coordinates are worked out by hand: inches x 72, a staff step
// 1/24 inch at staff scale 1, so a five-line staff whose middle line is at
// y = 5 inches (360 points) runs from 372 down to 348 points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prbar.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

float Feed_coords[NUMCTYPE];

class PrBar : public ::testing::Test {
protected:
    std::string out;
    std::vector<SSV *> ssvs;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        for (int s = 1; s <= MAXSTAFFS; s++) {
            Staff_vis[s] = 1;
            for (int v = 1; v <= MAXVOICES; v++) {
                Voice_vis[s][v] = 1;
            }
        }
        initstructs();
        Score.staffs = 1;
        set_staffscale(0);
        Printflag = YES;
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        Last_linetype = -1;
        Doing_dotted = NO;
        Flipshift = 0.0;
        for (float &y : Staffs_y) {
            y = 0.0f;
        }
        Staffs_y[1] = 5.0f;
        Score_location_p = Feed_coords;
        Last_staff = nullptr;
        Meas_num = 1;
        Mainllhc_p = Mainlltc_p = nullptr;
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Score_location_p = nullptr;
        for (float &y : Staffs_y) {
            y = 0.0f;
        }
        Last_staff = nullptr;
        Meas_num = 1;
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
    }
    std::string take()
    {
        std::string s = out;
        out.clear();
        return s;
    }
    // A staff parameter record, applied at once.
    SSV *staff_ssv(int s)
    {
        SSV *ssv_p = new SSV;
        ssv_p->context = C_STAFF;
        ssv_p->staffno = (short)s;
        ssvs.push_back(ssv_p);
        return ssv_p;
    }
    void stafflines(int s, int lines, int tab = 0)
    {
        SSV *ssv_p = staff_ssv(s);
        ssv_p->stafflines = (short)lines;
        ssv_p->showclef = 1;
        ssv_p->strinfo = tab ? const_cast<STRINGINFO *>(Guitar) : nullptr;
        ssv_p->used[STAFFLINES] = 1;
        asgnssv(ssv_p);
    }
    void invisible(int s)
    {
        SSV *ssv_p = staff_ssv(s);
        ssv_p->visible = NO;
        ssv_p->used[VISIBLE] = 1;
        asgnssv(ssv_p);
    }
    void repeatdots_all(int s)
    {
        SSV *ssv_p = staff_ssv(s);
        ssv_p->repeatdots = 1;
        ssv_p->used[REPEATDOTS] = 1;
        asgnssv(ssv_p);
    }
    MAINLL *bar(int bartype, double x = 2.0)
    {
        MAINLL *m_p = newMAINLLstruct(S_BAR, 0);
        insertMAINLL(m_p, Mainlltc_p);
        m_p->u.bar_p->bartype = (short)bartype;
        m_p->u.bar_p->c[AX] = (float)x;
        return m_p;
    }
};

TEST_F(PrBar, EveryBarTypeOnOneStaff)
{
    // Bar at x = 2 inches = 144 points.  Thin lines are 0.7 points wide,
    // thick ones 3; repeat dots stand 1/18 inch (4 points) beside the bar,
    // or 7/72 (7 points) for a double repeat, one step (3 points) above
    // and below the middle line.
    struct Case {
        int bartype;
        const char *text;
    };
    const Case cases[] = {
        {INVISBAR, "0.70 setlinewidth\n"},
        {RESTART, "0.70 setlinewidth\n"},
        {SINGLEBAR, "0.70 setlinewidth\n144.00 372.00 moveto\n144.00 348.00 lineto stroke\n"},
        // Thin lines 1/36 left and 1/72 right of x.
        {DOUBLEBAR, "0.70 setlinewidth\n"
                    "142.00 372.00 moveto\n142.00 348.00 lineto stroke\n"
                    "145.00 372.00 moveto\n145.00 348.00 lineto stroke\n"},
        // Thin 1/72 right of x, thick 1/24 left.
        {REPEATSTART, "148.00 363.00 1.000000 dot\n148.00 357.00 1.000000 dot\n"
                      "0.70 setlinewidth\n145.00 372.00 moveto\n145.00 348.00 lineto stroke\n"
                      "3.00 setlinewidth\n141.00 372.00 moveto\n141.00 348.00 lineto stroke\n"
                      "0.70 setlinewidth\n"},
        // Thin at x, thick 1/18 right.
        {REPEATEND, "140.00 363.00 1.000000 dot\n140.00 357.00 1.000000 dot\n"
                    "0.70 setlinewidth\n144.00 372.00 moveto\n144.00 348.00 lineto stroke\n"
                    "3.00 setlinewidth\n148.00 372.00 moveto\n148.00 348.00 lineto stroke\n"
                    "0.70 setlinewidth\n"},
        // Two thick lines 5/144 either side.
        {REPEATBOTH, "151.00 363.00 1.000000 dot\n151.00 357.00 1.000000 dot\n"
                     "137.00 363.00 1.000000 dot\n137.00 357.00 1.000000 dot\n"
                     "3.00 setlinewidth\n141.50 372.00 moveto\n141.50 348.00 lineto stroke\n"
                     "146.50 372.00 moveto\n146.50 348.00 lineto stroke\n"
                     "0.70 setlinewidth\n"},
        // Thin 1/36 left, thick 1/36 right.
        {ENDBAR, "0.70 setlinewidth\n142.00 372.00 moveto\n142.00 348.00 lineto stroke\n"
                 "3.00 setlinewidth\n146.00 372.00 moveto\n146.00 348.00 lineto stroke\n"
                 "0.70 setlinewidth\n"},
    };
    for (const Case &c : cases) {
        Last_linetype = -1;
        take();
        MAINLL *m_p = bar(c.bartype);
        pr_bar(m_p, 2.0, NO);
        EXPECT_EQ(take(), c.text) << "bar type " << c.bartype;
    }
}

TEST_F(PrBar, DottedAndDashedBarsAreShortened)
{
    // The top comes down 0.375 step (1.125 points), the bottom up 0.1 step
    // (0.3 points); a dotted line is 1 point wide with round caps.
    MAINLL *m_p = bar(SINGLEBAR);
    m_p->u.bar_p->linetype = LINE_DOTTED;
    pr_bar(m_p, 2.0, NO);
    EXPECT_EQ(take(), "1.00 setlinewidth\n[0.1 5] 0 setdash\n1 setlinecap\n1 setlinejoin\n"
                      "144.00 370.88 moveto\n144.00 348.30 lineto stroke\n"
                      "0.70 setlinewidth\n[] 0 setdash\n0 setlinecap\n0 setlinejoin\n");
    m_p = bar(DOUBLEBAR);
    m_p->u.bar_p->linetype = LINE_DASHED;
    pr_bar(m_p, 2.0, NO);
    EXPECT_EQ(take(), "1.00 setlinewidth\n[3.00 3.00] 0 setdash\n"
                      "142.00 370.88 moveto\n142.00 348.30 lineto stroke\n"
                      "145.00 370.88 moveto\n145.00 348.30 lineto stroke\n"
                      "0.70 setlinewidth\n[] 0 setdash\n0 setlinecap\n0 setlinejoin\n");
}

TEST_F(PrBar, RepeatBrackets)
{
    Score.bracketrepeats = YES;
    Last_linetype = LINE_NORMAL;
    Last_staffscale = 1.0f;
    struct Case {
        int bartype;
        std::vector<std::string> brackets;
    };
    const Case cases[] = {
        {REPEATSTART, {"144.00 372.00 348.00 1 repeatbracket"}},
        {REPEATEND, {"145.00 372.00 348.00 0 repeatbracket"}},
        {REPEATBOTH,
         {"147.50 372.00 348.00 1 repeatbracket", "140.50 372.00 348.00 0 repeatbracket"}},
        {SINGLEBAR, {}},
        {ENDBAR, {}},
    };
    for (const Case &c : cases) {
        take();
        pr_bar(bar(c.bartype), 2.0, NO);
        std::vector<std::string> got;
        std::string text = take();
        for (std::size_t pos = 0, end; (end = text.find('\n', pos)) != std::string::npos;
             pos = end + 1) {
            std::string line = text.substr(pos, end - pos);
            if (line.find("repeatbracket") != std::string::npos) {
                got.push_back(line);
            }
        }
        EXPECT_EQ(got, c.brackets) << "bar type " << c.bartype;
    }
    // Without bracketrepeats nothing but lines and dots.
    Score.bracketrepeats = NO;
    pr_bar(bar(REPEATBOTH), 2.0, NO);
    EXPECT_EQ(take().find("repeatbracket"), std::string::npos);
}

TEST_F(PrBar, BarstyleJoinsRangesAcrossInvisibleStaffs)
{
    // Staffs at 5, 4 and 3 inches; barstyle 1-3 with staff 2 invisible:
    // one line from the top of staff 1 (372) to the bottom of staff 3
    // (3 - 1/6 inch = 204 points).
    Score.staffs = 3;
    Staffs_y[2] = 4.0f;
    Staffs_y[3] = 3.0f;
    TOP_BOT range{1, 3};
    Score.barstlist = &range;
    Score.nbarst = 1;
    invisible(2);
    Last_linetype = LINE_NORMAL;
    Last_staffscale = 1.0f;
    pr_bar(bar(SINGLEBAR), 2.0, NO);
    EXPECT_EQ(take(), "144.00 372.00 moveto\n144.00 204.00 lineto stroke\n");

    // Staffs outside the ranges get their own bars, in staff order.
    TOP_BOT range2{2, 3};
    Score.barstlist = &range2;
    Staff[1].visible = YES;
    pr_bar(bar(SINGLEBAR), 2.0, NO);
    EXPECT_EQ(take(), "144.00 372.00 moveto\n144.00 348.00 lineto stroke\n"
                      "144.00 300.00 moveto\n144.00 204.00 lineto stroke\n");

    // A range with no visible staff draws nothing.
    Score.staffs = 1;
    Score.barstlist = nullptr;
    Score.nbarst = 0;
    invisible(1);
    pr_bar(bar(SINGLEBAR), 2.0, NO);
    EXPECT_EQ(take(), "");
}

TEST_F(PrBar, ReachOfShortStaffs)
{
    // One line: 2 steps above and below; two lines: 1 + 2 steps; three
    // lines: 2 steps.  A tablature staff's steps are 1.735 times longer:
    // six lines reach 5 x 1.735 / 24 inch = 26.025 points (written rounded
    // away from the middle, the float steps being a hair long).
    struct Case {
        int lines;
        int tab;
        const char *top, *bottom;
    };
    const Case cases[] = {
        {1, 0, "366.00", "354.00"},
        {2, 0, "369.00", "351.00"},
        {3, 0, "366.00", "354.00"},
        {6, 1, "386.03", "333.97"},
    };
    Last_linetype = LINE_NORMAL;
    Last_staffscale = 1.0f;
    for (const Case &c : cases) {
        stafflines(1, c.lines, c.tab);
        take();
        pr_bar(bar(SINGLEBAR), 2.0, NO);
        EXPECT_EQ(take(), std::string("144.00 ") + c.top + " moveto\n144.00 " + c.bottom
                              + " lineto stroke\n")
            << c.lines << " lines";
    }
}

TEST_F(PrBar, RepeatDotPlaces)
{
    // Dot y in points for a repeat start (dots 4 points right of the bar).
    struct Case {
        int lines;
        int tab;
        int all;
        int bracketrepeats;
        std::vector<const char *> ys;
    };
    const Case cases[] = {
        {5, 0, 0, 0, {"363.00", "357.00"}},
        // repeatdots all: a dot in every space.
        {5, 0, 1, 0, {"369.00", "363.00", "357.00", "351.00"}},
        {2, 0, 1, 0, {"366.00", "360.00", "354.00"}},
        {3, 0, 1, 0, {"363.00", "357.00"}},
        {1, 0, 1, 0, {"363.00", "357.00"}},
        // Even line counts raise the pair by a step.
        {4, 0, 0, 0, {"366.00", "360.00"}},
        // Six tablature lines: the pair a step higher, the lower dot
        // three steps down: 360 + 2 x 3 x 1.735 and 360 - 2 x 3 x 1.735.
        {6, 1, 0, 0, {"370.41", "349.59"}},
        // Seven lines (odd): the upper dot three steps up.
        {7, 0, 0, 0, {"369.00", "357.00"}},
        // A two-line tablature staff with brackets: steps a point shorter.
        {2, 1, 0, 1, {"368.41", "360.00"}},
    };
    Last_linetype = LINE_NORMAL;
    Last_staffscale = 1.0f;
    for (const Case &c : cases) {
        initstructs();
        Score.staffs = 1;
        Score.bracketrepeats = (short)c.bracketrepeats;
        stafflines(1, c.lines, c.tab);
        if (c.all) {
            repeatdots_all(1);
        }
        take();
        pr_repeat_dots(REPEATSTART, 1, 2.0);
        std::string expect;
        for (const char *y : c.ys) {
            expect += std::string("148.00 ") + y + " 1.000000 dot\n";
        }
        EXPECT_EQ(take(), expect) << c.lines << " lines, all " << c.all;
    }
}

TEST_F(PrBar, MeasureNumberFollowsTheBars)
{
    Last_linetype = LINE_NORMAL;
    Last_staffscale = 1.0f;
    pr_bar(bar(SINGLEBAR), 2.0, NO);
    EXPECT_EQ(Meas_num, 2);
    pr_bar(bar(INVISBAR), 2.0, NO);
    pr_bar(bar(RESTART), 2.0, NO);
    EXPECT_EQ(Meas_num, 2);
    // A four-measure multirest before the bar.
    STAFF staff;
    GRPSYL rest;
    rest.basictime = -4;
    staff.groups_p[0] = &rest;
    Last_staff = &staff;
    pr_bar(bar(SINGLEBAR), 2.0, NO);
    EXPECT_EQ(Meas_num, 6);
    Last_staff = nullptr;
    // A measure number given with the bar.
    MAINLL *m_p = bar(SINGLEBAR);
    m_p->u.bar_p->mnum = 20;
    pr_bar(m_p, 2.0, NO);
    EXPECT_EQ(Meas_num, 20);
    // A pseudo bar at a score start counts nothing.
    MAINLL *c_p = newMAINLLstruct(S_CLEFSIG, 0);
    insertMAINLL(c_p, Mainlltc_p);
    BAR pseudo;
    pseudo.bartype = SINGLEBAR;
    c_p->u.clefsig_p->bar_p = &pseudo;
    pr_bar(c_p, 2.0, YES);
    EXPECT_EQ(Meas_num, 20);
}

TEST_F(PrBar, BarPulledInFromTheRightMargin)
{
    // Page 8.5 inches, right margin 0.5: the music ends at 8 inches.  A
    // single bar (7/72 wide) closer than half its width + 1/24 to it is
    // moved to end on the margin: x = 8 - 3.5/72 + (3.5/72 - 7/1440).
    Score.pagewidth = 8.5f;
    Score.rightmargin = 0.5f;
    Score.scale = 1.0f;
    Last_linetype = LINE_NORMAL;
    Last_staffscale = 1.0f;
    pr_bar(bar(SINGLEBAR, 7.95), 7.95, NO);
    EXPECT_EQ(take(), "575.65 372.00 moveto\n575.65 348.00 lineto stroke\n");
    // Far enough away: left alone.
    pr_bar(bar(SINGLEBAR, 7.0), 7.0, NO);
    EXPECT_EQ(take(), "504.00 372.00 moveto\n504.00 348.00 lineto stroke\n");
}

TEST_F(PrBar, BarBeforeARestartKeepsClearOfItsGap)
{
    // The restart at 5 inches blanks from 5 - 1/6; a single bar at 4.8 is
    // within half its width + 1/36 of that, so it moves to end there:
    // x = 5 - 1/6 - 3.5/72 + (3.5/72 - 7/1440) = 4.828472 inch.
    Score.pagewidth = 8.5f;
    Score.rightmargin = 0.5f;
    Last_linetype = LINE_NORMAL;
    Last_staffscale = 1.0f;
    MAINLL *m_p = bar(SINGLEBAR, 4.8);
    bar(RESTART, 5.0);
    pr_bar(m_p, 4.8, NO);
    EXPECT_EQ(take(), "347.65 372.00 moveto\n347.65 348.00 lineto stroke\n");
}

TEST_F(PrBar, RehearsalMarkOnEachListedStaff)
{
    // A plain mark "A" in Times-Roman 12 centred on the bar at 2 inches,
    // 0.5 inch above the middle line of staff 1, 0.25 above staff 2's.
    Score.staffs = 2;
    Score.rehstyle = 0;
    Staffs_y[2] = 4.0f;
    MAINLL *m_p = bar(SINGLEBAR);
    BAR *bar_p = m_p->u.bar_p;
    static char reh[] = {FONT_TR, 12, 'A', 0};
    bar_p->reh_string = reh;
    MARKCOORD second{2, 0.25f, nullptr};
    MARKCOORD first{1, 0.5f, &second};
    bar_p->reh_p = &first;
    pr_reh(m_p);
    double half = width(FONT_TR, 12, 'A') * 72.0 / 2.0;
    char expect[256];
    std::snprintf(expect, sizeof expect,
                  "/Times-Roman findfont\n12 scalefont\nsetfont\n%.2f 396.00 moveto\n(A) show\n"
                  "/Times-Roman findfont\n12 scalefont\nsetfont\n%.2f 306.00 moveto\n(A) show\n",
                  144.0 - half, 144.0 - half);
    EXPECT_EQ(take(), expect);
    // Boxed (the default style): the box starts 3.5/72 inch left of the
    // text, which stays centred on the bar.
    Score.rehstyle = 1;
    bar_p->reh_p = &second;
    pr_reh(m_p);
    std::string boxed = take();
    std::snprintf(expect, sizeof expect, "%.2f 304.56 moveto\n", 144.0 - half - 2.0);
    EXPECT_NE(boxed.find(expect), std::string::npos) << boxed;
    std::snprintf(expect, sizeof expect, "%.2f 306.00 moveto\n(A) show\n", 144.0 - half);
    EXPECT_NE(boxed.find(expect), std::string::npos) << boxed;
    // No mark: nothing.
    bar_p->reh_string = nullptr;
    pr_reh(m_p);
    EXPECT_EQ(take(), "");
}

TEST_F(PrBar, NothingWithoutAScore)
{
    Score_location_p = nullptr;
    EXPECT_DEATH(pr_bar(bar(SINGLEBAR), 2.0, NO), "can't print bar: no feed");
    EXPECT_DEATH(pr_repeat_dots(REPEATEND, 1, 2.0), "can't do repeat: no feed");
    Score_location_p = Feed_coords;
    EXPECT_DEATH(draw_bar(9, LINE_NORMAL, 2.0, 5.0, 4.0), "bad bar type");
}

}  // namespace
