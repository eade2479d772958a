// Keymaps: defining pairs, the longest match, character sets, switching
// maps inside a string, and the messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/wait.h>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/lex.h"
#include "text/ascii.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/keymap.h"

namespace {

// Defines keymaps, runs strings through them and checks the resulting text, bytes, messages and
// error counts. map_text follows the path of an input string: raw adds the font and size header,
// fix_string turns typed escapes into internal commands, map_string replaces the patterns, and
// ascii_str turns the result back into input text. The list of maps is global, so the fixture
// empties it before and after each test, and handles can then be predicted. The last test skips
// fix_string and gives map_string arbitrary bytes.
void init_text_tables()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// A raw string as the grammar makes it: header, then the text as typed.
char *raw(const std::string &text, int font = FONT_TR, int size = 12)
{
    // Two header bytes, the text and its terminating NUL, which the memcpy below copies along.
    char *s = static_cast<char *>(std::malloc(text.size() + 3));
    s[0] = static_cast<char>(font);
    s[1] = static_cast<char>(size);
    std::memcpy(s + 2, text.c_str(), text.size() + 1);
    return s;
}

struct PAIR {
    const char *pattern, *replacement;
};

// Defines the map `name` with its pairs; returns the messages.
std::string define(const char *name, std::vector<PAIR> pairs, int font = FONT_TR)
{
    testing::internal::CaptureStderr();
    // add_to_keymap takes no map name: pairs go to the map started last, so this call must come
    // first.
    new_keymap(name);
    for (const PAIR &p : pairs)
        add_to_keymap(raw(p.pattern, font), raw(p.replacement, font));
    return testing::internal::GetCapturedStderr();
}

struct MAPPED {
    std::string text;      // verbose input text of the result
    std::string bytes;     // the result with its header
    std::string messages;
    bool same;             // the string itself came back
};

MAPPED map_text(const std::string &text, const char *mapname, int font = FONT_TR)
{
    char *s = raw(text, font);
    // Capturing starts before fix_string, so messages from conversion, map lookup and mapping are
    // all collected.
    testing::internal::CaptureStderr();
    fix_string(s, font, 12, "in.qev", 3);
    // With no map name the string starts unmapped, and only a \m inside it can switch a map on.
    char *m = map_string(s, mapname != nullptr ? get_keymap(mapname) : nullptr, "in.qev", 3);
    MAPPED r;
    r.messages = testing::internal::GetCapturedStderr();
    // Must be compared before either string is released.
    r.same = m == s;
    r.text = ascii_str(m, 1, 0, MOD_NONE);
    // The length is counted from the third byte, after the font and size header.
    r.bytes = std::string(m, 2 + std::strlen(m + 2));
    // map_string returns either its argument or a newly allocated string, so m is released
    // separately only when it differs from s.
    if (m != s)
        std::free(m);
    std::free(s);
    return r;
}

// The messages without their location lines, which are printed only when
// the location changes.
std::string bare(const std::string &msgs)
{
    std::string out;
    size_t pos = 0;
    while (pos < msgs.size()) {
        size_t nl = msgs.find('\n', pos);
        if (nl == std::string::npos)
            nl = msgs.size();
        std::string line = msgs.substr(pos, nl - pos);
        // This text must agree with the file name and line that SetUp sets and map_text passes.
        if (!line.empty() && line != "in.qev: line 3:")
            out += line + "\n";
        pos = nl + 1;
    }
    return out;
}

class TextKeymap : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_text_tables();
        // Maps left by another test would shift the handles and cause redefinition messages.
        reset_keymaps();
        Curr_filename = "in.qev";
        yylineno = 3;
        Score.warn = 1;
        errors_before = Errorcount;
    }
    void TearDown() override
    {
        reset_keymaps();
        Curr_filename = nullptr;
        yylineno = 0;
    }
    int errors_before = 0;
};

TEST_F(TextKeymap, Mapping)
{
    // "a" is also the start of "ab", so "abc" shows whether the longer pattern is tried first.
    // There is no pattern for "b" alone, so in "a\f(TB)b" the a is mapped and the b stays.
    define("greek", {{"a", "\\(alpha)"}, {"ab", "X"}, {"ya", "\\(aacute)"}, {"th", "\\(theta)"},
                     {"n", "\\(sharp)"}});
    // Only this map changes c, so a capital C shows where it was active: in "ab\m(other)abc" the
    // first ab becomes X, the second stays, and c becomes C.
    define("other", {{"c", "C"}});
    struct CASE {
        const char *what, *input, *map, *expected;
    } cases[] = {
        {"special character then the rest", "yay", "greek", "\\(aacute)y"},
        {"longest pattern wins", "abc", "greek", "Xc"},
        {"symbol-font replacement", "the", "greek", "\\(theta)e"},
        {"music-character replacement", "n", "greek", "\\(sharp)"},
        {"every occurrence", "aaa", "greek", "\\(alpha)\\(alpha)\\(alpha)"},
        {"same character set, other font", "\\f(TB)ab", "greek", "\\f(TB)X"},
        {"a font change splits a pattern", "a\\f(TB)b", "greek", "\\(alpha)\\f(TB)b"},
        {"switch to another map", "ab\\m(other)abc", "greek", "XabC"},
        {"switch back to the default map", "c\\m(other)c\\m()c", nullptr, "cCc"},
        {"music characters are never matched", "\\(flat)a", "greek", "\\(flat)\\(alpha)"},
    };
    for (const CASE &c : cases) {
        MAPPED r = map_text(c.input, c.map);
        EXPECT_EQ(r.text, c.expected) << c.what;
        EXPECT_EQ(r.messages, "") << c.what;
    }
    EXPECT_EQ(Errorcount, errors_before);
}

TEST_F(TextKeymap, ReplacementBytesTakeTheTextFont)
{
    define("greek", {{"ya", "\\(aacute)"}});
    // In Times-Bold the replacement's accented letter is Times-Bold's, and
    // the change back is to Times-Bold too.
    MAPPED r = map_text("\\f(TB)ya", "greek");
    // The result starts in Times-Roman, changes to Times-Bold as typed, then to Times-Bold's
    // extended set for code 66, and back to Times-Bold. The pair was defined in Times-Roman, so
    // its font must be worked out again where the text is mapped.
    std::string expected = {static_cast<char>(FONT_TR), 12, static_cast<char>(STR_FONT), FONT_TB,
                            static_cast<char>(STR_FONT), FONT_TB + EXT_FONT_OFFSET, 66,
                            static_cast<char>(STR_FONT), FONT_TB};
    EXPECT_EQ(r.bytes, expected);
}

TEST_F(TextKeymap, UnchangedStringsComeBackThemselves)
{
    define("greek", {{"a", "b"}});
    // No pattern occurs in "xyz", so no copy is made and the caller gets its own pointer back.
    // Callers must compare pointers before they release anything.
    EXPECT_TRUE(map_text("xyz", "greek").same);
    EXPECT_TRUE(map_text("abc", nullptr).same);
    EXPECT_FALSE(map_text("abc", "greek").same);
    // A keymap mark always goes, even when nothing is replaced.
    MAPPED r = map_text("x\\m(greek)y", nullptr);
    // Taking out the mark changes the bytes, so a new string is needed although greek has no
    // pattern for y.
    EXPECT_FALSE(r.same);
    EXPECT_EQ(r.text, "xy");
}

TEST_F(TextKeymap, ExtendedSetTextIsNotMatchedByStandardPatterns)
{
    define("greek", {{"a", "X"}});
    // The same letters in an extended-set font belong to another character set.
    MAPPED r = map_text("\\(aacute)a", "greek");
    EXPECT_EQ(r.text, "\\(aacute)X");
    char *s = raw("");
    // The header itself selects the extended set, so the byte 'a' here is a code in that set and
    // not the letter a.
    std::string bytes = {static_cast<char>(FONT_TR + EXT_FONT_OFFSET), 12, 'a'};
    char *m = map_string(bytes.data(), get_keymap("greek"), "in.qev", 3);
    EXPECT_EQ(m, bytes.data());
    std::free(s);
}

TEST_F(TextKeymap, BackspaceBacksUpOverTheReplacement)
{
    define("wide", {{"i", "W"}});
    MAPPED r = map_text("i\\b.", "wide");
    // W is wider than i: the backspace now measures W.
    int w_dist = Fontinfo[FONT_TR - 1].widths['W' - 32] * 250 / 1000;
    // The byte after STR_BACKSPACE is the distance to move back. fix_string stored it for the i,
    // so map_string has to work it out again once W stands there. The expected value comes from
    // W's table width, with integer division.
    std::string expected = {static_cast<char>(FONT_TR), 12, 'W', static_cast<char>(STR_BACKSPACE),
                            static_cast<char>(w_dist), '.'};
    EXPECT_EQ(r.bytes, expected);
    // Two characters became one: the second backspace has nothing to back over.
    define("short", {{"ab", "X"}});
    // As typed, the two backspaces go back over b and a. After mapping only X is left, so the
    // second one is reported by the mapping step.
    r = map_text("ab\\b\\b", "short");
    EXPECT_EQ(bare(r.messages), "! Error: can't backspace before beginning of line\n");
}

struct MSGCASE {
    const char *what;
    std::vector<PAIR> pairs;
    // Without the "! Error: " prefix and the newline, which the test adds; an empty string means
    // no message at all.
    const char *messages;
    int errors;
};

TEST_F(TextKeymap, DefinitionMessages)
{
    const MSGCASE cases[] = {
        {"digit refused", {{"a1", "x"}},
         "keymap pattern can only contain letters or =", 1},
        {"space refused", {{"a b", "x"}},
         "keymap pattern can only contain letters or =", 1},
        {"escape refused", {{"\\(alpha)", "x"}},
         "keymap pattern can only contain letters or =", 1},
        {"empty pattern refused", {{"", "x"}}, "keymap pattern cannot be empty", 1},
        {"equals sign allowed", {{"a=", "x"}}, "", 0},
        {"pair defined twice", {{"ab", "x"}, {"ab", "y"}},
         "redefinition of keymap named ab; using last", 1},
        {"escape not allowed in a replacement", {{"q", "\\f(TB)x"}},
         "\\f not allowed in a keymap replacement", 1},
    };
    for (const MSGCASE &c : cases) {
        // Each case defines a map named m, which would otherwise be reported as a redefinition.
        reset_keymaps();
        int before = Errorcount;
        std::string msgs = define("m", c.pairs);
        std::string expected = c.messages[0] != '\0'
                                   ? std::string("! Error: ") + c.messages + "\n"
                                   : "";
        EXPECT_EQ(bare(msgs), expected) << c.what;
        EXPECT_EQ(Errorcount - before, c.errors) << c.what;
    }
    reset_keymaps();
    define("m", {{"ab", "x"}, {"ab", "y"}});
    EXPECT_EQ(map_text("ab", "m").text, "y");
    // The second definition replaces the first one's text in place: the later replacement y is
    // used and no second entry is added.
    EXPECT_EQ(get_keymap("m")->count, 1);
}

TEST_F(TextKeymap, HandlesAndNames)
{
    testing::internal::CaptureStderr();
    // While no map exists, a lookup quietly gives 0. Once one does, an unknown name is reported as
    // an error, as the end of this test shows.
    EXPECT_EQ(keymap_handle("nothing"), 0);  // no map yet: nothing reported
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(get_keymap(""), nullptr);
    define("one", {});
    define("two", {});
    // A handle is the slot number plus one, which leaves 0 to mean no map. Slot 0 belongs to the
    // empty name, so the first named map is in slot 1 and has handle 2.
    EXPECT_EQ(keymap_handle("one"), 2);
    EXPECT_EQ(keymap_handle("two"), 3);
    EXPECT_EQ(keymap_handle(""), 1);
    // Takes the slot number, not the handle: "two" is slot 2 but handle 3. An unused slot such as
    // 7 gives an empty name.
    EXPECT_STREQ(keymap_name(2), "two");
    EXPECT_STREQ(keymap_name(0), "");
    EXPECT_STREQ(keymap_name(7), "");
    EXPECT_EQ(get_keymap("two"), &Maplist_p[2]);
    // The same call gave a null pointer before the first map was defined.
    EXPECT_EQ(get_keymap(""), &Maplist_p[0]);
    int before = Errorcount;
    testing::internal::CaptureStderr();
    EXPECT_EQ(keymap_handle("three"), 0);
    std::string msg = testing::internal::GetCapturedStderr();
    EXPECT_EQ(bare(msg), "! Error: map three has not been defined\n");
    EXPECT_EQ(Errorcount, before + 1);
}

TEST_F(TextKeymap, RedefinedMapStartsAgainInItsSlot)
{
    define("m", {{"a", "x"}});
    std::string msg = define("m", {{"b", "y"}});
    EXPECT_NE(msg.find("Map name m being redefined; using last"), std::string::npos) << msg;
    // The handle is unchanged, so the new map took over the old slot. The old pairs are gone too:
    // a is no longer mapped and "ab" gives "ay".
    EXPECT_EQ(keymap_handle("m"), 2);
    EXPECT_EQ(map_text("ab", "m").text, "ay");
}

TEST_F(TextKeymap, TooManyMapsEndTheRun)
{
    // The maps are created in a child process, so this test's own list stays empty. The loop asks
    // for one map more than MAX_KEYMAPS, and the run must end by a normal exit with a nonzero
    // status, not by a signal.
    EXPECT_EXIT(
        {
            for (int i = 0; i <= MAX_KEYMAPS; i++)
                new_keymap(("m" + std::to_string(i)).c_str());
        },
        [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "Too many keymaps \\(100 maximum\\)");
}

}  // namespace

namespace {

// Arbitrary bytes, truncated commands included, never take the mapping or
// the writing back past a string's end (run under the sanitizers).
TEST_F(TextKeymap, ArbitraryBytesStayInsideTheString)
{
    define("m", {{"ab", "\\(alpha)"}, {"b", "\\(sharp)c"}});
    // A fixed seed gives the same strings on each run, so a failure can be repeated.
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        // Takes higher bits, because the low bits of such a generator repeat after a short period.
        return (seed >> 16) & 0xff;
    };
    static constexpr int interesting[] = {'a', 'b', ' ', '\n', STR_FONT, STR_MFONT0, STR_PILE,
                                          STR_KEYMAP, STR_BACKSPACE, STR_TAG, STR_END_TAG,
                                          STR_VERTICAL, STR_SIZE, 0xC5, 200};
    testing::internal::CaptureStderr();
    for (int n = 0; n < 3000; n++) {
        // From 0 to 11 bytes, short enough that a command often lands at the very end with its
        // argument cut off.
        int len = static_cast<int>(next() % 12);
        // The font byte is between 1 and 112, the standard text fonts and their extended sets.
        std::vector<char> buf = {static_cast<char>(1 + next() % 112), 12};
        for (int i = 0; i < len; i++) {
            unsigned r = next();
            // About half the bytes come from the list above. The others are never NUL, which would
            // end the string early: 128 gives 129, and 255 wraps round to 1.
            int b = r < 128 ? interesting[r % std::size(interesting)] : static_cast<int>(1 + r % 255);
            buf.push_back(static_cast<char>(b));
        }
        buf.push_back('\0');
        // The result is not compared with anything; the test is about which memory is read and
        // written.
        char *m = map_string(buf.data(), get_keymap("m"), "in.qev", 3);
        (void)ascii_str(m, 1, n & 1, n % 4);
        if (m != buf.data())
            std::free(m);
    }
    testing::internal::GetCapturedStderr();
}

}  // namespace
