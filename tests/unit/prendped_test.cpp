// Ending brackets and pedal marks drawn: small main lists and pedal items,
// and the PostScript they give, with the numbers worked out from the
// drawing rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <sstream>
#include <string>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "postscript/emit.h"
#include "postscript/layoutqry.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prendped.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

std::string pt(double inches)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", inches * 72.0);
    return buf;
}

std::string line(double x1, double y1, double x2, double y2)
{
    return pt(x1) + " " + pt(y1) + " moveto\n" + pt(x2) + " " + pt(y2) + " lineto stroke\n";
}

std::string show(double x, double y, const std::string &text)
{
    return pt(x) + " " + pt(y) + " moveto\n(" + text + ") show\n";
}

std::string istr(int font, int size, const std::string &text)
{
    std::string s;
    s += static_cast<char>(font);
    s += static_cast<char>(size);
    return s + text;
}

// The output without its font selections, which depend on what was
// selected before.
std::string strokes(const std::string &out)
{
    std::istringstream in(out);
    std::string result, l;
    while (std::getline(in, l)) {
        if (l.find("findfont") != std::string::npos || l.find("scalefont") != std::string::npos ||
            l == "setfont") {
            continue;
        }
        result += l + "\n";
    }
    return result;
}

// A main list made of nodes owned here.
struct List {
    std::deque<MAINLL> nodes;
    std::deque<FEED> feeds;
    std::deque<BAR> bars;
    std::deque<CLEFSIG> clefsigs;
    std::deque<STAFF> staffs;
    std::deque<MARKCOORD> marks;
    std::deque<std::string> labels;

    MAINLL *add(int str)
    {
        nodes.emplace_back();
        MAINLL *m_p = &nodes.back();
        m_p->str = static_cast<short>(str);
        if (nodes.size() > 1) {
            MAINLL *prev_p = &nodes[nodes.size() - 2];
            prev_p->next = m_p;
            m_p->prev = prev_p;
        }
        return m_p;
    }
    MAINLL *feed()
    {
        MAINLL *m_p = add(S_FEED);
        feeds.emplace_back();
        m_p->u.feed_p = &feeds.back();
        return m_p;
    }
    void staff()
    {
        MAINLL *m_p = add(S_STAFF);
        staffs.emplace_back();
        staffs.back().staffno = 1;
        m_p->u.staff_p = &staffs.back();
    }
    BAR *new_bar(int loc, double x, const char *label, double ry)
    {
        bars.emplace_back();
        BAR *bar_p = &bars.back();
        bar_p->bartype = SINGLEBAR;
        bar_p->endingloc = static_cast<short>(loc);
        bar_p->c[AX] = static_cast<float>(x);
        if (label != nullptr) {
            labels.push_back(istr(FONT_TR, 12, label));
            bar_p->endinglabel = labels.back().data();
        }
        if (ry != 0.0) {
            marks.emplace_back();
            marks.back().staffno = 1;
            marks.back().ry = static_cast<float>(ry);
            bar_p->ending_p = &marks.back();
        }
        return bar_p;
    }
    MAINLL *bar(int loc, double x, const char *label = nullptr, double ry = 0.0)
    {
        MAINLL *m_p = add(S_BAR);
        m_p->u.bar_p = new_bar(loc, x, label, ry);
        return m_p;
    }
    MAINLL *clefsig(int loc, double x, double ry = 0.0)
    {
        MAINLL *m_p = add(S_CLEFSIG);
        clefsigs.emplace_back();
        clefsigs.back().bar_p = new_bar(loc, x, nullptr, ry);
        m_p->u.clefsig_p = &clefsigs.back();
        return m_p;
    }
};

class PrEndPed : public ::testing::Test {
protected:
    std::string out;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Score.staffs = 1;
        Printflag = YES;
        set_staffscale(0);
        Last_linetype = -1;
        Doing_dotted = NO;
        ps::Curr_font = 0;
        Staffs_y[1] = 5.0f;
        init_endped();
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Staffs_y[1] = 0.0f;
        init_endped();
    }
};

// One bracket at y = staff y + ry: the left hook 1/36 inch in from the
// start bar, the label 1/24 further and 1/36 up, the line 12/72 above y
// from 1/36 after the start to 1/36 before the end, the right hook down to
// 1/72 above y.
std::string bracket(double x1, double x2, double y, const char *label, bool closed)
{
    std::string s;
    double xx = x1 + 1 / 36.0;
    if (label != nullptr) {
        s += line(xx, y + 1 / 72.0, xx, y + 12 / 72.0) + show(xx + 1 / 24.0, y + 1 / 36.0, label);
    }
    double yy = y + 12 / 72.0;
    double xe = x2 - 1 / 36.0;
    s += line(x1 + 1 / 36.0, yy, xe, yy);
    if (closed) {
        s += line(xe, yy, xe, yy - 13 / 72.0 + 1 / 36.0);
    }
    return s;
}

// A first ending over two measures and a second ending from the same bar
// to a repeat: both closed, each with its label; ry 1 puts them at y 6.
TEST_F(PrEndPed, FirstAndSecondEndings)
{
    List l;
    MAINLL *feed_p = l.feed();
    l.clefsig(NOITEM, 0.5);
    l.staff();
    l.bar(STARTITEM, 2.0, "1.", 1.0);
    l.staff();
    l.bar(INITEM, 4.0);
    l.staff();
    l.bar(STARTITEM, 6.0, "2.", 1.0);
    l.staff();
    l.bar(ENDITEM, 8.0)->u.bar_p->bartype = REPEATEND;
    l.staff();
    l.bar(NOITEM, 9.0);
    pr_endings(feed_p);
    EXPECT_EQ(strokes(out), "0.70 setlinewidth\n" + bracket(2, 6, 6, "1.", true) +
                                bracket(6, 8, 6, "2.", true));
}

// A last ending at a single bar with more music after it is open; one
// that runs into the next score is open at this score's end and starts
// there without hook or label.
TEST_F(PrEndPed, OpenEndings)
{
    List l;
    MAINLL *feed1_p = l.feed();
    l.clefsig(NOITEM, 0.5);
    l.staff();
    l.bar(STARTITEM, 2.0, "1.", 1.0);
    l.staff();
    l.bar(INITEM, 7.0);
    MAINLL *feed2_p = l.feed();
    l.clefsig(INITEM, 1.0, 0.5);
    l.staff();
    l.bar(ENDITEM, 3.0);
    l.staff();
    l.bar(NOITEM, 5.0);
    pr_endings(feed1_p);
    pr_endings(feed2_p);
    EXPECT_EQ(strokes(out), "0.70 setlinewidth\n" + bracket(2, 7, 6, "1.", false) +
                                bracket(1, 3, 5.5, nullptr, false));
}

TEST_F(PrEndPed, EndingWithoutBeginning)
{
    List l;
    MAINLL *feed_p = l.feed();
    l.clefsig(NOITEM, 0.5);
    l.staff();
    l.bar(ENDITEM, 2.0);
    EXPECT_DEATH(pr_endings(feed_p), "ending without beginning");
}

struct Ped {
    std::string text;
    STUFF st;
    // code 0: a piece carried in from the previous score (no string).
    Ped(int code, double x, double y = 4.0)
    {
        if (code != 0) {
            text = istr(FONT_MUSIC, 12, std::string(1, static_cast<char>(code)));
            st.string = text.data();
        }
        st.stuff_type = ST_PEDAL;
        st.c[AX] = static_cast<float>(x);
        st.c[AW] = static_cast<float>(x - 0.1);
        st.c[AE] = static_cast<float>(x + 0.1);
        st.c[AY] = static_cast<float>(y);
        st.c[AN] = static_cast<float>(y + 0.2);
        st.inputfile = "ped.qev";
        st.inputlineno = 7;
    }
};

constexpr int BEGPED = 70;
constexpr int PEDAL = 71;
constexpr int ENDPED = 72;
const double T = 1 / 216.0;  // Stdpad / 3

// Style line: the marks' strokes, and between them the line at the marks'
// y from t before the last mark's east to t after the next one's west.
TEST_F(PrEndPed, LineStyle)
{
    Score.pedstyle = 0;
    Ped b(BEGPED, 2.0), p(PEDAL, 3.0), e(ENDPED, 4.0);
    pr_ped_char(&b.st, 1);
    pr_ped_char(&p.st, 1);
    pr_ped_char(&e.st, 1);
    EXPECT_EQ(out, "0.70 setlinewidth\n" + line(2, 4.2, 2, 4) + line(2, 4, 2.1 + T, 4) +
                       line(2.1 - T, 4, 2.9 + T, 4) + line(2.9, 4, 3, 4.2) + line(3, 4.2, 3.1, 4) +
                       line(3.1 - T, 4, 3.9 + T, 4) + line(3.9 - T, 4, 4, 4) +
                       line(4, 4, 4, 4.2));
}

// Pedal star: "Ped." centred on the begin mark, the star centred on the
// end mark, and for "pedal" the star just left of a new "Ped." (by half
// the width of its "P"); alt pedstar draws only the "Ped.".
TEST_F(PrEndPed, StarStyles)
{
    double wstart = strwidth(Ped_start);
    double wstop = strwidth(Ped_stop);
    double off = ped_offset();
    struct {
        int style;
        std::string want;
    } cases[] = {
        {1, show(2 - wstart / 2, 4, "Ped.") + show(3 - wstop - off, 4, "i") +
                show(3 - off, 4, "Ped.") + show(4 - wstop / 2, 4, "i")},
        {2, show(2 - wstart / 2, 4, "Ped.") + show(3 - wstart / 2, 4, "Ped.") +
                show(4 - wstop / 2, 4, "i")},
    };
    for (const auto &c : cases) {
        out.clear();
        init_endped();
        Score.pedstyle = static_cast<short>(c.style);
        Ped b(BEGPED, 2.0), p(PEDAL, 3.0), e(ENDPED, 4.0);
        pr_ped_char(&b.st, 1);
        pr_ped_char(&p.st, 1);
        pr_ped_char(&e.st, 1);
        EXPECT_EQ(strokes(out), c.want) << c.style;
    }
}

// At a bar the line runs to 1/72 before it.  A pedal down at the first
// ending and let up inside it is down again at the second ending, its line
// resuming 1/12 after that bar; the line to the second ending's bar stops
// 1/12 before it.
TEST_F(PrEndPed, PedalAcrossEndings)
{
    Score.pedstyle = 0;
    List l;
    l.feed();
    MAINLL *bar1_p = l.bar(STARTITEM, 3.0, "1.", 1.0);
    MAINLL *bar2_p = l.bar(STARTITEM, 5.0, "2.", 1.0);
    Ped b(BEGPED, 2.0), e1(ENDPED, 4.0), e2(ENDPED, 6.0);
    pr_ped_char(&b.st, 1);
    out.clear();
    pr_ped_bar(bar1_p, bar1_p->u.bar_p);
    EXPECT_EQ(out, line(2.1 - T, 4, 3 - 1 / 72.0, 4));
    EXPECT_EQ(Ped_snapshot[0], YES);
    EXPECT_EQ(Ped_snapshot[1], YES);
    pr_ped_char(&e1.st, 1);
    out.clear();
    pr_ped_bar(bar2_p, bar2_p->u.bar_p);
    EXPECT_EQ(out, "");
    pr_ped_char(&e2.st, 1);
    EXPECT_EQ(out.substr(0, line(5 + 1 / 12.0, 4, 5.9 + T, 4).size()),
              line(5 + 1 / 12.0, 4, 5.9 + T, 4));

    // Held down into the second ending's bar: the line stops 1/12 short.
    init_endped();
    Ped b2(BEGPED, 2.0);
    pr_ped_char(&b2.st, 1);
    pr_ped_bar(bar1_p, bar1_p->u.bar_p);
    out.clear();
    pr_ped_bar(bar2_p, bar2_p->u.bar_p);
    EXPECT_EQ(out, line(3 - 1 / 72.0, 4, 5 - 1 / 12.0, 4));
}

// An ending that ends with no later ending at the next score's start lets
// the snapshot go; one continued there keeps it.
TEST_F(PrEndPed, SnapshotAtEndingEnd)
{
    for (int continued : {NO, YES}) {
        List l;
        l.feed();
        MAINLL *start_p = l.bar(STARTITEM, 3.0, "1.", 1.0);
        MAINLL *end_p = l.bar(ENDITEM, 5.0);
        l.feed();
        l.clefsig(continued == YES ? STARTITEM : NOITEM, 0.5);
        l.add(S_CHHEAD);
        init_endped();
        saveped(start_p, start_p->u.bar_p);
        saveped(end_p, end_p->u.bar_p);
        EXPECT_EQ(Ped_snapshot[0], continued) << continued;
    }
}

// A pedal carried in from the previous score starts its line at the
// piece's x; other styles move the line's start to each bar.
TEST_F(PrEndPed, CarriedPedal)
{
    Score.pedstyle = 0;
    Ped in(0, 0.8), e(ENDPED, 2.0);
    pr_ped_char(&in.st, 1);
    EXPECT_EQ(out, "");
    pr_ped_char(&e.st, 1);
    EXPECT_EQ(out.substr(0, 18 + line(0.8, 4, 1.9 + T, 4).size()),
              "0.70 setlinewidth\n" + line(0.8, 4, 1.9 + T, 4));
}

// Every walk starts with no pedal down: the first FEED of the main list
// clears what the last walk left, so the same begin pedal is drawn again.
TEST_F(PrEndPed, EveryWalkStartsAfresh)
{
    Score.pedstyle = 0;
    List l;
    MAINLL *feed_p = l.feed();
    l.clefsig(NOITEM, 0.5);
    l.staff();
    Ped b(BEGPED, 2.0);
    std::string first;
    for (int walk = 0; walk < 2; walk++) {
        out.clear();
        Last_linetype = -1;
        pr_endings(feed_p);
        pr_ped_char(&b.st, 1);
        if (walk == 0) {
            first = out;
        }
    }
    EXPECT_EQ(out, first);
    EXPECT_EXIT(pr_ped_char(&b.st, 1), testing::ExitedWithCode(1),
                "got begin pedal when already doing pedal, staff 1");
}

} // namespace
