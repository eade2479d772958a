// The PostScript text of numbers, operators, strings, music characters,
// line types and primitives, as the writers produce it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/pending.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/muschar.h"
#include "postscript/prstring.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

// Fixture that collects what the writers produce in a string. SetUp resets the globals that the
// writers read or remember, such as the current font and the last line type, so a test's expected
// text does not depend on the test that ran before it.
class PsEmit : public ::testing::Test {
protected:
    std::string out;

    void SetUp() override
    {
        // A null name in the first entry means the metric tables are not loaded yet, so they are
        // read once per process. Fontinfo therefore carries its used flags from test to test, and
        // a test that checks a flag must clear it first.
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Printflag = YES;
        Staffscale = 1.0f;
        Stdpad = 1.0f / 72.0f;
        // Font 0 differs from FONT_TR, so the first text string has to write a font selection.
        // Tests that want no findfont lines set Curr_font to FONT_TR themselves.
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        // No line type is remembered, so the first do_linetype writes its setlinewidth even for
        // LINE_NORMAL.
        Last_linetype = -1;
        Doing_dotted = NO;
        Flipshift = 0.0;
        // The writers keep the address of out until TearDown passes null, so the capture must end
        // before the fixture is destroyed.
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Printflag = YES;
    }
    // Returns the text written since the last call and empties the buffer, so an expectation sees
    // just the output of the calls right before it. A forgotten take() lets old text leak into the
    // next comparison.
    std::string take()
    {
        std::string s = out;
        out.clear();
        return s;
    }
};

// An internal string of font and size bytes and text.
std::string istr(int font, int size, const std::string &text)
{
    // The two leading bytes are raw values, not digits: size 12 is stored as the byte 0x0c, and
    // the text begins at the third byte.
    std::string s;
    s += static_cast<char>(font);
    s += static_cast<char>(size);
    return s + text;
}

// Looks a character up by name, starting from FONT_MUSIC0. Whatever the lookup stores in font and
// small is dropped, so callers pair the code with FONT_MUSIC0 themselves.
int code_of(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

TEST_F(PsEmit, CoordinatesAndIntegers)
{
    struct Case {
        double inches;
        const char *text;
    };
    // Inches are multiplied by 72 and written with two decimals and a trailing space: 0.001 inch
    // is 0.072 points, written as 0.07.
    const std::vector<Case> cases = {
        {1.5, "108.00 "}, {0.0, "0.00 "}, {-0.5, "-36.00 "}, {1.0 / 3.0, "24.00 "},
        {0.001, "0.07 "},
    };
    for (const Case &c : cases) {
        outcoord(c.inches);
        EXPECT_EQ(take(), c.text) << c.inches;
    }
    outint(-7);
    outint(0);
    outint(42);
    EXPECT_EQ(take(), "-7 0 42 ");
}

TEST_F(PsEmit, NumbersTheInterpreterCannotReadAreReplacedAndCounted)
{
    // The last value is finite, so the check has to be on magnitude as well as on NaN and
    // infinity.
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(), 1.0e300};
    int before = Errorcount;
    for (double v : bad) {
        outcoord(v);
        EXPECT_EQ(take(), "0.00 ");
        do_scale(v, 1.0);
        EXPECT_EQ(take(), "0.000000 1.000000 scale\n");
    }
    // Reported once, but counted, so the run cannot end with status 0.
    EXPECT_EQ(Errorcount, before + 1);
    // Errorcount is shared by the whole process, so the deliberate error is taken back out for the
    // tests that follow.
    Errorcount = before;
}

TEST_F(PsEmit, OperatorTable)
{
    struct Case {
        int code;
        const char *text;
    };
    // Half scale shows which operators depend on the staff: the dash length 3.00 becomes 1.50 and
    // wavy receives 0.500000, while the dotted pattern stays the same.
    Staffscale = 0.5f;
    const std::vector<Case> cases = {
        {PSOP_FINDFONT, "findfont\n"},
        {PSOP_SETLINEWIDTH, "setlinewidth\n"},
        {PSOP_DOTTED, "[0.1 5] 0 setdash\n1 setlinecap\n1 setlinejoin\n"},
        {PSOP_STAFF, "staff\n"},
        {PSOP_LINE, "lineto stroke\n"},
        {PSOP_ENDDOTTED, "[] 0 setdash\n0 setlinecap\n0 setlinejoin\n"},
        {PSOP_WAVY, "0.500000 wavy\n"},
        {PSOP_DASHED, "[1.50 1.50] 0 setdash\n"},
        {PSOP_RESTORE, "restore\n"},
        {PSOP_GRESTORE, "grestore\n"},
        {PSOP_WIDTHSHOW, "widthshow\n"},
        {PSOP_ROLL, "roll\n"},
        {PSOP_REPEATBRACKET, "repeatbracket\n"},
    };
    for (const Case &c : cases) {
        outop(c.code);
        EXPECT_EQ(take(), c.text) << c.code;
    }
}

TEST_F(PsEmit, RestoreAndGrestoreForgetTheLineTypeEvenWhileSilent)
{
    for (int op : {PSOP_RESTORE, PSOP_GRESTORE}) {
        do_linetype(LINE_NORMAL);
        EXPECT_EQ(take(), "0.70 setlinewidth\n");
        // The type is already in force, so nothing is written. This proves that the later repeat
        // of setlinewidth comes from the restore and not from do_linetype writing unconditionally.
        do_linetype(LINE_NORMAL);
        EXPECT_EQ(take(), "");
        Printflag = NO;
        // Silent output writes no text but must still drop the remembered type. Otherwise the next
        // do_linetype would trust a line width that the restore has undone.
        outop(op);
        Printflag = YES;
        EXPECT_EQ(take(), "");
        do_linetype(LINE_NORMAL);
        EXPECT_EQ(take(), "0.70 setlinewidth\n");
        // The operator makes the writers forget the line type again. Without it the second pass
        // would start with LINE_NORMAL remembered, and its first expectation would find no text.
        outop(PSOP_GSAVE);
        outop(op);
        take();
    }
}

TEST_F(PsEmit, FontSelectionAndSilentOutput)
{
    Fontinfo[font_index(FONT_TR)].used = NO;
    pr_font(FONT_TR, 12);
    EXPECT_EQ(take(), "/Times-Roman findfont\n12 scalefont\nsetfont\n");
    EXPECT_EQ(ps::Curr_font, FONT_TR);

    // Silent: no text, but the state moves as when writing.
    Printflag = NO;
    int font = FONT_TR + 1;
    // Cleared so that the check below proves pr_font marks a font as used even when silent.
    Fontinfo[font_index(font)].used = NO;
    pr_font(font, 9);
    std::string s = istr(FONT_TR, 12, "abc");
    // The third argument is the width to fill, with -1 for the natural width, and the fourth is
    // the horizontal compression. The last two are the file name and line number for warnings. The
    // string starts in another font than the current one, so this also moves Curr_font back to
    // FONT_TR.
    outstring(1.0, 2.0, -1.0, 1.0, s.c_str(), nullptr, -1);
    Printflag = YES;
    EXPECT_EQ(take(), "");
    EXPECT_EQ(Fontinfo[font_index(font)].used, YES);
    EXPECT_EQ(ps::Curr_font, FONT_TR);
    EXPECT_NEAR(_Cur[AX], 1.0 + strwidth(s.c_str()), 1e-5);
}

TEST_F(PsEmit, Compression)
{
    // scrunch opens a gsave that unscrunch closes, so both must get the same factor. A factor of 1
    // writes nothing on either side, which keeps the pair balanced.
    scrunch(0.8);
    unscrunch(0.8);
    EXPECT_EQ(take(), "gsave\n0.800000 1.000000 scale\ngrestore\n");
    scrunch(1.0);
    unscrunch(1.0);
    EXPECT_EQ(take(), "");
}

TEST_F(PsEmit, StringLiteralsClose)
{
    // begin_string returns the open state, which end_string takes and answers with NO. The second
    // argument of end_string is the extra width per space in inches: 0.0005 is too small to matter
    // and gives a plain show, while 0.03 gives 2.16 points and widthshow.
    int in = begin_string(NO, 1.0);
    in = end_string(in, 0.0005, 1.0);
    EXPECT_EQ(in, NO);
    EXPECT_EQ(take(), "() show\n");
    in = begin_string(NO, 1.0);
    end_string(in, 0.03, 1.0);
    // The literal is already on the stack when the extra width becomes known, so "4 -1 roll" lifts
    // it above the three numbers, the order widthshow expects. 32 is the code of the space
    // character.
    EXPECT_EQ(take(), "() 2.16 0.00 32 4 -1 roll\nwidthshow\n");
    // Closing a string that is not open must write nothing, so callers may end a string without
    // checking.
    EXPECT_EQ(end_string(NO, 0.03, 1.0), NO);
    EXPECT_EQ(take(), "");
}

TEST_F(PsEmit, StringsWithEscapes)
{
    struct Case {
        std::string text;
        const char *literal;
    };
    // Parentheses and backslash get a backslash, since they would otherwise end or alter the
    // literal. Bytes outside printable ASCII become three octal digits, 0xa9 giving \251, and
    // percent and number signs pass through.
    const std::vector<Case> cases = {
        {"a(b)", "(a\\(b\\)) show\n"},
        {"x\\y", "(x\\\\y) show\n"},
        {"\x7f", "(\\177) show\n"},
        {"\xa9t\xb1", "(\\251t\\261) show\n"},
        {"50% #1", "(50% #1) show\n"},
    };
    for (const Case &c : cases) {
        ps::Curr_font = FONT_TR;
        ps::Curr_size = 12;
        std::string s = istr(FONT_TR, 12, c.text);
        outstring(1.0, 1.0, -1.0, 1.0, s.c_str(), nullptr, -1);
        EXPECT_EQ(take(), std::string("72.00 72.00 moveto\n") + c.literal) << c.text;
    }
}

TEST_F(PsEmit, FontSwitchOpensTheFirstString)
{
    std::string s = istr(FONT_TR, 10, "hi");
    outstring(0.5, 0.25, -1.0, 1.0, s.c_str(), nullptr, -1);
    // The position is written before the font change and again after it, when the literal is
    // opened. Both movetos are part of the expected text.
    EXPECT_EQ(take(), "36.00 18.00 moveto\n/Times-Roman findfont\n10 scalefont\nsetfont\n"
                      "36.00 18.00 moveto\n(hi) show\n");
}

TEST_F(PsEmit, PageNumberEscapes)
{
    short keep = Pagenum;
    int keep_last = Last_pagenum;
    Pagenum = 12;
    Last_pagenum = 30;
    ps::Curr_font = FONT_TR;
    // Each escape byte takes the byte after it along: 0xe2 with the percent sign becomes 12 and
    // 0xe3 with the number sign becomes 30. The slash between them is ordinary text.
    std::string s = istr(FONT_TR, 12, "Page \xe2%/\xe3#");
    outstring(1.0, 1.0, -1.0, 1.0, s.c_str(), nullptr, -1);
    EXPECT_EQ(take(), "72.00 72.00 moveto\n(Page 12/30) show\n");
    std::string plain = istr(FONT_TR, 12, "Page 12/30");
    // The position must advance by the width of the digits printed, not of the escape bytes.
    EXPECT_NEAR(_Cur[AX], 1.0 + strwidth(plain.c_str()), 1e-5);
    Pagenum = keep;
    Last_pagenum = keep_last;
}

TEST_F(PsEmit, JustifiedLineStretchesSpaces)
{
    ps::Curr_font = FONT_TR;
    std::string s = istr(FONT_TR, 12, "ab cd");
    double w = strwidth(s.c_str());
    // One inch more than the natural width, with a single space to take it, gives 72.00 points of
    // extra width for that space. The current position then ends at the requested width.
    outstring(1.0, 1.0, w + 1.0, 1.0, s.c_str(), nullptr, -1);
    EXPECT_EQ(take(), "72.00 72.00 moveto\n(ab cd) 72.00 0.00 32 4 -1 roll\nwidthshow\n");
    EXPECT_NEAR(_Cur[AX], 1.0 + w + 1.0, 1e-5);
}

TEST_F(PsEmit, CompressedLiteralIsBracketed)
{
    ps::Curr_font = FONT_TR;
    std::string s = istr(FONT_TR, 12, "ab");
    outstring(1.0, 1.0, -1.0, 0.8, s.c_str(), nullptr, -1);
    // The moveto comes before the scale, so the start stays in page coordinates and just the
    // literal is narrowed.
    EXPECT_EQ(take(), "72.00 72.00 moveto\ngsave\n0.800000 1.000000 scale\n(ab) show\ngrestore\n");
}

TEST_F(PsEmit, EdgeOfPageWarning)
{
    Score.warn = 1;
    ps::Curr_font = FONT_TR;
    std::string s = istr(FONT_TR, 12, "wide text");
    ::testing::internal::CaptureStderr();
    // Four cases: a start 0.1 inch inside the right edge that runs over it, a string that fits, a
    // start left of the page, and the same start with line number -1, which must stay quiet.
    outstring(Score.pagewidth / Score.scale - 0.1, 1.0, -1.0, 1.0, s.c_str(), "f.qev", 3);
    outstring(1.0, 1.0, -1.0, 1.0, s.c_str(), "f.qev", 4);
    outstring(-1.0, 1.0, -1.0, 1.0, s.c_str(), "f.qev", 5);
    outstring(-1.0, 1.0, -1.0, 1.0, s.c_str(), "f.qev", -1);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("line 3"), std::string::npos) << err;
    EXPECT_EQ(err.find("line 4"), std::string::npos) << err;
    EXPECT_NE(err.find("line 5"), std::string::npos) << err;
    EXPECT_EQ(err.find("line -1"), std::string::npos) << err;
    EXPECT_NE(err.find("string extends beyond edge of page"), std::string::npos);
}

TEST_F(PsEmit, MusicCharactersAtSizes)
{
    int gclef = code_of("gclef");
    ASSERT_GT(gclef, 0);
    struct Case {
        float staffscale;
        int size;
        const char *text;
    };
    // The factor is the staff scale times size over 12: 0.75 * 9 / 12 is 0.5625. The font name is
    // not written, just the position, the factor and the character's name.
    const std::vector<Case> cases = {
        {1.0f, 12, "144.00 360.00 1.000000 gclef\n"},
        {0.75f, 12, "144.00 360.00 0.750000 gclef\n"},
        {0.75f, 9, "144.00 360.00 0.562500 gclef\n"},
        {1.0f, 24, "144.00 360.00 2.000000 gclef\n"},
    };
    for (const Case &c : cases) {
        Staffscale = c.staffscale;
        pr_muschar(2.0, 5.0, gclef, c.size, FONT_MUSIC0);
        EXPECT_EQ(take(), c.text) << c.staffscale << " " << c.size;
        int adj = adj_size(c.size, c.staffscale, nullptr, -1);
        // The given x is the centre of the character, so the position afterwards is half a width
        // to the right. The width is measured at the size adjusted for the staff scale.
        EXPECT_NEAR(_Cur[AX], 2.0 + width(FONT_MUSIC0, adj, gclef) / 2.0, 1e-5);
        EXPECT_FLOAT_EQ(_Cur[AY], 5.0f);
    }
}

TEST_F(PsEmit, CompressedMusicCharacterKeepsItsCentre)
{
    int dot = code_of("dot");
    Fontinfo[font_index(FONT_MUSIC0)].used = NO;
    Printflag = NO;
    pr_muschar(1.0, 1.0, dot, 12, FONT_MUSIC0);
    Printflag = YES;
    EXPECT_EQ(take(), "");
    EXPECT_EQ(Fontinfo[font_index(FONT_MUSIC0)].used, YES);
    pr_sc_muschar(2.0, 1.0, dot, 12, FONT_MUSIC0, 0.5);
    // Inside the 0.5 scale the x must be divided by 0.5, so 144 points is written as 288.00 and
    // the centre still lands at 2 inches. The half width added to the position shrinks by the same
    // factor.
    EXPECT_EQ(take(), "gsave\n0.500000 1.000000 scale\n288.00 72.00 1.000000 dot\ngrestore\n");
    EXPECT_NEAR(_Cur[AX], 2.0 + width(FONT_MUSIC0, 12, dot) * 0.5 / 2.0, 1e-5);
}

TEST_F(PsEmit, SlantedMusicCharacterMapsBackToItsPoint)
{
    int sharp = code_of("sharp");
    pr_sc_ital_muschar(1.0, 2.0, sharp, 12, FONT_MUSIC0, 1.0);
    std::string s = take();
    // Searching backwards from position 0 can match nowhere but at the start, so this is a prefix
    // test.
    ASSERT_EQ(s.rfind("gsave\n[ ", 0), 0u) << s;
    double xscale = 0;
    double skew = 0;
    double px = 0;
    double py = 0;
    ASSERT_EQ(std::sscanf(s.c_str(), "gsave\n[ %lf 0.0 %lf 1.0 0.0 0.0 ] concat\n%lf %lf", &xscale,
                          &skew, &px, &py),
              4)
        << s;
    // Sends the written point through the written matrix, x' = xscale * x + skew * y, and expects
    // the requested 1 inch. The tolerance covers the rounding of the written numbers.
    EXPECT_NEAR(xscale * px + skew * py, 72.0, 0.02);
    EXPECT_NEAR(py, 144.0, 0.001);
    EXPECT_NE(s.find(" sharp\ngrestore\n"), std::string::npos) << s;
}

TEST_F(PsEmit, MusicCharacterInsideTextIsRaised)
{
    int sharp = code_of("sharp");
    ps::Curr_font = FONT_TR;
    // A string that is only the character: on the baseline.
    std::string alone = istr(FONT_TR, 12, std::string("\xd0\x0c") + static_cast<char>(sharp));
    outstring(1.0, 1.0, -1.0, 1.0, alone.c_str(), nullptr, -1);
    double half = width(FONT_MUSIC0, 12, sharp) / 2.0;
    char expect[200];
    std::snprintf(expect, sizeof(expect), "72.00 72.00 moveto\n%.2f 72.00 1.000000 sharp\n",
                  (1.0 + half) * 72.0);
    EXPECT_EQ(take().substr(0, std::strlen(expect)), expect);
    // In text: raised by its descent less 1/72 inch.
    std::string in_text = istr(FONT_TR, 12, std::string("F\xd0\x0c") + static_cast<char>(sharp));
    outstring(1.0, 1.0, -1.0, 1.0, in_text.c_str(), nullptr, -1);
    double y = (1.0 + descent(FONT_MUSIC0, 12, sharp) - 1.0 / 72.0) * 72.0;
    // The search starts at the y value because x depends on the width of the F before it.
    std::snprintf(expect, sizeof(expect), " %.2f 1.000000 sharp\n", y);
    EXPECT_NE(take().find(expect), std::string::npos) << expect;
}

TEST_F(PsEmit, LineTypes)
{
    struct Step {
        float staffscale;
        int ltype;
        const char *text;
    };
    // The steps build on one another, so their order matters. Leaving a dashed or dotted type for
    // a solid one adds the reset of dash, cap and join, while dotted to dashed writes just the new
    // pattern. A changed staff scale rewrites the width even for the same type: 0.70 at full scale
    // is 0.35 at half.
    const std::vector<Step> steps = {
        {1.0f, LINE_DASHED, "1.00 setlinewidth\n[3.00 3.00] 0 setdash\n"},
        {1.0f, LINE_NORMAL, "0.70 setlinewidth\n[] 0 setdash\n0 setlinecap\n0 setlinejoin\n"},
        {1.0f, LINE_NORMAL, ""},
        {0.5f, LINE_DASHED, "0.50 setlinewidth\n[1.50 1.50] 0 setdash\n"},
        {0.5f, LINE_NORMAL, "0.35 setlinewidth\n[] 0 setdash\n0 setlinecap\n0 setlinejoin\n"},
        {0.5f, LINE_NORMAL, ""},
        {1.0f, LINE_NORMAL, "0.70 setlinewidth\n"},
        {1.0f, LINE_MEDIUM, "1.50 setlinewidth\n"},
        {1.0f, LINE_WIDE, "3.00 setlinewidth\n"},
        {1.0f, LINE_DOTTED, "1.00 setlinewidth\n[0.1 5] 0 setdash\n1 setlinecap\n1 setlinejoin\n"},
        {1.0f, LINE_DASHED, "1.00 setlinewidth\n[3.00 3.00] 0 setdash\n"},
        {1.0f, LINE_WIDE, "3.00 setlinewidth\n[] 0 setdash\n0 setlinecap\n0 setlinejoin\n"},
    };
    for (const Step &st : steps) {
        Staffscale = st.staffscale;
        do_linetype(st.ltype);
        EXPECT_EQ(take(), st.text) << st.ltype << " at " << st.staffscale;
    }
}

TEST_F(PsEmit, Primitives)
{
    draw_line(1.0, 1.0, 2.0, 0.5);
    EXPECT_EQ(take(), "72.00 72.00 moveto\n144.00 36.00 lineto stroke\n");
    EXPECT_FLOAT_EQ(_Cur[AX], 2.0f);
    EXPECT_FLOAT_EQ(_Cur[AY], 0.5f);
    Staffscale = 0.5f;
    draw_wavy(1.0, 1.0, 1.0, 2.0);
    EXPECT_EQ(take(), "72.00 72.00 moveto\n72.00 144.00 0.500000 wavy\n");
    draw_prop_line(0.0, 0.0, 1.0, 1.0, 12);
    // The width is set between gsave and grestore, so the line width in force outside is left
    // alone.
    EXPECT_EQ(take(), "gsave\n0.39 setlinewidth\n0.00 0.00 moveto\n72.00 72.00 lineto stroke\n"
                      "grestore\n");
    // The last argument is the distance from the centre line to either edge: a start at 72 points
    // with 0.5 inch gives corners at 108 and 36.
    draw_parallelogram(1.0, 1.0, 2.0, 2.0, 0.5);
    EXPECT_EQ(take(), "newpath\n72.00 108.00 moveto\n144.00 180.00 lineto\n144.00 108.00 lineto\n"
                      "72.00 36.00 lineto\nclosepath\nfill\n");
    do_curveto(0, 0, 1, 1, 2, 0);
    do_rotate(90);
    do_whitebox(0, 0, 1, 0.5);
    EXPECT_EQ(take(), "0.00 0.00 72.00 72.00 144.00 0.00 curveto\n90 rotate\n"
                      "0.00 0.00 72.00 36.00 whitebox\n");
    draw_circle(1.0, 1.0, 0.5);
    // Just the arc is written, without newpath, stroke or fill, so painting it is left to the
    // caller.
    EXPECT_EQ(take(), "72.00 72.00 36.00 0 360 arc\n");
}

TEST_F(PsEmit, WavyLineOfNoLengthDrawsNothing)
{
    draw_wavy(1.0, 1.0, 1.0, 1.0);
    EXPECT_EQ(take(), "");
    EXPECT_FLOAT_EQ(_Cur[AX], 1.0f);
    // A length of 0.00001 inch is not exactly zero but must count as no length too.
    draw_wavy(1.0, 1.0, 1.00001, 1.0);
    EXPECT_EQ(take(), "");
}

TEST_F(PsEmit, GridOperandsInOrder)
{
    GRID grid;
    grid.numstr = 3;
    grid.positions[0] = 0;
    grid.positions[1] = -1;
    grid.positions[2] = 5;
    int frets = 0;
    int label = 0;
    int labelrow = 0;
    int offset = 0;
    // The expected operands come from the same gridinfo that describes the grid. Positions 0 and
    // -1 are written unchanged, while a real fret is lowered by offset.
    gridinfo(&grid, -1, &frets, &label, &labelrow, &offset);
    do_grid(1.0, 2.0, 0.1, &grid, -1, 1.0);
    char expect[200];
    std::snprintf(expect, sizeof(expect), "72.00 144.00 7.20 %d %d %d 0 0 [ 0 -1 %d ] grid\n",
                  frets, label, labelrow, 5 - offset);
    EXPECT_EQ(take(), expect);
    do_grid(1.0, 2.0, 0.1, &grid, -1, 0.5);
    std::string s = take();
    // Compression divides x by 0.5, giving 144.00, but leaves y and the 7.20 point spacing as they
    // were.
    EXPECT_EQ(s.rfind("gsave\n0.500000 1.000000 scale\n144.00 144.00 7.20 ", 0), 0u) << s;
    EXPECT_EQ(s.substr(s.size() - 14), "grid\ngrestore\n");
}

TEST_F(PsEmit, GridFretNumberBeyondTwoDigitsIsNotWritten)
{
    GRID grid;
    grid.numstr = 2;
    grid.positions[0] = 150;
    grid.positions[1] = 151;
    int frets = 0;
    int label = 0;
    int labelrow = 0;
    int offset = 0;
    gridinfo(&grid, -1, &frets, &label, &labelrow, &offset);
    ASSERT_GT(label, 99) << "the fret number would have three digits";
    int before = Errorcount;
    ::testing::internal::CaptureStderr();
    do_grid(1.0, 2.0, 0.1, &grid, -1, 1.0);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string s = take();
    char expect[64];
    // A 0 stands in the place of the three-digit label. The rest of the grid is still written, and
    // the error is counted once.
    std::snprintf(expect, sizeof(expect), "7.20 %d 0 %d ", frets, labelrow);
    EXPECT_NE(s.find(expect), std::string::npos) << s;
    EXPECT_EQ(Errorcount, before + 1);
    EXPECT_NE(err.find("fret number"), std::string::npos) << err;
    Errorcount = before;
}

TEST_F(PsEmit, UserLines)
{
    LINE line;
    line.linetype = LINE_DASHED;
    line.start.hor = 1.0f;
    line.start.vert = 1.0f;
    line.end.hor = 3.0f;
    line.end.vert = 1.0f;
    pr_line(&line, nullptr, -1);
    // The line ends with a return to the normal type, so later drawing does not inherit the
    // dashes. The wavy line below therefore finds the normal type in force and writes no line
    // type.
    EXPECT_EQ(take(), "1.00 setlinewidth\n[3.00 3.00] 0 setdash\n72.00 72.00 moveto\n"
                      "216.00 72.00 lineto stroke\n0.70 setlinewidth\n[] 0 setdash\n"
                      "0 setlinecap\n0 setlinejoin\n");
    line.linetype = LINE_WAVY;
    pr_line(&line, nullptr, -1);
    EXPECT_EQ(take(), "72.00 72.00 moveto\n216.00 72.00 1.000000 wavy\n");

    // A labelled line: the label is centred along it, above it.
    std::string label = istr(FONT_TR, 12, "mid");
    line.linetype = LINE_NORMAL;
    // The line holds a pointer into label, so label must outlive the calls below.
    line.string = label.data();
    pr_line(&line, nullptr, -1);
    std::string s = take();
    char expect[200];
    std::snprintf(expect, sizeof(expect),
                  "gsave\n72.00 72.00 translate\n0.0 rotate\n/Times-Roman findfont\n12 scalefont\n"
                  "setfont\n%.2f %.2f moveto\n(mid) show\ngrestore\n",
                  (1.0 - strwidth(label.c_str()) / 2.0) * 72.0,
                  (strdescent(label.c_str()) + 1.0 / 24.0) * 72.0);
    EXPECT_EQ(s.substr(0, std::strlen(expect)), expect);
    // The grestore undoes the font chosen for the label, so the remembered font must return to its
    // earlier value or the next string would skip its selection.
    EXPECT_EQ(ps::Curr_font, 0);

    // Right to left, and vertical downward: centred too.
    line.end.hor = -1.0f;
    pr_line(&line, nullptr, -1);
    s = take();
    std::snprintf(expect, sizeof(expect), "\n-0.0 rotate\n");
    EXPECT_NE(s.find("72.00 72.00 translate\n-0.0 rotate\n"), std::string::npos) << s;
    std::snprintf(expect, sizeof(expect), "%.2f ", (-1.0 - strwidth(label.c_str()) / 2.0) * 72.0);
    EXPECT_NE(s.find(expect), std::string::npos) << s;
    line.end.hor = 1.0f;
    line.end.vert = 0.0f;
    pr_line(&line, nullptr, -1);
    s = take();
    EXPECT_NE(s.find("translate\n90 rotate\n"), std::string::npos) << s;
    std::snprintf(expect, sizeof(expect), "%.2f ", (-0.5 - strwidth(label.c_str()) / 2.0) * 72.0);
    EXPECT_NE(s.find(expect), std::string::npos) << s;
}

TEST_F(PsEmit, EmptyStringWritesNothing)
{
    // Three zero bytes make a string with font 0, size 0 and no text. A null pointer must be just
    // as silent.
    std::string empty(3, '\0');
    pr_string(1.0, 1.0, empty.c_str(), J_LEFT, nullptr, -1);
    pr_string(1.0, 1.0, nullptr, J_LEFT, nullptr, -1);
    EXPECT_EQ(take(), "");
}

TEST_F(PsEmit, CentredLinesAndTheirBaselines)
{
    // The bytes 0xe1 0x18 switch to size 24 at the start of the third line. The literal is split
    // before the b because b is a hex digit and would be read as part of the escape.
    std::string s = istr(FONT_TR, 12, "a\nwide line\n\xe1\x18" "b");
    pr_string(1.0, 5.0, s.c_str(), J_CENTER, nullptr, -1);
    std::string text = take();
    double full = strwidth(s.c_str());
    double wa = strwidth(istr(FONT_TR, 12, "a").c_str());
    double wb = strwidth(istr(FONT_TR, 24, "b").c_str());
    // The third baseline is two size 12 line heights down, although its text is printed at 24
    // points: the size change comes after the newline.
    double y2 = 5.0 - 2 * fontheight(FONT_TR, 12);
    char l1[64];
    char l3[64];
    std::snprintf(l1, sizeof(l1), "%.2f %.2f moveto\n(a) show\n", (1.0 + (full - wa) / 2.0) * 72.0,
                  360.0);
    std::snprintf(l3, sizeof(l3), "%.2f %.2f moveto\n", (1.0 + (full - wb) / 2.0) * 72.0,
                  y2 * 72.0);
    EXPECT_NE(text.find(l1), std::string::npos) << text;
    EXPECT_NE(text.find("(wide line) show\n"), std::string::npos) << text;
    EXPECT_NE(text.find(l3), std::string::npos) << text;
    EXPECT_NE(text.find("24 scalefont"), std::string::npos) << text;
}

TEST_F(PsEmit, BadJustificationIsInternal)
{
    std::string s = istr(FONT_TR, 12, "x");
    // The death test runs the call in a child process, so the failure does not end the other
    // tests.
    EXPECT_DEATH(j_outstring(1.0, 1.0, s.c_str(), 7, 1.0, 1.0, nullptr, -1), "bad justification");
}

TEST_F(PsEmit, BoxedAndCircledStrings)
{
    std::string boxed = istr(FONT_TR, 12, std::string("\xeb") + "Box" + "\xec");
    pr_string(1.0, 1.0, boxed.c_str(), J_LEFT, nullptr, -1);
    std::string s = take();
    // The font comes first, then the line type and the box path. The text follows after the
    // stroke, 3.5 points to the right of the given x.
    EXPECT_EQ(s.rfind("/Times-Roman findfont\n12 scalefont\nsetfont\n0.70 setlinewidth\nnewpath\n", 0),
              0u)
        << s;
    char moveto[64];
    std::snprintf(moveto, sizeof(moveto), "%.2f 72.00 moveto\n", (1.0 + 3.5 / 72.0) * 72.0);
    EXPECT_NE(s.find(std::string("closepath\nstroke\n") + moveto), std::string::npos) << s;

    std::string circled = istr(FONT_TR, 12, std::string("\xf2") + "C" + "\xf3");
    pr_string(1.0, 1.0, circled.c_str(), J_LEFT, nullptr, -1);
    s = take();
    size_t g = s.find("gsave\nnewpath\n");
    size_t e = s.find("eofill\ngrestore\n");
    ASSERT_NE(g, std::string::npos) << s;
    ASSERT_NE(e, std::string::npos) << s;
    EXPECT_LT(g, e);
    // The fill must come before the text, or it could cover the letter. With the even-odd rule,
    // two nested ellipses fill just the ring between them.
    EXPECT_LT(e, s.find("(C) show"));
    // Two ellipses, each between two scales.
    size_t arcs = 0;
    for (size_t p = s.find(" arc\n"); p != std::string::npos; p = s.find(" arc\n", p + 1)) {
        arcs++;
    }
    EXPECT_EQ(arcs, 2u);
}

TEST(PsOut, DscTextHasNoControlCharacters)
{
    struct Case {
        const char *name;
        const char *text;
    };
    // Control characters and 0x7f become one question mark each, so CR LF gives two. Without this,
    // a newline in a name could put %%EOF on a line of its own. Bytes from 0x80 up are kept, so
    // UTF-8 names survive.
    const std::vector<Case> cases = {
        {"song.qev", "song.qev"},
        {"a\nb", "a?b"},
        {"x\r\n%%EOF", "x??%%EOF"},
        {"tab\there\x7f", "tab?here?"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(dsc_text(c.name), c.text) << c.name;
    }
    EXPECT_EQ(dsc_text(nullptr), "");
}

TEST(PsOut, NumbersAreWrittenAsPrintfWritesThem)
{
    // Exact ties round to even on the binary value (0.125 is exact, 0.015
    // is not), negative zero keeps its sign, widths pad on the left, and
    // formats with flags or a zero pad are left to the C library.
    struct Case {
        const char *fmt;
        double value;
        const char *text;
    };
    const std::vector<Case> cases = {
        {"%.2f", 0.125, "0.12"},         {"%.2f", 0.375, "0.38"},
        {"%.2f", 0.015, "0.01"},         {"%.2f", 2.675, "2.67"},
        {"%.2f", -0.001, "-0.00"},       {"%.2f", -0.0, "-0.00"},
        {"%.2f", 612.0, "612.00"},       {"%.2f", -36.004999, "-36.00"},
        {"%.0f", 2.5, "2"},              {"%.0f", 3.5, "4"},
        {"%.1f", -45.0, "-45.0"},        {"%f", 1.0 / 3.0, "0.333333"},
        {"%0.6f", 0.7, "0.700000"},      {"%4.2f", 1.5, "1.50"},
        {"%4.2f", 0.5, "0.50"},          {"%6.2f", -0.5, " -0.50"},
        {"%.2f", 1e-300, "0.00"},        {"%.2f", 4503599627370497.0, "4503599627370497.00"},
        {"%.2f", 1e16, "10000000000000000.00"}, {"%05.1f", 2.25, "002.2"},
        {"%+.2f", 2.0, "+2.00"},         {"%g", 0.5, "0.5"},
    };
    for (const Case &c : cases) {
        char buf[64];
        std::size_t n = ps_format_number(buf, sizeof(buf), c.fmt, c.value);
        // The string is built from the returned length, so a wrong count fails here even if the
        // digits are right.
        EXPECT_EQ(std::string(buf, n), c.text) << c.fmt << " " << c.value;
    }
    // And across many values, each the same as the library's.
    const char *fmts[] = {"%.2f", "%f", "%4.2f", "%.1f"};
    for (int i = -200000; i <= 200000; i += 7) {
        for (const char *fmt : fmts) {
            // Sixty-fourths are exact in binary, and the small second term moves them slightly off
            // the rounding ties, where a shortcut is most likely to differ from the library.
            double v = i / 64.0 + i * 1e-7;
            char ours[64];
            char lib[64];
            std::size_t n = ps_format_number(ours, sizeof(ours), fmt, v);
            std::snprintf(lib, sizeof(lib), fmt, v);
            // Stops at the first difference instead of reporting thousands.
            ASSERT_EQ(std::string(ours, n), lib) << fmt << " " << v;
        }
    }
}

TEST(PsOut, FailedWriteIsRemembered)
{
    // Standard output on a full device: the failure shows once flushed.
    std::fflush(stdout);
    int saved = dup(1);
    ASSERT_GE(saved, 0);
    FILE *full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    // Swaps the descriptor beneath stdout, so the writers go on using the same stream while its
    // writes fail for lack of space.
    dup2(fileno(full), 1);
    Printflag = YES;
    EXPECT_EQ(ps_write_failed(), NO);
    ps_puts("showpage\n");
    // The result is kept and checked after standard output is back, because a failure message
    // printed now would be lost as well.
    int failed = ps_write_failed();
    // The error mark on a stream stays until cleared, and would make later checks report a failure
    // on the restored output.
    clearerr(stdout);
    dup2(saved, 1);
    close(saved);
    std::fclose(full);
    EXPECT_EQ(failed, YES);
}

} // namespace
