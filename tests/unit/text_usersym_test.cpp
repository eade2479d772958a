// User-defined symbols: new characters of font 119, redefinitions of music
// characters, refused names and the derived metrics.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/wait.h>

#include "core/defines.h"
#include "core/errors.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/usersym.h"

namespace {

void init_text_tables()
{
    // The font tables are shared by all tests in the process and are filled once. A test that
    // alters metrics therefore has to restore them itself.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// Reduces captured stderr to the message texts. Empty lines and location lines are dropped, so
// expected strings need not follow the line counter.
std::string bare(const std::string &msgs)
{
    std::string out;
    size_t pos = 0;
    while (pos < msgs.size()) {
        size_t nl = msgs.find('\n', pos);
        // A last line without a newline is taken up to the end of the text; pos then passes the
        // end and the loop stops.
        if (nl == std::string::npos)
            nl = msgs.size();
        std::string line = msgs.substr(pos, nl - pos);
        // rfind with position 0 can only match at the start, so this tests for a prefix. It has to
        // agree with the file name set in SetUp.
        if (!line.empty() && line.rfind("sym.qev: line", 0) != 0)
            out += line + "\n";
        pos = nl + 1;
    }
    return out;
}

// Builds an internal string from plain text: two header bytes for font 1 and size 12, then the
// text. The n + 3 bytes cover the header and the terminator, and memcpy of n + 1 brings the
// terminator along. The buffer is handed to usym_postscript and not freed here.
char *raw(const char *text)
{
    size_t n = std::strlen(text);
    char *s = static_cast<char *>(std::malloc(n + 3));
    s[0] = 1;
    s[1] = 12;
    std::memcpy(s + 2, text, n + 1);
    return s;
}

// One symbol context: its statements, then the next context finishes it.
struct SYMDEF {
    const char *name;
    // False leaves the statement out, which is how the cases for a missing definition are made;
    // bbox and stem work alike.
    bool postscript;
    bool bbox;
    // Lower left and upper right corners, in the units that fcu2ff converts. The symbol's width is
    // urx - llx, so corners in the wrong order make it negative.
    int llx, lly, urx, ury;
    bool stem;
    int up, down;
};

// Runs a symbol through the same sequence as input would: open the context, allocate, give the
// statements, then finish. It returns the messages of the whole sequence, allocation included.
std::string define(const SYMDEF &d)
{
    testing::internal::CaptureStderr();
    // The usym_ functions refuse to work in any other context, so this must come before them.
    Context = C_SYMBOL;
    Curr_usym_p = alloc_usym(d.name);
    if (d.postscript)
        usym_postscript(raw("0 0 moveto"));
    if (d.bbox)
        usym_bbox(d.llx, d.lly, d.urx, d.ury);
    if (d.stem)
        usym_stemoffset(d.up, d.down);
    // The symbol is finished from a later line than its statements, as when the next context
    // begins.
    yylineno++;
    define_usym(Curr_usym_p);
    Curr_usym_p = nullptr;
    Context = C_MUSIC;
    return bare(testing::internal::GetCapturedStderr());
}

class TextUsersym : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_text_tables();
        // Forgets the symbols of earlier tests, so counts start at 0 and the first new symbol gets
        // the first code again.
        reset_usyms();
        Curr_filename = "sym.qev";
        yylineno = 5;
        Score.warn = 1;
    }
    // Context and the current symbol are parser globals. A test that stops halfway, or opens a
    // symbol by hand, would otherwise leave them set for the next one.
    void TearDown() override
    {
        Curr_filename = nullptr;
        yylineno = 0;
        Context = C_MUSIC;
        Curr_usym_p = nullptr;
    }
};

TEST_F(TextUsersym, UnitConversion)
{
    // The values fit a division by 7.2 followed by adding a half and truncating. 300 gives 41.67
    // and so 42, but -300 gives -41.67 + 0.5 = -41.17 and so -41: negative values are not
    // mirrored.
    const struct {
        int units, expected;
    } cases[] = {{300, 42}, {600, 83}, {0, 0}, {1, 0}, {4, 1}, {-300, -41}, {60000, 8333}};
    for (const auto &c : cases)
        EXPECT_EQ(fcu2ff(c.units), c.expected) << c.units;
}

TEST_F(TextUsersym, NewSymbolBecomesACharacterOfFont119)
{
    EXPECT_EQ(define({"ustest_box", true, true, 0, 0, 300, 600, false, 0, 0}), "");
    // Font numbers start at 1 and the table at 0, hence the - 1.
    const FONTREC &f = Fontinfo[FONT_MUSIC2 - 1];
    EXPECT_STREQ(f.psname, "Mfont2");
    EXPECT_EQ(f.numchars, 160);
    // Metrics are indexed by code - 32, so entry 0 belongs to code 32, the first symbol. A box 300
    // wide and 600 high gives 42 and 83, and the font height is the same 83 divided by 1000.
    EXPECT_EQ(f.widths[0], 42);
    EXPECT_EQ(f.heights[0], 83);
    EXPECT_EQ(f.ascents[0], 83);
    EXPECT_FLOAT_EQ(f.fontheight, 0.083f);
    // find_char takes the font as input and may change it. Starting from FONT_TR shows that it
    // switched to the font where the name was found.
    int font = FONT_TR, small = 0;
    EXPECT_EQ(find_char("ustest_box", &font, &small, 0), 32);
    EXPECT_EQ(font, FONT_MUSIC2);
    EXPECT_STREQ(get_charname(32, FONT_MUSIC2), "ustest_box");
    EXPECT_STREQ(Userfonts[2].syms[0].postscript, "0 0 moveto");
    EXPECT_EQ(Userfonts[2].count, 1);
}

TEST_F(TextUsersym, RedefiningAMusicCharacterChangesItsMetrics)
{
    int font = FONT_TR, small = 0;
    int code = find_char("ferm", &font, &small, 0);
    ASSERT_EQ(font, FONT_MUSIC0);
    FONTREC &f = Fontinfo[FONT_MUSIC0 - 1];
    // A redefinition writes straight into the shared font table, which is not loaded again for
    // later tests, so the old values are kept and put back at the end.
    short saved[3] = {f.widths[code - 32], f.heights[code - 32], f.ascents[code - 32]};
    float saved_h = f.fontheight, saved_a = f.fontascent;
    EXPECT_EQ(define({"ferm", true, true, -300, 0, 300, 300, false, 0, 0}), "");
    // The box runs from -300 to 300, so the width comes from 600 units and is 83, while the height
    // of 300 gives 42.
    EXPECT_EQ(f.widths[code - 32], 83);
    EXPECT_EQ(f.heights[code - 32], 42);
    EXPECT_EQ(f.ascents[code - 32], 42);
    EXPECT_EQ(Userfonts[0].count, 1);
    EXPECT_EQ(Userfonts[2].count, 0);  // no new name
    // Again: warned, counted once.
    EXPECT_EQ(define({"ferm", true, true, -300, 0, 300, 300, false, 0, 0}),
              "- Warning: Symbol 'ferm' has already been defined before; using last\n");
    EXPECT_EQ(Userfonts[0].count, 1);
    f.widths[code - 32] = saved[0];
    f.heights[code - 32] = saved[1];
    f.ascents[code - 32] = saved[2];
    f.fontheight = saved_h;
    f.fontascent = saved_a;
}

TEST_F(TextUsersym, Messages)
{
    // The cases run in one test without a reset between them, so each name is used once; a repeat
    // would add the warning about an earlier definition. "12e4" is refused because it reads as a
    // number, while "e12" and "e" pass since no digit comes first. The negative box reports width
    // and height separately, so one symbol can yield two errors.
    const struct {
        SYMDEF def;
        const char *messages;
    } cases[] = {
        {{"12e4", true, true, 0, 0, 1, 1, false, 0, 0},
         "! Error: Sorry, a name consisting of digit(s) followed by e or E followed by digit(s) cannot be used as a symbol name; please choose another name\n"},
        {{"bad-name", true, true, 0, 0, 1, 1, false, 0, 0},
         "! Error: 'bad-name' is not a valid name; must contain only letters/numbers/underscores and contain at least one alphabetic.\n"},
        {{"123", true, true, 0, 0, 1, 1, false, 0, 0},
         "! Error: '123' is not a valid name; must contain only letters/numbers/underscores and contain at least one alphabetic.\n"},
        {{"aacute", true, true, 0, 0, 1, 1, false, 0, 0},
         "! Error: 'aacute' cannot be redefined; only music symbols and user-defined symbols can be redefined\n"},
        {{"ustest_nops", false, true, 0, 0, 1, 1, false, 0, 0},
         "! Error: Missing postscript definition for symbol 'ustest_nops'\n"},
        {{"ustest_nobox", true, false, 0, 0, 0, 0, false, 0, 0},
         "! Error: Missing bbox definition for symbol 'ustest_nobox'\n"},
        {{"ustest_big", true, true, -30001, 0, 10, 10, false, 0, 0},
         "! Error: User defined character too large; limit 30000 units in any direction\n"},
        {{"ustest_huge", true, true, 0, 0, 70000, 10, false, 0, 0},
         "! Error: User defined character too large; limit 30000 units in any direction\n"},
        {{"ustest_neg", true, true, 10, 10, 0, 0, false, 0, 0},
         "! Error: symbol width is negative\n! Error: symbol height is negative\n"},
        {{"ustest_stem", true, true, 0, 0, 100, 100, true, 50, 150, },
         "- Warning: stem offset is outside the bounding box\n"},
        {{"e12", true, true, 0, 0, 1, 1, false, 0, 0}, ""},
        {{"e", true, true, 0, 0, 1, 1, false, 0, 0}, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(define(c.def), c.messages) << c.def.name;
}

TEST_F(TextUsersym, DefinitionsOutsideASymbolContext)
{
    testing::internal::CaptureStderr();
    // No symbol is open here, so each function must report the wrong context before it touches the
    // current symbol.
    usym_postscript(raw("x"));
    usym_bbox(0, 0, 1, 1);
    usym_stemoffset(1, 2);
    EXPECT_EQ(bare(testing::internal::GetCapturedStderr()),
              "! Error: postscript= only valid in symbol context; maybe you meant without '=' ?\n"
              "! Error: bbox= only valid in symbol context\n"
              "! Error: stemoffset= only valid in symbol context\n");
}

TEST_F(TextUsersym, RepeatedDefinitionsWarn)
{
    testing::internal::CaptureStderr();
    Context = C_SYMBOL;
    Curr_usym_p = alloc_usym("ustest_rep");
    // The second value of each pair replaces the first and warns at once, so the messages come in
    // the order of the calls.
    usym_postscript(raw("a"));
    usym_postscript(raw("b"));
    usym_bbox(0, 0, 1, 1);
    usym_bbox(0, 0, 2, 2);
    usym_stemoffset(0, 0);
    usym_stemoffset(1, 1);
    EXPECT_EQ(bare(testing::internal::GetCapturedStderr()),
              "- Warning: Multiple postscript definitions given for symbol 'ustest_rep'; using last\n"
              "- Warning: Multiple bbox definitions given for symbol ustest_rep; using last\n"
              "- Warning: Multiple stemoffset definitions given for ustest_rep; last used\n");
    EXPECT_STREQ(Curr_usym_p->postscript, "b");
    EXPECT_EQ(Curr_usym_p->urx, 2);
    // Finishes the symbol as a following context would, after the captured text has been compared.
    define_usym(Curr_usym_p);
}

TEST_F(TextUsersym, TooManySymbolsEndTheRun)
{
    // The loop asks for one symbol more than the limit and has to end the process, so it runs in a
    // child and leaves this process's symbol table alone. The check wants a normal exit with a
    // nonzero status, not a signal.
    EXPECT_EXIT(
        {
            for (int i = 0; i <= MAX_USER_SYMS; i++)
                alloc_usym(("ustest_many" + std::to_string(i)).c_str());
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "Too many user-defined symbols. \\(160 max\\)");
}

}  // namespace
