// Multirests, hairpins and extenders drawn: the PostScript text of small
// records, with the numbers worked out from the drawing rules.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "postscript/emit.h"
#include "postscript/layoutqry.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prmisc.h"
#include "postscript/prnotes.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/fontdata.h"
#include "text/measure.h"

namespace {

// A point value as the emitters write it: inches x 72, two decimals.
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

std::string istr(int font, int size, const std::string &text)
{
    std::string s;
    s += static_cast<char>(font);
    s += static_cast<char>(size);
    return s + text;
}

// The x y of every "moveto (text) show" of the output, in order.
std::string shows(const std::string &out, const std::string &text)
{
    std::string found;
    const std::string tail = " moveto\n(" + text + ") show\n";
    for (size_t at = out.find(tail); at != std::string::npos; at = out.find(tail, at + 1)) {
        size_t start = out.rfind('\n', at);
        found += out.substr(start == std::string::npos ? 0 : start + 1,
                            at - (start == std::string::npos ? 0 : start + 1)) + ";";
    }
    return found;
}

class PrMisc : public ::testing::Test {
protected:
    std::string out;
    float feed_c[NUMCTYPE] = {};

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Printflag = YES;
        set_staffscale(0);
        Last_linetype = -1;
        Doing_dotted = NO;
        ps::Curr_font = 0;
        Score_location_p = feed_c;
        Staffs_y[1] = 5.0f;
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Score_location_p = nullptr;
        Staffs_y[1] = 0.0f;
    }
};

// Hairpins: the point at the stuff's middle, the open end from Stdpad
// below its top to Stdpad above its bottom.  W 1, E 2, N 5.1, S 4.9:
// mid 5.0, top 5.1 - 1/72, bottom 4.9 + 1/72.
TEST_F(PrMisc, Hairpins)
{
    struct {
        int type;
        std::string lines;
    } cases[] = {
        {ST_CRESC, line(1, 5.0, 2, 5.1 - 1 / 72.0) + line(1, 5.0, 2, 4.9 + 1 / 72.0)},
        {ST_DECRESC, line(1, 5.1 - 1 / 72.0, 2, 5.0) + line(1, 4.9 + 1 / 72.0, 2, 5.0)},
    };
    for (const auto &c : cases) {
        out.clear();
        Last_linetype = -1;
        STUFF st;
        st.stuff_type = static_cast<short>(c.type);
        st.c[AW] = 1.0f;
        st.c[AE] = 2.0f;
        st.c[AN] = 5.1f;
        st.c[AS] = 4.9f;
        pr_cresc(&st);
        EXPECT_EQ(out, "0.70 setlinewidth\n" + c.lines) << c.type;
    }
    STUFF text;
    text.stuff_type = ST_ROM;
    EXPECT_DEATH(pr_cresc(&text), "pr_cres called for something other than cresc/decresc");
}

struct Multirest {
    GRPSYL gs;
    STAFF staff;
    explicit Multirest(int measures)
    {
        gs.grpcont = REST;
        gs.basictime = static_cast<short>(-measures);
        gs.staffno = 1;
        gs.c[AW] = 1.0f;
        gs.c[AE] = 3.0f;
        gs.c[AY] = 5.0f;
        staff.staffno = 1;
        staff.groups_p[0] = &gs;
    }
};

// The bar: medium serifs 2 steps (1/12 inch) up and down at both edges,
// then the wide line between them; 9 measures draw it even with the rest
// symbols asked for.
TEST_F(PrMisc, MultirestBar)
{
    Score.printmultnum = NO;
    for (int restsym : {NO, YES}) {
        out.clear();
        Last_linetype = -1;
        Score.restsymmult = static_cast<short>(restsym);
        Multirest mr(9);
        double y = mr_y_loc(1);
        pr_multirest(&mr.gs, &mr.staff);
        EXPECT_EQ(out, "1.50 setlinewidth\n" + line(1, y - 1 / 12.0, 1, y + 1 / 12.0) +
                           line(3, y - 1 / 12.0, 3, y + 1 / 12.0) + "3.00 setlinewidth\n" +
                           line(1, y, 3, y))
            << restsym;
    }
}

// Rest symbols for 2 to 8 measures at the group's y (5.0): west 1, mid 2,
// east 3; cue size draws them at 7 points (scale 7/12).
TEST_F(PrMisc, MultirestSymbols)
{
    Score.printmultnum = NO;
    Score.restsymmult = YES;
    const std::string w = "72.00 360.00 1.000000 ", m = "144.00 360.00 1.000000 ",
                      e = "216.00 360.00 1.000000 ";
    struct {
        int measures;
        std::string text;
    } cases[] = {
        {2, m + "dwhrest\n"},
        {3, w + "dwhrest\n" + e + "1rest\n"},
        {4, m + "qwhrest\n"},
        {5, w + "qwhrest\n" + e + "1rest\n"},
        {6, w + "qwhrest\n" + e + "dwhrest\n"},
        {7, w + "qwhrest\n" + m + "dwhrest\n" + e + "1rest\n"},
        {8, w + "qwhrest\n" + e + "qwhrest\n"},
    };
    for (const auto &c : cases) {
        out.clear();
        Multirest mr(c.measures);
        pr_multirest(&mr.gs, &mr.staff);
        EXPECT_EQ(out, c.text) << c.measures;
    }
    out.clear();
    Multirest cue(2);
    cue.gs.grpsize = SMALL;
    pr_multirest(&cue.gs, &cue.staff);
    EXPECT_EQ(out, "144.00 360.00 0.583333 dwhrest\n");
}

// The number: where mrnum puts it, above y.
TEST_F(PrMisc, MultirestNumber)
{
    Score.printmultnum = YES;
    Score.restsymmult = NO;
    Score.visible = YES;
    Staff_vis[1] = 1;
    Voice_vis[1][1] = 1;
    Multirest mr(12);
    float x = 0.0f, ny = 0.0f;
    double h = 0.0, wd = 0.0;
    mrnum(&mr.staff, &x, &ny, &h, &wd);
    double y = mr_y_loc(1);
    pr_multirest(&mr.gs, &mr.staff);
    EXPECT_NE(out.find(pt(x) + " " + pt(y + ny) + " moveto\n(12) show\n"), std::string::npos)
        << out;

    Score_location_p = nullptr;
    EXPECT_DEATH(pr_multirest(&mr.gs, &mr.staff), "can't do multirest: no feed");
}

struct TilText {
    std::string text;
    STUFF st;
    TilText(const std::string &s, int type, double west, double east) : text(s)
    {
        st.string = text.data();
        st.stuff_type = static_cast<short>(type);
        st.c[AW] = static_cast<float>(west);
        st.c[AE] = static_cast<float>(east);
        st.c[AY] = 5.0f;
        st.horzscale = 1.0f;
        st.end.bars = 1;
        st.place = PL_ABOVE;
    }
};

// The octave mark's dashed line starts 2 steps into the extender, 1.5
// steps above y, and a continued mark has no hook; the hook is 3 steps,
// down above the staff and up below it.
TEST_F(PrMisc, OctaveExtender)
{
    const double step = 1 / 24.0;
    struct {
        int place;
        int carryout;
        std::string hook;
    } cases[] = {
        {PL_ABOVE, NO, "down"},
        {PL_BELOW, NO, "up"},
        {PL_ABOVE, YES, ""},
    };
    for (const auto &c : cases) {
        out.clear();
        Last_linetype = -1;
        TilText t(istr(FONT_TR, 12, "8va"), ST_OCTAVE, 1.0, 3.0);
        t.st.place = static_cast<short>(c.place);
        t.st.carryout = static_cast<short>(c.carryout);
        double x = 3.0 - extwidth(&t.st);
        double ly = 5.0 + 1.5 * step;
        // The dashed line type at staff scale 1, then back to plain lines.
        std::string want = "1.00 setlinewidth\n[3.00 3.00] 0 setdash\n" +
                           line(x + 2 * step, ly, 3, ly) +
                           "0.70 setlinewidth\n[] 0 setdash\n0 setlinecap\n0 setlinejoin\n";
        if (c.hook == "down") {
            want += line(3, ly, 3, ly - 3 * step);
        } else if (c.hook == "up") {
            want += line(3, ly, 3, ly + 3 * step);
        }
        extend(&t.st);
        EXPECT_EQ(out, want) << c.place << c.carryout;
    }
    // Too short for the line: less than 4 steps of extender.
    out.clear();
    TilText t(istr(FONT_TR, 12, "8va"), ST_OCTAVE, 1.0, 1.0);
    t.st.c[AE] = static_cast<float>(1.0 + strwidth(t.st.string) + 3.9 * step);
    extend(&t.st);
    EXPECT_EQ(out, "");
}

// A til text with no other line: dashes of its end font every 3 dash widths
// from 2/3 of a pitch on, while left of the east edge.
TEST_F(PrMisc, DashExtender)
{
    TilText t(istr(FONT_TR, 12, "rit."), ST_ROM, 1.0, 2.0);
    double x = 2.0 - extwidth(&t.st);
    double pitch = 3 * width(FONT_TR, 12, '-');
    std::string want;
    for (double dx = x + 2 * pitch / 3; dx < 2.0; dx += pitch) {
        want += pt(dx) + " 360.00;";
    }
    extend(&t.st);
    ASSERT_GT(want.size(), 0u);
    EXPECT_EQ(shows(out, "-"), want);

    // A dash of no width is not stepped along forever: nothing is drawn.
    short *widths = Fontinfo[font_index(FONT_TR)].widths;
    short saved = widths['-' - 32];
    widths['-' - 32] = 0;
    out.clear();
    TilText z(istr(FONT_TR, 12, "rit."), ST_ROM, 1.0, 2.0);
    extend(&z.st);
    widths['-' - 32] = saved;
    EXPECT_EQ(shows(out, "-"), "");
}

// Wavy and straight lines: "~" and "_" endings, figured bass, and the trill
// sign, which needs at least a step.
TEST_F(PrMisc, LineExtenders)
{
    std::string tilde = istr(FONT_TR, 12, "a~");
    TilText w(tilde, ST_ROM, 1.0, 3.0);
    double x = 3.0 - extwidth(&w.st);
    double wy = 5.0 + strascent(w.st.string) / 2.0;
    extend(&w.st);
    EXPECT_NE(out.find(pt(x) + " " + pt(wy) + " moveto\n" + pt(3) + " " + pt(wy)), std::string::npos)
        << out;
    EXPECT_NE(out.find("wavy"), std::string::npos);

    out.clear();
    Last_linetype = -1;
    TilText u(istr(FONT_TR, 12, "a_"), ST_ROM, 1.0, 3.0);
    x = 3.0 - extwidth(&u.st);
    extend(&u.st);
    EXPECT_EQ(out, "0.70 setlinewidth\n" + line(x, 5.0, 3.0, 5.0));

    out.clear();
    Last_linetype = -1;
    TilText fb(istr(FONT_TR, 12, "6"), ST_ROM, 1.0, 3.0);
    fb.st.modifier = MOD_FIGBASS;
    x = 3.0 - extwidth(&fb.st);
    extend(&fb.st);
    EXPECT_EQ(out, "0.70 setlinewidth\n" + line(x, 5.0, 3.0, 5.0));

    // "tr" is one character of the music font.
    std::string tr = istr(FONT_MUSIC, 12, "\x58");
    TilText shortr(tr, ST_MUSSYM, 1.0, 1.0);
    shortr.st.c[AE] = static_cast<float>(1.0 + strwidth(tr.c_str()) + 0.9 / 24.0);
    out.clear();
    extend(&shortr.st);
    EXPECT_EQ(out, "");
    TilText longtr(tr, ST_MUSSYM, 1.0, 3.0);
    extend(&longtr.st);
    EXPECT_NE(out.find("wavy"), std::string::npos) << out;

    // No til clause: nothing.
    out.clear();
    TilText none(istr(FONT_TR, 12, "a_"), ST_ROM, 1.0, 3.0);
    none.st.end.bars = 0;
    extend(&none.st);
    EXPECT_EQ(out, "");
}

// Lyric extenders: dashes where extender_dashes puts them, an underscore
// line longer than a step at the character's size.
TEST_F(PrMisc, LyricExtenders)
{
    double w = width(FONT_TR, 12, '-');
    pr_extender('-', 1.0, 1.0 + 10 * w, 5.0, FONT_TR, 12);
    // Shorter than 15 dashes: one, centred.
    EXPECT_EQ(shows(out, "-"), pt(1.0 + 5 * w - w / 2) + " 360.00;");
    out.clear();
    // 40 dash widths: 5 dashes, gap 7 w, the last first.
    pr_extender('-', 1.0, 1.0 + 40 * w, 5.0, FONT_TR, 12);
    std::string want;
    for (int k = 5; k >= 1; k--) {
        want += pt(1.0 + (k - 0.5) * 7 * w + (k - 1) * w) + " 360.00;";
    }
    EXPECT_EQ(shows(out, "-"), want);

    out.clear();
    pr_extender('_', 1.0, 1.0 + 1 / 24.0, 5.0, FONT_TR, 12);
    EXPECT_EQ(out, "");
    Last_linetype = -1;
    pr_extender('_', 1.0, 2.0, 5.0, FONT_TR, 24);
    // Twice the size: the line is twice as wide.
    EXPECT_EQ(out, "1.40 setlinewidth\n" + line(1, 5, 2, 5));
}

} // namespace
