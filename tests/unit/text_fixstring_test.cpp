// Conversion of input text into internal strings: bytes and messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"

namespace {

void init_text_tables()
{
    // Widths for backspacing and the names of fonts and characters come from these shared tables,
    // loaded by whichever test runs first.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// Selects the converter: PLAIN refuses tags, TAGGED accepts them as lyrics do, and PATTERN accepts
// few escapes and names the kind of string in its messages.
enum MODE { PLAIN, TAGGED, PATTERN };

struct RESULT {
    int font, size;
    std::vector<int> bytes;
    std::string messages;
    // How much Errorcount rose during this one conversion, not its running total.
    int errors;
};

RESULT convert(const std::string &text, int font = 1, int size = 12, MODE mode = PLAIN)
{
    // The text is converted in place and gets no spare room, so a result has to fit where its
    // input was. The accented \(e') is a tight case: five characters in, and five bytes out (font
    // change, code, font change back).
    std::vector<char> buf;
    // Placeholder header; the converter replaces both bytes with the font and size it is given.
    buf.push_back(1);
    buf.push_back(12);
    buf.insert(buf.end(), text.begin(), text.end());
    buf.push_back('\0');
    int before = Errorcount;
    testing::internal::CaptureStderr();
    char *s = buf.data();
    if (mode == PLAIN)
        fix_string(s, font, size, nullptr, 0);
    else if (mode == TAGGED)
        fix_tagged_string(s, font, size, nullptr, 0);
    else
        fix_pat_rep_string(s, font, size, nullptr, 0, "keymap pattern");
    RESULT r;
    r.messages = testing::internal::GetCapturedStderr();
    r.errors = Errorcount - before;
    r.font = static_cast<unsigned char>(s[0]);
    r.size = static_cast<unsigned char>(s[1]);
    // Stops at the terminator, so a 0 written inside a command would show up as a shortened byte
    // list.
    for (const char *p = s + 2; *p; p++)
        r.bytes.push_back(static_cast<unsigned char>(*p));
    return r;
}

std::vector<int> bytes_of(const char *text)
{
    std::vector<int> v;
    for (const char *p = text; *p; p++)
        v.push_back(static_cast<unsigned char>(*p));
    return v;
}

class TextFixString : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_text_tables();
        // Clears the input position, since the expected messages are compared whole and have none.
        Curr_filename = nullptr;
        yylineno = 0;
        // Score is shared state, so warnings are switched on before each test instead of depending
        // on what an earlier one left.
        Score.warn = 1;
    }
};

struct CASE {
    const char *text;
    std::vector<int> bytes;
    // The exact text on stderr, with its newlines; an empty string means that nothing may be
    // printed.
    const char *messages;
    // Doubles as the font that text returns to after a special character and, in the first table,
    // as the font the header must still hold.
    int font = 1;
    MODE mode = PLAIN;
};

// Separates lines of plain text and also the entries of a pile, where a typed space turns into it.
constexpr int LF = '\n';

// The byte after STR_BACKSPACE depends on the character stepped over: 30 for A, 18 for a, 20 for
// b. A second \b goes on to the character before, so ab\b\b gives 20 and then 18. Relative sizes
// start from the current one: 12 + 2 = 14, and PV brings back 12. Vertical motion is stored as n /
// 2 + 51 with the fraction cut off, so -7 gives 48 and 1 gives 51, while 0 writes nothing.
TEST_F(TextFixString, EscapesGiveTheirBytes)
{
    // A special character switches to a companion font and back to the one in force: 29 then 1, or
    // 30 then 2 when the string starts in font 2. A pile with nothing in it disappears. Inside a
    // pile a space separates entries and a backslashed space stays a space. A style name is
    // resolved within the current family, so rom after HX gives 13, not 1. A backslash before a
    // line end removes both, and a carriage return before a newline is dropped.
    const CASE cases[] = {
        {"abc", {'a', 'b', 'c'}, ""},
        {"", {}, ""},
        {R"(A\b)", {'A', STR_BACKSPACE, 30}, ""},
        {R"(a\b)", {'a', STR_BACKSPACE, 18}, ""},
        {R"(ab\b\b)", {'a', 'b', STR_BACKSPACE, 20, STR_BACKSPACE, 18}, ""},
        {R"(\[text\])", {STR_BOX, 't', 'e', 'x', 't', STR_BOX_END}, ""},
        {R"(\{1\})", {STR_CIR, '1', STR_CIR_END}, ""},
        {R"(\s(+2))", {STR_SIZE, 14}, ""},
        {R"(\s(+2)\s(PV))", {STR_SIZE, 14, STR_SIZE, 12}, ""},
        {R"(\s(-2)\s(previous))", {STR_SIZE, 10, STR_SIZE, 12}, ""},
        {R"(\s( 30 ))", {STR_SIZE, 30}, ""},
        {R"(\v(-7))", {STR_VERTICAL, 48}, ""},
        {R"(\v(1))", {STR_VERTICAL, 51}, ""},
        {R"(\v(+100))", {STR_VERTICAL, 101}, ""},
        {R"(\v(0))", {}, ""},
        {R"(\(smferm))", {STR_MFONT0, 7, 77}, ""},
        {R"(\( sharp ))", {STR_MFONT0, 12, 56}, ""},
        {R"(\(aacute))", {STR_FONT, 30, 66, STR_FONT, 2}, "", 2},
        {R"(\(e'))", {STR_FONT, 29, 86, STR_FONT, 1}, ""},
        {R"(\(alpha))", {STR_FONT, 116, 66, STR_FONT, 1}, ""},
        {R"(\:\:)", {}, ""},
        {R"(\:6 4\:)", {STR_PILE, '6', LF, '4', STR_PILE}, ""},
        {R"(\:\|6\ 4\:)", {STR_PILE, STR_L_ALIGN, '6', ' ', '4', STR_PILE}, ""},
        {R"(\:a\^b c\|d\:)", {STR_PILE, 'a', STR_C_ALIGN, 'b', LF, 'c', STR_L_ALIGN, 'd', STR_PILE}, ""},
        {R"(\f(B)x\f(PV)y)", {STR_FONT, 3, 'x', STR_FONT, 1, 'y'}, ""},
        {R"(\f( ital )x)", {STR_FONT, 2, 'x'}, ""},
        {R"(\f(HX)x\f(rom))", {STR_FONT, 16, 'x', STR_FONT, 13}, ""},
        {R"(\f(newcentury bold))", {STR_FONT, 23}, ""},
        {R"(\%\#)", {STR_PAGENUM, '%', STR_LASTPAGE, '#'}, ""},
        {R"(a\nb)", {'a', LF, 'b'}, ""},
        {"a\nb", {'a', LF, 'b'}, ""},
        {"a\r\nb", {'a', LF, 'b'}, ""},
        {"a\\\nb", {'a', 'b'}, ""},
        {"a\\\r\nb", {'a', 'b'}, ""},
        {R"(\\\")", {'\\', '"'}, ""},
        {R"(1\/)", {'1', STR_SLASH}, ""},
        {R"(\m(x)y)", {STR_KEYMAP, 1, 'y'}, ""},
        {R"(\m( x )y)", {STR_KEYMAP, 1, 'y'}, ""},
        {R"(\(begped))", {STR_MFONT0, 12, 70}, "", FONT_MUSIC0},  // the pedal strings
        {R"(\(pedal))", {STR_MFONT0, 12, 71}, "", FONT_MUSIC0},
    };
    for (const CASE &c : cases) {
        RESULT r = convert(c.text, c.font, 12, c.mode);
        EXPECT_EQ(r.bytes, c.bytes) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
        EXPECT_EQ(r.errors, 0) << c.text;
        // Font and size changes in these strings stay in the text as commands, so the header keeps
        // the values passed in.
        EXPECT_EQ(r.font, c.font) << c.text;
        EXPECT_EQ(r.size, 12) << c.text;
    }
}

TEST_F(TextFixString, BoxFoldsLeadingFontAndSizeIntoTheHeader)
{
    // A box has to come first in the converted text, so font and size changes typed before it move
    // into the header and leave no command bytes behind.
    RESULT r = convert(R"(\f(B)\s(14)\[x\])");
    EXPECT_EQ(r.font, 3);
    EXPECT_EQ(r.size, 14);
    EXPECT_EQ(r.bytes, (std::vector<int>{STR_BOX, 'x', STR_BOX_END}));
    EXPECT_EQ(r.messages, "");
    r = convert(R"(\s(20)\{9\})");
    EXPECT_EQ(r.font, 1);
    EXPECT_EQ(r.size, 20);
    EXPECT_EQ(r.bytes, (std::vector<int>{STR_CIR, '9', STR_CIR_END}));
}

TEST_F(TextFixString, ErrorsAreReportedWithTheirWording)
{
    const CASE cases[] = {
        {R"(\b)", {}, "can't backspace before beginning of line\n"},
        {R"(x\nab\b\b\bq)", {'x', LF, 'a', 'b', STR_BACKSPACE, 20, STR_BACKSPACE, 18},
         "can't backspace before newline or vertical motion\n"},
        {R"(x\v(4)\b)", {'x', STR_VERTICAL, 53},
         "can't backspace before newline or vertical motion\n"},
        {R"(\s(+0))", {}, "size (0) is out of range (must be between 1 and 100)\n"},
        {R"(\s(101))", {}, "size (101) is out of range (must be between 1 and 100)\n"},
        {R"(\s(-12))", {}, "size (0) is out of range (must be between 1 and 100)\n"},
        {R"(\s(abc))", {}, "Invalid format for size value\n"},
        {R"(\s12)", {}, "Invalid format for size value\n"},
        {R"(\s(12)", {}, "Invalid format for size value\n"},
        {R"(\v(x))", {}, "Invalid format for vertical motion value\n"},
        {R"(\v)", {}, "Invalid format for vertical motion value\n"},
        {R"(\v(101))", {}, "vertical (101) is out of range (must be between -100 and 100)\n"},
        {R"(ok\q)", {'o', 'k'}, "illegal \\ escape\n"},
        {"x\\", {'x'}, "illegal \\ escape\n"},
        {R"(\f(Times)x)", {}, "unknown font specified\n"},
        {R"(\f(TR)", {}, "unknown font specified\n"},
        {R"(\fTR)", {}, "unknown font specified\n"},
        {R"(\(nonesuch))", {}, "'nonesuch' is not a valid character name\n"},
        {R"(\(sharp)", {}, "missing ) to end character name\n"},
        {R"(\(sharp x))", {}, "missing ) to end character name\n"},
        {R"(x\[y\])", {'x'}, "\\[ only allowed at beginning of string (after optional font/size changes)\n"},
        {R"(x\{y\})", {'x'}, "\\{ only allowed at beginning of string (after optional font/size changes)\n"},
        {R"(\[x\]y)", {STR_BOX, 'x'}, "\\] only allowed at end of string\n"},
        {R"(\{x\}y)", {STR_CIR, 'x'}, "\\} only allowed at end of string\n"},
        {R"(x\])", {'x'}, "no matching \\[ for \\]\n"},
        {R"(x\})", {'x'}, "no matching \\{ for \\}\n"},
        {R"(\[x)", {STR_BOX, 'x'}, "no matching \\] for \\[\n"},
        {R"(\{x)", {STR_CIR, 'x'}, "no matching \\} for \\{\n"},
        {"a\nb\\v(5)", {'a', LF, 'b', STR_VERTICAL, 53},
         "can't have newline in same string with vertical motion or alignment\n"},
        {R"(a\n\:1\:)", {'a', LF, STR_PILE, '1', STR_PILE},
         "can't have newline in same string with vertical motion or alignment\n"},
        {R"(x\ y)", {'x', ' ', 'y'}, "backslashed space only allowed in piled mode\n"},
        {R"(\|x)", {'|', 'x'}, "alignment point only allowed in piled mode\n"},
        {R"(\:\|a\^b\:)", {STR_PILE, STR_L_ALIGN, 'a', '^', 'b', STR_PILE},
         "only one alignment point allowed per line\n"},
        {R"(a\/)", {'a', STR_SLASH}, "slash can only be used after digit(s)\n"},
        {R"(\/)", {STR_SLASH}, "slash can only be used after digit(s)\n"},
        {R"(\:\%\:)", {STR_PILE, STR_PAGENUM, '%', STR_PILE}, "\\% not allowed inside a pile\n\n"},
        {R"(\:\#\:)", {STR_PILE, STR_LASTPAGE, '#', STR_PILE}, "\\# not allowed inside a pile\n\n"},
        {R"(\=(a)x)", {}, "tags only allowed inside lyric strings \n"},
        {R"(\mx)", {'x'}, "expecting ( after \\m\n"},
        {R"(\m(x)", {STR_KEYMAP, 1}, "missing ) to end \\m( keymap name\n"},
    };
    for (const CASE &c : cases) {
        RESULT r = convert(c.text, c.font, 12, c.mode);
        EXPECT_EQ(r.bytes, c.bytes) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
        // The messages are compared exactly, while the count has only a lower bound.
        EXPECT_GE(r.errors, 1) << c.text;
    }
}

TEST_F(TextFixString, TagsInLyrics)
{
    // A tag is one small letter, or an underscore followed by letters, digits and underscores;
    // blanks around the name are dropped. A name that breaks these rules is reported but kept, and
    // a-b breaks two of them, giving two messages in this order. An empty name or a missing
    // parenthesis leaves no tag at all.
    const CASE cases[] = {
        {R"(\=(a)x)", {STR_TAG, 'a', STR_END_TAG, 'x'}, ""},
        {R"(\=( _a1_b )x)", {STR_TAG, '_', 'a', '1', '_', 'b', STR_END_TAG, 'x'}, ""},
        {R"(\=(ab)x)", {STR_TAG, 'a', 'b', STR_END_TAG, 'x'},
         "multi-character tags must begin with an underscore\n"},
        {R"(\=(A))", {STR_TAG, 'A', STR_END_TAG}, "single character tags must be a lower case letter\n"},
        {R"(\=())", {}, "single character tags must be a lower case letter\n"},
        {R"(\=(_a-b))", {STR_TAG, '_', 'a', '-', 'b', STR_END_TAG},
         "multi-character tags must contain only letters, numbers and underscores\n"},
        {R"(\=(a-b)x)", {STR_TAG, 'a', '-', 'b', STR_END_TAG, 'x'},
         "multi-character tags must begin with an underscore\n"
         "multi-character tags must contain only letters, numbers and underscores\n"},
        {R"(\=a)", {}, "expecting ( after \\= for tag\n"},
        {R"(\=(a)", {}, "missing ) to end \\=( tag name\n"},
    };
    for (const CASE &c : cases) {
        RESULT r = convert(c.text, 1, 12, TAGGED);
        EXPECT_EQ(r.bytes, c.bytes) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
    }
}

TEST_F(TextFixString, KeymapStringsAcceptFewEscapes)
{
    // A known escape that is not allowed here is reported and still converted, so \s(14) leaves
    // its two bytes. The kind of string in the message is the text that convert passes in.
    const CASE cases[] = {
        {R"(a\nb)", {'a', LF, 'b'}, ""},
        {R"(\(e')\\\")", {STR_FONT, 29, 86, STR_FONT, 1, '\\', '"'}, ""},
        {R"(\s(14)x)", {STR_SIZE, 14, 'x'}, "\\s not allowed in a keymap pattern\n"},
        {R"(\r)", {}, "illegal \\ escape\n"},
        {R"(\=(a))", {STR_TAG, 'a', STR_END_TAG}, "\\= not allowed in a keymap pattern\n"},
    };
    for (const CASE &c : cases) {
        RESULT r = convert(c.text, 1, 12, PATTERN);
        EXPECT_EQ(r.bytes, c.bytes) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
    }
}

TEST_F(TextFixString, HeaderSizeIsChecked)
{
    // A size out of range becomes 100 whichever side it was on, so 0 and -3 do not turn into 1.
    // Size 1 itself, tried below, is accepted.
    for (int bad : {0, 101, 200, -3}) {
        RESULT r = convert("x", 1, bad);
        EXPECT_EQ(r.size, 100) << bad;
        EXPECT_EQ(r.messages, "size (" + std::to_string(bad) +
                                  ") is out of range (must be between 1 and 100)\n");
        EXPECT_EQ(r.errors, 1);
    }
    RESULT r = convert("x", 5, 1);
    EXPECT_EQ(r.font, 5);
    EXPECT_EQ(r.size, 1);
    EXPECT_EQ(r.errors, 0);
}

TEST_F(TextFixString, ControlCharactersBecomeSpaces)
{
    RESULT r = convert("a\tb");
    EXPECT_EQ(r.bytes, bytes_of("a b"));
    // The code is shown in octal, so a tab, character 9, appears as \011. It is a warning: the
    // message is printed and the error count stays the same.
    EXPECT_EQ(r.messages, "\nunsupported control character '\\011' (tab) in string replaced with space\n");
    EXPECT_EQ(r.errors, 0);
    // The literal is split because b is a hexadecimal digit and would otherwise be read as part of
    // the \x escape.
    r = convert("a\x01" "b");
    EXPECT_EQ(r.bytes, bytes_of("a b"));
    EXPECT_EQ(r.messages, "\nunsupported control character '\\01' in string replaced with space\n");
    r = convert("\\:1\t2\\:");  // inside a pile the space is a line break
    EXPECT_EQ(r.bytes, (std::vector<int>{STR_PILE, '1', LF, '2', STR_PILE}));
}

TEST_F(TextFixString, HugeNumbersAreReportedNotWrapped)
{
    // Numbers are capped at 100000000 before a relative size is added, hence 12 + 100000000 =
    // 100000012 and 12 - 100000000 = -99999988. The inputs lie near 2 to the 32nd power: cut to 32
    // bits, 4294967308 would be 12 and give a valid size of 24, and the error would be missed.
    const CASE cases[] = {
        {R"(\s(99999999999999999999))", {}, "size (100000000) is out of range (must be between 1 and 100)\n"},
        {R"(\s(+4294967308))", {}, "size (100000012) is out of range (must be between 1 and 100)\n"},
        {R"(\s(-4294967296))", {}, "size (-99999988) is out of range (must be between 1 and 100)\n"},
        {R"(\v(-4294967300))", {}, "vertical (-100000000) is out of range (must be between -100 and 100)\n"},
        {R"(\v(+4294967297))", {}, "vertical (100000000) is out of range (must be between -100 and 100)\n"},
    };
    for (const CASE &c : cases) {
        RESULT r = convert(c.text);
        EXPECT_EQ(r.bytes, c.bytes) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
        EXPECT_EQ(r.errors, 1) << c.text;
    }
}

TEST_F(TextFixString, RawBytesNeverBecomeCommandBytes)
{
    const char *msg = "unsupported character code 0x%x in string (use \\(name) for special characters)\n";
    // Typed bytes from 0x80 up share values with the command bytes, as 0xD0 does with a music font
    // command. Such a byte is dropped with an error and the text on both sides of it is kept.
    for (int b : {0x80, 0xA9, 0xBF, 0xC0, 0xD0, 0xE0, 0xEA, 0xF0, 0xF6, 0xFF}) {
        std::string text = "a";
        text += static_cast<char>(b);
        text += "b";
        RESULT r = convert(text);
        EXPECT_EQ(r.bytes, bytes_of("ab")) << b;
        char expect[200];
        snprintf(expect, sizeof expect, msg, b);
        EXPECT_EQ(r.messages, expect) << b;
        EXPECT_EQ(r.errors, 1) << b;
    }
}

TEST_F(TextFixString, LongNamesAreNotFound)
{
    std::string name(5000, 'x');
    RESULT r = convert("a\\(" + name + ")b");
    // The failed name ends the conversion, so the b after it is lost.
    EXPECT_EQ(r.bytes, bytes_of("a"));
    EXPECT_EQ(r.messages, "'" + name + "' is not a valid character name\n");
    r = convert("\\(" + name + " x)");
    EXPECT_EQ(r.messages, "missing ) to end character name\n");
    r = convert("\\f(" + name + ")\\s(" + name + ")");
    // The bad font name already ends the string, so the equally bad size after it gives no second
    // message.
    EXPECT_EQ(r.messages, "unknown font specified\n");
}

TEST_F(TextFixString, MarksFontsUsed)
{
    // Earlier conversions in the same process may have set these marks, so they are cleared to
    // show that this one sets them.
    Fontinfo[font_index(FONT_PB)].used = 0;
    // The companion font 28 above PB, from which \(e') is taken.
    Fontinfo[font_index(FONT_PB + 28)].used = 0;
    Fontinfo[font_index(FONT_MUSIC0)].used = 0;
    convert(R"(\f(PB)\(e')\(dot))");
    EXPECT_EQ(Fontinfo[font_index(FONT_PB)].used, 1);
    EXPECT_EQ(Fontinfo[font_index(FONT_PB + 28)].used, 1);
    EXPECT_EQ(Fontinfo[font_index(FONT_MUSIC0)].used, 1);
}

TEST_F(TextFixString, NullStringStaysNull)
{
    // Null is passed straight back without a conversion.
    EXPECT_EQ(fix_string(nullptr, 1, 12, nullptr, 0), nullptr);
    // Header bytes of 0 on entry still leave the text after them.
    char raw[] = {0, 0, 'x', 0};
    fix_string(raw, 2, 9, nullptr, 0);
    EXPECT_EQ(raw[0], 2);
    EXPECT_EQ(raw[1], 9);
    EXPECT_STREQ(raw + 2, "x");
}

TEST_F(TextFixString, CommandLengthsCoverEveryByte)
{
    // Bytes below 0xC0 are plain characters of length 1, and that includes the terminator.
    for (int b = 0; b < 0xC0; b++)
        EXPECT_EQ(str_cmd_len(b), 1) << b;
    // Lengths count the command byte itself. A tag gives 0 because its length depends on where its
    // end mark is, and -1 marks bytes that stand for no command.
    struct {
        int b, len;
    } cases[] = {
        {STR_MFONT0, 3}, {STR_MFONT2, 3}, {STR_FONT, 2}, {STR_SIZE, 2}, {STR_PAGENUM, 2},
        {STR_LASTPAGE, 2}, {STR_LYR_PRE, 1}, {STR_LYR_POST_END, 1}, {STR_BACKSPACE, 2},
        {STR_BOX, 1}, {STR_BOX_END, 1}, {STR_VERTICAL, 2}, {STR_L_ALIGN, 1}, {STR_C_ALIGN, 1},
        {STR_PILE, 1}, {STR_SLASH, 1}, {STR_CIR, 1}, {STR_CIR_END, 1}, {STR_TAG, 0},
        {STR_END_TAG, 1}, {STR_KEYMAP, 2}, {0xC0, -1}, {0xD3, -1}, {0xF7, -1}, {0xFF, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(str_cmd_len(c.b), c.len) << c.b;
    // A truncated command never steps past the terminator.
    const char trunc[] = {static_cast<char>(STR_MFONT0), 12, 0};
    // The command wants three bytes but has two, so the step ends on the terminator and a loop
    // over the string still sees its end.
    EXPECT_EQ(str_next_item(trunc), trunc + 2);
    const char tag[] = {static_cast<char>(STR_TAG), 'a', 'b', 0};
    // A tag without its end mark is skipped up to the terminator in the same way.
    EXPECT_EQ(str_next_item(tag), tag + 3);
}

TEST_F(TextFixString, PedalMarks)
{
    // The cast keeps a font number above 127 from comparing as negative where char is signed.
    EXPECT_EQ(static_cast<unsigned char>(Ped_start[0]), FONT_ZI);
    EXPECT_EQ(Ped_start[1], 18);
    EXPECT_STREQ(Ped_start + 2, "Ped.");
    EXPECT_EQ(static_cast<unsigned char>(Ped_stop[0]), FONT_ZD1);
    EXPECT_EQ(Ped_stop[1], 14);
    // The release mark is one character of its own font, so the i is a code there and not a letter
    // to be read.
    EXPECT_STREQ(Ped_stop + 2, "i");
}

}  // namespace
