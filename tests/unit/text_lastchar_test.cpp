// The last printable character of an internal string.
#include <gtest/gtest.h>

#include <string>

#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/lastchar.h"

namespace {

// Takes ints so that letters and STR_ codes can be mixed in one list. Each value is narrowed to
// one byte, and c_str() later supplies the terminator. The first two bytes of a case are its font
// and size.
std::string istr(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

class TextLastChar : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The tables are global and outlive a test, so they are filled only while the first entry
        // has no name.
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
    }
};

TEST_F(TextLastChar, Table)
{
    struct CASE {
        const char *what;
        std::string text;
        int expected;
    };
    // A last character in a music font gives 0. In the case with STR_FONT 117, the byte 'b' is an
    // ordinary letter code, yet the font change makes it a music character.
    const CASE cases[] = {
        {"plain text", istr({1, 12, 'a', 'b', '-'}), '-'},
        {"underscore", istr({2, 10, 'w', 'o', '_'}), '_'},
        {"only the header", istr({1, 12}), 0},
        {"font and size changes after the last character",
         istr({1, 12, 'x', STR_FONT, 3, STR_SIZE, 20}), 'x'},
        {"a music character last", istr({1, 12, 'a', STR_MFONT0, 12, 56}), 0},
        {"text after a music character", istr({1, 12, STR_MFONT0, 12, 56, '~'}), '~'},
        {"text in a music font by a font change", istr({1, 12, 'a', STR_FONT, 117, 'b'}), 0},
        {"a boxed string ends in its text", istr({1, 12, STR_BOX, 'o', STR_BOX_END}), 'o'},
    };
    for (const CASE &c : cases) {
        EXPECT_EQ(last_char(c.text.c_str()), c.expected) << c.what;
    }
    // Neither input has the two header bytes, so the function must return 0 before it skips them.
    EXPECT_EQ(last_char(nullptr), 0);
    EXPECT_EQ(last_char(""), 0);
}

}  // namespace
