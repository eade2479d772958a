// User symbols and redrawn music characters written as fonts, and drawn
// through them by the interpreter.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/place.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "postscript/muschar.h"
#include "postscript/usersymfont.h"
#include "psextra_fixture.h"
#include "text/usersym.h"

namespace {

// The internal form the grammar hands over: two header bytes, then the text.
char *raw(const char *text)
{
    // The buffer takes n + 3 bytes: two for the header, n for the text and one for the terminating
    // NUL, which the n + 1 in the copy brings along. For "ab" that is 5 bytes, with the text
    // starting at index 2.
    size_t n = std::strlen(text);
    char *s = static_cast<char *>(std::malloc(n + 3));
    s[0] = 1;
    s[1] = 12;
    std::memcpy(s + 2, text, n + 1);
    return s;
}

int find_char_code(const char *name)
{
    // find_char takes both variables by address, so these are starting values that it may change.
    // Only the code is returned, and callers must name the font themselves when they draw.
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

// Symbol definitions outlive a single test, so the table is emptied on both sides of each one. The
// reset sits inside the base fixture's setup and teardown, and codes start again from 32 in every
// test.
class UserSymFont : public PsPrinting {
protected:
    void SetUp() override
    {
        PsPrinting::SetUp();
        reset_usyms();
    }
    void TearDown() override
    {
        reset_usyms();
        PsPrinting::TearDown();
    }
    static void define(const char *name, const char *ps, int llx, int lly, int urx, int ury)
    {
        // googletest permits one stderr capture at a time, so define() must not be called while
        // another is active. The captured text is dropped.
        testing::internal::CaptureStderr();
        // The calls below name no symbol, so they depend on the Context and Curr_usym_p globals.
        // Both must be set before the PostScript and box are supplied, and both are put back for
        // music afterwards.
        Context = C_SYMBOL;
        Curr_usym_p = alloc_usym(name);
        usym_postscript(raw(ps));
        usym_bbox(llx, lly, urx, ury);
        yylineno++;
        define_usym(Curr_usym_p);
        Curr_usym_p = nullptr;
        Context = C_MUSIC;
        testing::internal::GetCapturedStderr();
    }
};

TEST_F(UserSymFont, NothingWithoutSymbols)
{
    USERFONT empty;
    // With no symbols defined, not even the heading comment or an empty font dictionary may be
    // written.
    user_symbols(2, &empty);
    user_overrides(0, &empty);
    EXPECT_EQ(out, "");
}

TEST_F(UserSymFont, TwoSymbolsMakeAFont)
{
    // The expected font box is min(-100, 0), min(0, -20), max(500, 300), max(600, 300). Each
    // symbol's own entry starts with its width, 500 - (-100) = 600 and 300 - 0 = 300. UDS_star
    // normally prints (\040); while the boxes are stored, a local printuchar2 of {} forall makes
    // it leave 32 on the stack instead, which Encoding turns into the glyph name.
    define("star", "0 0 moveto 400 600 lineto stroke", -100, 0, 500, 600);
    define("tri", "0 0 moveto 300 0 lineto 150 300 lineto closepath fill", 0, -20, 300, 300);
    user_symbols(2, &Userfonts[2]);
    // Codes 32 and 33; the box of the first is 600 wide; the font box the
    // union of both.
    const std::string want =
        "\n% Create font of user defined symbols\n\n"
        "/UDS_star { (\\040) printuchar2 } def\n"
        "/UDS_tri { (\\041) printuchar2 } def\n"
        "/mfont2 100 dict def\nmfont2 begin\n"
        "\t/FontType 3 def\n\t/FontMatrix [ .001 0 0 0.001 0 0 ] def\n"
        "\t/FontBBox [ -100 -20 500 600 ] def\n"
        "\t/FontName (Mfont2) def\n"
        "\t/Encoding StandardEncoding length array def\n\tStandardEncoding Encoding copy\n\tpop\n"
        "\t/CharStrings StandardEncoding length dict def\n"
        "\t5 dict begin\n\t/printuchar2 { {} forall } def\n"
        "\tCharStrings begin\n\t\t/.notdef {} def\n"
        "\t\t% star\n\t\tEncoding 32 /UDS_star put\n\t\t/UDS_star {\n"
        "\t\t0 0 moveto 400 600 lineto stroke\n\t\t} def\n"
        "\t\t% tri\n\t\tEncoding 33 /UDS_tri put\n\t\t/UDS_tri {\n"
        "\t\t0 0 moveto 300 0 lineto 150 300 lineto closepath fill\n\t\t} def\n"
        "\tend\nend\n"
        "\t/BuildChar {\n\t\texch begin\n\t\tEncoding exch get\n\t\tdup\n"
        "\t\tUfbbox2 exch get\n\t\taload pop setcachedevice\n"
        "\t\tCharStrings exch get\n\t\texec\n\t\tend\n\t} def\nend\n\n"
        "/printuchar2 {\n\tgsave\n\t/userchar exch def\n"
        "\t/Mfont2 findfont exch 10 mul scalefont setfont moveto\n"
        "\tuserchar show\n\tgrestore\n} def\n"
        "mfont2 begin\n\tmfont2 /Ufbbox2 Encoding length dict put\n"
        "\t5 dict begin\n\t/printuchar2 { {} forall } def\n"
        "\tUfbbox2 Encoding UDS_star get [ 600 0 -100 0 500 600 ] put\n"
        "\tUfbbox2 Encoding UDS_tri get [ 300 0 0 -20 300 300 ] put\n"
        "\tend\nend\n"
        "/Mfont2 mfont2 definefont\n";
    EXPECT_EQ(out, want);

    if (have_gs()) {
        // The drawing calls write to the same buffer as the font, so the font text is saved before
        // clearing. FONT_MUSIC2 matches the index 2 given to user_symbols.
        std::string setup = out;
        out.clear();
        pr_muschar(1.0, 9.0, 32, 12, FONT_MUSIC2);
        pr_muschar(2.0, 9.0, 33, 24, FONT_MUSIC2);
        // definefont leaves the font on the stack.
        EXPECT_EQ(render(setup + "pop\n", out), "");
    }
}

TEST_F(UserSymFont, RedrawnCharacter)
{
    // The treble clef redrawn, by a name that finds it through "sm": the
    // prolog knows it only as gclef, so that is the name the font uses.
    define("gclef", "0 0 moveto 0 3500 lineto 600 setlinewidth stroke", -400, -2500, 2100, 4500);
    // Each font box edge is replaced only when the new one lies further out, so the box can grow
    // but not shrink. The character's own width is 2100 - (-400) = 2500.
    user_overrides(0, &Userfonts[0]);
    const std::string want =
        "mfont0 begin\n"
        "-400 FontBBox 0 get lt { FontBBox 0 -400 put } if\n"
        "-2500 FontBBox 1 get lt { FontBBox 1 -2500 put } if\n"
        "2100 FontBBox 2 get gt { FontBBox 2 2100 put } if\n"
        "4500 FontBBox 3 get gt { FontBBox 3 4500 put } if\n"
        "5 dict begin\n\t/printmchar0 { {} forall } def\n"
        "CharStrings begin\n"
        "\t\t% gclef\n\t\tEncoding gclef get cvlit {\n"
        "\t\t0 0 moveto 0 3500 lineto 600 setlinewidth stroke\n\t\t} def\n"
        "end\n"
        "\tMcbbox0 Encoding gclef get [ 2500 0 -400 -2500 2100 4500 ] put\n"
        "end\nend\n";
    EXPECT_EQ(out, want);

    // Without the reset the first gclef would still be defined, and without the clear its text
    // could satisfy the searches below.
    reset_usyms();
    out.clear();
    define("smgclef", "0 0 moveto 0 3500 lineto 600 setlinewidth stroke", -400, -2500, 2100,
           4500);
    user_overrides(0, &Userfonts[0]);
    EXPECT_NE(out.find("\t\t% smgclef\n\t\tEncoding gclef get cvlit {\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Mcbbox0 Encoding gclef get ["), std::string::npos);
    // The user's spelling may appear in the % comment, but not as a lookup in Encoding.
    EXPECT_EQ(out.find("Encoding smgclef"), std::string::npos);

    if (have_gs()) {
        std::string setup = out;
        out.clear();
        pr_muschar(1.0, 9.0, find_char_code("gclef"), 12, FONT_MUSIC0);
        // The bass clef was not redrawn, and must still print from the altered font.
        pr_muschar(2.0, 9.0, find_char_code("fclef"), 12, FONT_MUSIC0);
        EXPECT_EQ(render(setup, out), "");
    }
}

TEST_F(UserSymFont, ZeroSizeSymbolInItalicIsFinite)
{
    // Width and height are both 0, so any scaling that divides by them would put nan or inf into
    // the PostScript.
    define("dot0", "0 0 moveto", 0, 0, 0, 0);
    pr_sc_ital_muschar(1.0, 2.0, 32, 12, FONT_MUSIC2, 1.0);
    EXPECT_EQ(out.find("nan"), std::string::npos) << out;
    EXPECT_EQ(out.find("inf"), std::string::npos) << out;
    // This keeps the two checks above from passing merely because nothing was drawn.
    EXPECT_NE(out.find("UDS_dot0"), std::string::npos) << out;
}

} // namespace
