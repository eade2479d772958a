// Internal strings written back as input text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/defines.h"
#include "core/pagesel.h"
#include "text/ascii.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/keymap.h"

namespace {

// The tables are process-wide and a null psname in the first entry means they are not loaded yet,
// so the tests can run alone or in any order and load them once.
void init_text_tables()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// An internal string from its bytes (header included).
std::string istr(std::vector<int> bytes)
{
    // Bytes above 127 keep their bit patterns as char. A 0 among the bytes would cut the text
    // short, since the tests pass on c_str().
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

struct CASE {
    const char *what;
    std::vector<int> bytes;   // header, then the text
    // With 1, font, size and similar changes are written as escapes; with 0 they are dropped,
    // though a special character keeps its name either way.
    int verbose;
    // Picks the notation: the same sharp is # in a chord and \(sharp) in plain text.
    int modifier;
    const char *expected;
};

TEST(TextAscii, Table)
{
    init_text_tables();
    // A vertical byte v reads as (v - 51) * 2, so 48 gives -6 and 101 gives 100. STR_PILE toggles:
    // the first opens a pile and the next closes it, and a line feed between them is written as a
    // space, outside them as \n. Figured bass takes a pile for granted, so its marks are left out
    // and a string without one starts with a colon instead. A command cut short by the end of the
    // string ends the output.
    const CASE cases[] = {
        {"header never shown", {FONT_TB, 14, 'H', 'i'}, 1, MOD_NONE, "Hi"},
        {"header never shown, terse", {FONT_TB, 14, 'H', 'i'}, 0, MOD_NONE, "Hi"},
        {"font change", {1, 12, 'a', STR_FONT, 3, 'b'}, 1, MOD_NONE, "a\\f(TB)b"},
        {"font change terse", {1, 12, 'a', STR_FONT, 3, 'b'}, 0, MOD_NONE, "ab"},
        {"size change", {1, 12, STR_SIZE, 20, 'x'}, 1, MOD_NONE, "\\s(20)x"},
        {"vertical down", {1, 12, STR_VERTICAL, 48, 'x'}, 1, MOD_NONE, "\\v(-6)x"},
        {"vertical up", {1, 12, STR_VERTICAL, 101, 'x'}, 1, MOD_NONE, "\\v(100)x"},
        {"special character", {1, 12, STR_FONT, 30, 66, STR_FONT, 2}, 1, MOD_NONE, "\\(aacute)"},
        {"special character terse", {1, 12, STR_FONT, 30, 66, STR_FONT, 2}, 0, MOD_NONE,
         "\\(aacute)"},
        {"sharp in a chord", {1, 12, 'C', STR_MFONT0, 7, 56}, 1, MOD_CHORD, "C#"},
        {"sharp in plain text", {1, 12, 'C', STR_MFONT0, 7, 56}, 1, MOD_NONE, "C\\(sharp)"},
        {"natural in a chord", {1, 12, 'C', STR_MFONT0, 7, 55}, 1, MOD_CHORD, "C\\(nat)"},
        {"natural in analysis", {1, 12, 'V', STR_MFONT0, 7, 55}, 1, MOD_ANALYSIS, "Vn"},
        {"flats, dim, halfdim, triangle",
         {1, 12, 'B', STR_MFONT0, 7, 59, STR_MFONT0, 12, 91, STR_MFONT0, 12, 92, STR_MFONT0, 12, 93},
         1, MOD_CHORD, "B&&oo/^"},
        {"chord colon escaped", {1, 12, 'G', ':', '7'}, 1, MOD_CHORD, "G\\:7"},
        {"figured bass pile", {1, 12, STR_PILE, '6', '\n', '4'}, 1, MOD_FIGBASS, "6 4"},
        {"figured bass without pile", {1, 12, '6'}, 1, MOD_FIGBASS, ":6"},
        {"figured bass slash", {1, 12, STR_PILE, '6', STR_SLASH}, 1, MOD_FIGBASS, "6/"},
        {"plain pile", {1, 12, 'a', STR_PILE, 'b', '\n', 'c', STR_PILE, 'd'}, 1, MOD_NONE,
         "a\\:b c\\:d"},
        {"pile end before final space", {1, 12, STR_PILE, 'b', '\n', 'c', STR_PILE, ' '}, 1,
         MOD_NONE, "\\:b c"},
        {"line break", {1, 12, 'a', '\n', 'b'}, 1, MOD_NONE, "a\\nb"},
        {"final space dropped", {1, 12, 'a', ' '}, 1, MOD_NONE, "a"},
        {"backslash doubled", {1, 12, '\\'}, 0, MOD_NONE, "\\\\"},
        {"page numbers", {1, 12, STR_PAGENUM, '%', STR_LASTPAGE, '#'}, 0, MOD_NONE, "\\%\\#"},
        {"lyric marks", {1, 12, STR_LYR_PRE, 'a', STR_LYR_PRE_END, STR_LYR_POST_CARET}, 1, MOD_NONE,
         "<a><^"},
        {"box and backspace", {1, 12, STR_BOX, 'a', STR_BACKSPACE, 20, 'b', STR_BOX_END}, 1, MOD_NONE,
         "\\[a\\bb\\]"},
        {"circle terse", {1, 12, STR_CIR, 'a', STR_CIR_END}, 0, MOD_NONE, "a"},
        {"alignments", {1, 12, STR_PILE, STR_L_ALIGN, 'a', '\n', STR_C_ALIGN, 'b'}, 1, MOD_NONE,
         "\\:\\|a \\^b"},
        {"slash", {1, 12, '6', STR_SLASH}, 1, MOD_NONE, "6\\/"},
        {"slash terse", {1, 12, '6', STR_SLASH}, 0, MOD_NONE, "6/"},
        {"tag", {1, 12, STR_TAG, 'x', 'y', STR_END_TAG, 'a'}, 1, MOD_NONE, "\\=(xy)a"},
        {"truncated command stops", {1, 12, 'a', STR_FONT}, 1, MOD_NONE, "a"},
        {"truncated music character stops", {1, 12, 'a', STR_MFONT0, 7}, 1, MOD_NONE, "a"},
        {"unused command byte dropped", {1, 12, 'a', 0xC3, 'b'}, 1, MOD_NONE, "ab"},
        {"empty", {1, 12}, 1, MOD_NONE, ""},
    };
    for (const CASE &c : cases) {
        std::string s = istr(c.bytes);
        EXPECT_EQ(std::string(ascii_str(s.c_str(), c.verbose, 0, c.modifier)), c.expected) << c.what;
    }
    EXPECT_STREQ(ascii_str(nullptr, 1, 0, MOD_NONE), "");
}

TEST(TextAscii, PageNumbersAsNumbers)
{
    init_text_tables();
    // The page numbers are globals shared with other tests. A failed EXPECT does not leave the
    // function, so the restoring lines at the end still run.
    short saved = Pagenum;
    int saved_last = Last_pagenum;
    Pagenum = 7;
    Last_pagenum = 12;
    // The character after a page command is its second byte, not text: when numbers are asked for,
    // % and # vanish and 7/12 is left.
    std::string s = istr({1, 12, STR_PAGENUM, '%', '/', STR_LASTPAGE, '#'});
    EXPECT_STREQ(ascii_str(s.c_str(), 1, 1, MOD_NONE), "7/12");
    Pagenum = saved;
    Last_pagenum = saved_last;
}

TEST(TextAscii, KeymapMarkNamesTheMap)
{
    init_text_tables();
    // After a reset the first new map gets number 2, while number 1 is written with an empty name.
    reset_keymaps();
    new_keymap("cyrillic");
    std::string s = istr({1, 12, 'a', STR_KEYMAP, 2, 'b', STR_KEYMAP, 1});
    EXPECT_STREQ(ascii_str(s.c_str(), 1, 0, MOD_NONE), "a\\m(cyrillic)b\\m()");
    EXPECT_STREQ(ascii_str(s.c_str(), 0, 0, MOD_NONE), "ab");
    reset_keymaps();
}

TEST(TextAscii, LongResultGrows)
{
    init_text_tables();
    std::string s = istr({1, 12});
    // Each backslash is written as two, so 3000 must give 6000; a result cut off at a fixed size
    // would be shorter.
    for (int i = 0; i < 3000; i++)
        s += '\\';
    EXPECT_EQ(std::string(ascii_str(s.c_str(), 1, 0, MOD_NONE)).size(), 6000u);
}

}  // namespace
