// Character and music-symbol names.
#include <gtest/gtest.h>

#include <string>

#include "core/errors.h"
#include "core/place.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

void init_text_tables()
{
    // Name lookup needs the character table, and loading is skipped once the first font entry has
    // a name.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

class TextCharnames : public ::testing::Test {
protected:
    void SetUp() override
    {
        init_text_tables();
        Curr_filename = nullptr;
        yylineno = 0;
    }
};

TEST_F(TextCharnames, NamesResolveToFontAndCode)
{
    // Accented and similar text characters come from companion fonts a multiple of 28 above the
    // starting one: 14 + 28 = 42 for ss, 1 + 56 = 57 for afii10017, 2 + 84 = 86 for Euro. Music
    // names ignore the start: sharp from font 1 and gclef from font 9 both give 117. A leading sm
    // keeps the code and sets the small flag.
    struct {
        const char *name;
        int start;
        int code, font, small;
    } cases[] = {
        {"e'", 1, 86, 29, 0},
        {"ss", 14, 64, 42, 0},
        {"sharp", 1, 56, 117, 0},
        {"smsharp", 1, 56, 117, 1},
        {"Aacute", 1, 65, 29, 0},
        {"<<", 1, 36, 29, 0},
        {">>", 3, 37, 31, 0},
        {"``", 1, 35, 29, 0},
        {"''", 1, 41, 29, 0},
        {"alpha", 1, 66, 116, 0},
        {"a1", 1, 32, 114, 0},
        {"a101", 1, 32, 115, 0},
        {"Ao", 1, 80, 29, 0},
        {"o/", 1, 60, 29, 0},
        {"zv", 1, 185, 29, 0},
        {"c,", 5, 84, 33, 0},
        {"afii10017", 1, 32, 57, 0},
        {"Euro", 2, 170, 86, 0},
        {"gclef", 9, 32, 117, 0},
        {"smferm", 1, 77, 117, 1},
        {"dn256n", 1, 107, 117, 0},
        {"blankhead", 1, 53, 118, 0},
        {"smdiamond", 1, 62, 117, 1},
    };
    for (const auto &c : cases) {
        // find_char reads the current font through this pointer and overwrites it with the font
        // found, so it is set anew for each name.
        int font = c.start, small = 0;
        testing::internal::CaptureStderr();
        int code = find_char(c.name, &font, &small, 1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << c.name;
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(font, c.font) << c.name;
        EXPECT_EQ(small, c.small) << c.name;
    }
}

TEST_F(TextCharnames, UnknownNamesAreReportedAsLookedUp)
{
    // One leading sm is stripped before the lookup, so smsmsharp is reported as smsharp.
    // Shorthands are expanded first too: smzv becomes zcaron, which fails because it has no small
    // form.
    struct {
        const char *name;
        const char *message;
    } cases[] = {
        {"smaacute", "'aacute' is not a valid character name\n"},
        {"A", "'A' is not a valid character name\n"},
        {"exclam", "'exclam' is not a valid character name\n"},
        {"smsmsharp", "'smsharp' is not a valid character name\n"},
        {"xq", "'xq' is not a valid character name\n"},
        {"smzv", "'zcaron' is not a valid character name\n"},
        {"", "'' is not a valid character name\n"},
    };
    for (const auto &c : cases) {
        int font = 1, small = 0;
        int before = Errorcount;
        testing::internal::CaptureStderr();
        EXPECT_EQ(find_char(c.name, &font, &small, 1), BAD_CHAR) << c.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.message) << c.name;
        EXPECT_EQ(Errorcount, before + 1);
    }
    int font = 1, small = 0;
    testing::internal::CaptureStderr();
    // A last argument of 0 silences the message; the result is still BAD_CHAR.
    EXPECT_EQ(find_char("nonesuch", &font, &small, 0), BAD_CHAR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(TextCharnames, UserSymbolsOverrideOnlyMusicAndUserNames)
{
    // The entry is not removed after the test, so the name gets storage that outlives it.
    static const char ok_name[] = "zzuser";
    add_char(ok_name, CHCLASS_USER, 40);
    int font = 1, small = 0;
    EXPECT_EQ(find_char("zzuser", &font, &small, 1), 40);
    EXPECT_EQ(font, FONT_MUSIC2);

    testing::internal::CaptureStderr();
    add_char("sharp", CHCLASS_USER, 41);  // a music name: silently kept
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    font = 1;
    EXPECT_EQ(find_char("sharp", &font, &small, 1), 56);

    testing::internal::CaptureStderr();
    add_char("alpha", CHCLASS_USER, 42);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "you can only override music and user-defined symbols\n");
    // The death test runs in a child process, so the parent's table is untouched. A duplicate of a
    // built-in class is fatal, unlike the user-class one above.
    EXPECT_DEATH(add_char("beta", CHCLASS_SYM, 33), "multiple definitions of symbol beta");
}

TEST_F(TextCharnames, SmallHelpers)
{
    EXPECT_EQ(restchar(-1), 41);
    EXPECT_EQ(restchar(0), 42);
    EXPECT_EQ(restchar(1), 52);
    EXPECT_EQ(restchar(2), 53);
    EXPECT_EQ(restchar(4), 45);
    EXPECT_EQ(restchar(8), 46);
    EXPECT_EQ(restchar(256), 51);
    EXPECT_DEATH(restchar(-2), "tried to get rest character for multirest");
    // The two conversions are inverses with a fixed offset: 0xD0 is font 117, so 0xD1 is 118 and
    // 0xD2 is 119.
    EXPECT_EQ(str2mfont(0xD0), 117);
    EXPECT_EQ(str2mfont(0xD2), 119);
    EXPECT_EQ(mfont2str(118), 0xD1);
    EXPECT_DEATH(mfont2str(5), "impossible mfont 5 in mfont2str");
    EXPECT_DEATH(str2mfont(0xE0), "impossible str 0xe0 in str2mfont");
    // Both ends of the accepted range are probed: 32 and 191 pass, 31 and 192 do not.
    EXPECT_EQ(is_bad_char(31), 1);
    EXPECT_EQ(is_bad_char(32), 0);
    EXPECT_EQ(is_bad_char(191), 0);
    EXPECT_EQ(is_bad_char(192), 1);
    // The bytes are XORed and masked to nine bits, so the hash lies in 0 to 511; here 97 ^ 98
    // gives 3.
    EXPECT_EQ(chhash("ab"), ('a' ^ 'b') & 511);
    EXPECT_STREQ(get_charname(56, 117), "sharp");
    // Code 108 lies within 32 to 191 but has no name in this font, so passing is_bad_char is not
    // enough for this call.
    EXPECT_DEATH(get_charname(108, 117), "get_charname passed invalid code of 108 for font 117");
}

}  // namespace
