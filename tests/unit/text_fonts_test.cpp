// Font numbers, names and the built-in metric tables.
#include <gtest/gtest.h>

#include <cstring>

#include "text/charnames.h"
#include "text/fonts.h"

namespace {

// Checks the built-in font tables and the functions that read them: measurements, names, number
// lookups and limits. The fixture makes sure the tables exist before each test, and they are built
// once per process because a set psname in slot 0 marks them as done. The tests index Fontinfo
// through font_index and the glyph arrays by code minus 32, then compare the raw entries with what
// width, height and ascent return. They only read the shared records, so their order does not
// matter.
void init_text_tables()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

class TextFonts : public ::testing::Test {
protected:
    void SetUp() override { init_text_tables(); }
};

// A glyph's table row: width, height, ascent in 1/1000 inch at 12 points.
struct ROW {
    int font;
    // The character code, not the array index: code 32 is entry 0 of each table.
    int code;
    int width, height, ascent;
};

TEST_F(TextFonts, TellingRowsComeOutExactly)
{
    // The last glyph of a music font sits at 31 plus its glyph count: 31 + 76 = 107 for font 117
    // and 31 + 22 = 53 for font 118.
    const ROW rows[] = {
        {FONT_TR, ' ', 42, 153, 108},
        {FONT_TR, 'A', 120, 139, 126},
        {FONT_TR, 'g', 83, 140, 90},
        {FONT_HR, 'A', 111, 148, 135},
        {FONT_TR + 28, 32, 42, 28, 14},    // Ext1-Times-Roman space
        {FONT_SYM, 65, 83, 179, 165},
        {FONT_ZD1, 32, 162, 130, 116},
        {FONT_MUSIC0, 32, 272, 666, 430},  // gclef
        {FONT_MUSIC0, 56, 120, 286, 143},  // sharp
        {FONT_MUSIC0, 40, 84, 236, 0},     // dnflag
        {FONT_MUSIC0, 107, 140, 623, 59},  // dn256n, the last of font 117
        {FONT_MUSIC1, 32, 127, 166, 83},   // dwhrighttriangle
        {FONT_MUSIC1, 53, 118, 75, 37},    // blankhead, the last of font 118
    };
    for (const ROW &r : rows) {
        SCOPED_TRACE(testing::Message() << "font " << r.font << " code " << r.code);
        // Font numbers start at 1 and slots at 0, so the number must go through font_index first.
        const FONTREC &f = Fontinfo[font_index(r.font)];
        EXPECT_EQ(f.widths[r.code - 32], r.width);
        EXPECT_EQ(f.heights[r.code - 32], r.height);
        EXPECT_EQ(f.ascents[r.code - 32], r.ascent);
        // Tables hold 12-point values and the functions scale by size / 12. Times-Roman A has
        // width 120, height 139 and ascent 126, giving 0.120 inch wide at 12 points, 0.278 high at
        // 24 and an ascent of 0.063 at 6.
        EXPECT_DOUBLE_EQ(width(r.font, 12, r.code), r.width / 1000.0);
        EXPECT_DOUBLE_EQ(height(r.font, 24, r.code), r.height * 2 / 1000.0);
        EXPECT_DOUBLE_EQ(ascent(r.font, 6, r.code), r.ascent / 2000.0);
        // Descent is height less ascent, 0.013 inch for that A. The tolerance covers rounding when
        // two doubles are subtracted.
        EXPECT_NEAR(descent(r.font, 12, r.code), (r.height - r.ascent) / 1000.0, 1e-12);
    }
}

TEST_F(TextFonts, WidthsScaleWithSize)
{
    // Codes below 32, newline among them, have no table entry and measure 0 instead of indexing
    // before the array, in text and music fonts alike.
    struct {
        int font, size, code;
        double inches;
    } cases[] = {
        {FONT_TR, 12, ' ', 0.042},
        {FONT_TR, 24, 'A', 0.240},
        {FONT_TR, 12, '!', 0.055},
        {FONT_TR, 12, '\n', 0.0},
        {FONT_HB, 12, '\n', 0.0},
        {FONT_MUSIC0, 12, 10, 0.0},
        {FONT_TR, 12, 5, 0.0},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(width(c.font, c.size, c.code), c.inches, 1e-12)
            << c.font << " " << c.size << " " << c.code;
    // Courier: every glyph 100.
    for (int font = FONT_CR; font <= FONT_CX; font++)
        for (int code = 32; code < 127; code++)
            EXPECT_NEAR(width(font, 12, code), 0.100, 1e-12) << font << " " << code;
}

TEST_F(TextFonts, LargestHeightAndAscentPerFont)
{
    // Values are in inches at 12 points. The music fonts 117 and 118 record 0 here although their
    // glyphs have heights of their own.
    struct {
        int font;
        double height, ascent;
    } cases[] = {
        {1, 0.177, 0.134},  {2, 0.174, 0.135},  {3, 0.176, 0.138},  {4, 0.177, 0.135},
        {5, 0.182, 0.148},  {6, 0.182, 0.148},  {7, 0.184, 0.156},  {8, 0.184, 0.156},
        {9, 0.162, 0.124},  {10, 0.17, 0.131},  {11, 0.166, 0.13},  {12, 0.172, 0.136},
        {13, 0.185, 0.141}, {14, 0.185, 0.141}, {15, 0.185, 0.14},  {16, 0.185, 0.14},
        {17, 0.177, 0.145}, {18, 0.182, 0.14},  {19, 0.186, 0.147}, {20, 0.188, 0.145},
        {21, 0.182, 0.146}, {22, 0.183, 0.145}, {23, 0.183, 0.146}, {24, 0.184, 0.145},
        {25, 0.189, 0.135}, {26, 0.195, 0.135}, {27, 0.189, 0.134}, {28, 0.193, 0.136},
        {29, 0.184, 0.167}, {57, 0.187, 0.161}, {85, 0.192, 0.167},
        {113, 0.156, 0.114}, {114, 0.149, 0.133}, {115, 0.185, 0.15}, {116, 0.23, 0.181},
        {117, 0.0, 0.0},    {118, 0.0, 0.0},
    };
    for (const auto &c : cases) {
        EXPECT_NEAR(fontheight(c.font, 12), c.height, 1e-6) << c.font;
        EXPECT_NEAR(fontascent(c.font, 12), c.ascent, 1e-6) << c.font;
        // Asked for at 24 points, so the 12-point difference doubles: font 1 gives 2 * (0.177 -
        // 0.134) = 0.086.
        EXPECT_NEAR(fontdescent(c.font, 24), 2 * (c.height - c.ascent), 1e-6) << c.font;
    }
}

TEST_F(TextFonts, EveryGlyphStaysWithinItsFontMaxima)
{
    // Stops at the Symbol font, because the music fonts after it have zero maxima and glyphs with
    // zero ascent, such as dnflag.
    for (int font = 1; font <= FONT_SYM; font++) {
        const FONTREC &f = Fontinfo[font_index(font)];
        // A record with no glyphs would pass the loop below without checking anything.
        ASSERT_GT(f.numchars, 0) << font;
        // Adding 0.5 rounds to the nearest thousandth. If 0.177 * 1000 came out just under 177,
        // plain truncation would give 176 and fail a glyph that is exactly 177 high.
        int maxh = static_cast<int>(f.fontheight * 1000 + 0.5);
        int maxa = static_cast<int>(f.fontascent * 1000 + 0.5);
        for (int i = 0; i < f.numchars; i++) {
            SCOPED_TRACE(testing::Message() << f.psname << " " << f.names[i]);
            EXPECT_GT(f.widths[i], 0);
            EXPECT_GT(f.heights[i], 0);
            EXPECT_GT(f.ascents[i], 0);
            EXPECT_LE(f.ascents[i], f.heights[i]);
            EXPECT_LE(f.heights[i], maxh);
            EXPECT_LE(f.ascents[i], maxa);
        }
    }
}

TEST_F(TextFonts, RecordsNameTheirFonts)
{
    // The numbering shows in these rows: 1 to 28 are the standard text fonts, and the extended
    // sets repeat the same 28 faces from 29, 57 and 85.
    struct {
        int font;
        const char *psname;
        int numchars;
        const char *first_name;
        int italic;
    } cases[] = {
        {1, "Times-Roman", 95, "space", 0},
        {14, "Helvetica-Oblique", 95, "space", 1},
        {28, "Palatino-BoldItalic", 95, "space", 1},
        {29, "Ext1-Times-Roman", 156, "space", 0},
        {57, "Ext2-Times-Roman", 155, "afii10017", 0},
        {85, "Ext3-Times-Roman", 150, "uni0162", 0},
        {112, "Ext3-Palatino-BoldItalic", 150, "uni0162", 1},
        {113, "ZapfChancery-MediumItalic", 95, "space", 1},
        {114, "ZapfDingbats1", 94, "a1", 0},
        {115, "ZapfDingbats2", 107, "a101", 0},
        {116, "Symbol", 135, "universal", 0},
        {117, "Mfont0", 76, "gclef", 0},
        {118, "Mfont1", 22, "dwhrighttriangle", 0},
    };
    for (const auto &c : cases) {
        const FONTREC &f = Fontinfo[font_index(c.font)];
        EXPECT_STREQ(f.psname, c.psname);
        EXPECT_EQ(f.numchars, c.numchars) << c.psname;
        EXPECT_STREQ(f.names[0], c.first_name) << c.psname;
        EXPECT_EQ(is_ital_font(c.font), c.italic) << c.psname;
        // Stays null until a font file replaces the record.
        EXPECT_EQ(f.fontfile, nullptr);
    }
    // These are the last codes of their fonts, 31 plus the glyph count: 31 + 95 = 126 for
    // Times-Roman and 31 + 156 = 187 for font 29. An off-by-one in the name tables would show
    // here.
    EXPECT_STREQ(get_charname(126, FONT_TR), "asciitilde");
    EXPECT_STREQ(get_charname(187, 29), "ellipsis");
    EXPECT_STREQ(get_charname(166, FONT_SYM), "bracerightbt");
    EXPECT_STREQ(get_charname(138, FONT_ZD2), "a205");
}

TEST_F(TextFonts, FontNamesLookUpWholeAndCaseSensitive)
{
    // 0 means no such font. A prefix such as "Times", a longer word such as "TRX" and a change of
    // case all fail to match.
    struct {
        const char *name;
        int font;
    } cases[] = {
        {"times boldital", 4}, {"PX", 28}, {"Times", 0}, {"TR", 1}, {"times rom", 1},
        {"tr", 0}, {"Times rom", 0}, {"AB", 7}, {"avantgarde rom", 5}, {"times", 0},
        {"", 0}, {"helvetica ital", 14}, {"newcentury boldital", 24}, {"TRX", 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(lookup_font(c.name), c.font) << c.name;
    EXPECT_STREQ(fontnum2name(14), "HI");
    EXPECT_STREQ(fontnum2name(1), "TR");
    EXPECT_STREQ(fontnum2name(28), "PX");
    // Only the 28 standard fonts have short names; the extended sets do not.
    EXPECT_STREQ(fontnum2name(29), "unknown");
    EXPECT_STREQ(fontnum2name(0), "unknown");
    // Every two-letter name goes back to itself.
    for (int font = 1; font <= 28; font++)
        EXPECT_EQ(lookup_font(fontnum2name(font)), font);
}

TEST_F(TextFonts, FontIndexOutOfRangeIsInternal)
{
    EXPECT_EQ(font_index(1), 0);
    // 119 is the highest number accepted, one past the last font named in these tests.
    EXPECT_EQ(font_index(119), 118);
    // The call ends the process, so it runs in a child whose stderr is matched against the text.
    EXPECT_DEATH(font_index(120), "font 120 out of range");
    EXPECT_DEATH(font_index(0), "font 0 out of range");
}

TEST_F(TextFonts, CodesOutsideTheFontMeasureNothing)
{
    // 127 and 54 are the first codes past the end of their fonts, whose last glyphs are at 126 and
    // 53.
    EXPECT_EQ(width(FONT_TR, 12, 127), 0.0);
    EXPECT_EQ(width(FONT_MUSIC1, 12, 54), 0.0);
    EXPECT_EQ(height(FONT_TR, 12, 0xC5), 0.0);
}

}  // namespace
