// The string walker and piles.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/walker.h"

namespace {

void init_text_tables()
{
    // Loading is skipped once the first font has a name, so every test can ask for the tables at
    // little cost.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

class TextWalker : public ::testing::Test {
protected:
    void SetUp() override { init_text_tables(); }
};

std::string istr(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// One result of nxt_str_char. vmove and hmove are the motion to make before the character is
// placed; font and size are those in force after the call.
struct ITEM {
    int c, font, size;
    double vmove, hmove;
    int in_pile;
};

// Every item of a string, the final 0 included.
std::vector<ITEM> walk(const std::string &s, int slash_mode = 0)
{
    std::vector<ITEM> items;
    // The walker expects a pointer past the two header bytes and gets font and size separately.
    const char *p = s.c_str() + 2;
    // Read as unsigned, since a byte above 127 could become negative where char is signed.
    int font = static_cast<unsigned char>(s[0]);
    int size = static_cast<unsigned char>(s[1]);
    // The bound ends the loop if a faulty walker never returns 0, so a test fails instead of
    // hanging.
    for (int guard = 0; guard < 1000; guard++) {
        ITEM it{};
        int textfont;
        // p, font and size are passed by address and carry the walker's state from one call to the
        // next, so they must not be reset inside the loop.
        it.c = nxt_str_char(&p, &font, &size, &textfont, &it.vmove, &it.hmove, &it.in_pile,
                            slash_mode);
        it.font = font;
        it.size = size;
        items.push_back(it);
        if (it.c == 0)
            break;
    }
    return items;
}

TEST_F(TextWalker, PlainAndMusicCharacters)
{
    auto items = walk(istr({1, 12, 'a', 'b'}));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].c, 'a');
    EXPECT_EQ(items[1].c, 'b');
    EXPECT_EQ(items[2].c, 0);
    EXPECT_EQ(items[2].font, 1);
    EXPECT_EQ(items[2].size, 12);

    // A music character takes three bytes: the font code, a size and the character code. Its font
    // applies to it alone, so 'x' is back in font 1.
    items = walk(istr({1, 12, STR_MFONT0, 12, 56, 'x'}));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].c, 56);
    EXPECT_EQ(items[0].font, 117);
    EXPECT_EQ(items[0].size, 12);
    EXPECT_EQ(items[1].c, 'x');
    EXPECT_EQ(items[1].font, 1);
}

TEST_F(TextWalker, CommandsBecomeItemsOrMotion)
{
    auto items = walk(istr({1, 12, STR_VERTICAL, 76, 'x'}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0].vmove, 0.177 * 25 / 50, 1e-6);

    items = walk(istr({1, 12, STR_FONT, 3, STR_SIZE, 20, 'x', STR_BOX, STR_LYR_PRE, 'y',
                       STR_PAGENUM, '%', STR_LASTPAGE, '#', '\n'}));
    // Font, size, box and lyric marks yield no items and only affect what follows. The page marks
    // vanish too, but '%' and '#' are returned. Five characters and the final 0 make six.
    ASSERT_EQ(items.size(), 6u);
    EXPECT_EQ(items[0].c, 'x');
    EXPECT_EQ(items[0].font, 3);
    EXPECT_EQ(items[0].size, 20);
    EXPECT_EQ(items[1].c, 'y');
    EXPECT_EQ(items[2].c, '%');
    EXPECT_EQ(items[3].c, '#');
    EXPECT_EQ(items[4].c, '\n');

    items = walk(istr({1, 12, 'A', STR_BACKSPACE, 30, 'B'}));
    ASSERT_EQ(items.size(), 4u);
    // A backspace is an item of its own with code 8, so the caller has to make the move. Its width
    // grows with the size: 0.12 at 12 and 0.24 at 24.
    EXPECT_EQ(items[1].c, 8);
    EXPECT_NEAR(backsp_width(12), 0.12, 1e-12);
    EXPECT_NEAR(backsp_width(24), 0.24, 1e-12);
}

TEST_F(TextWalker, SlashOnlyInSlashMode)
{
    std::string s = istr({1, 12, '1', STR_SLASH, '2'});
    // Only a caller that asks for slashes sees them as items; for the others the mark is passed
    // over and '2' follows '1' directly.
    auto items = walk(s, 1);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].c, STR_SLASH);
    items = walk(s, 0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].c, '2');
}

TEST_F(TextWalker, PileOfTwoDigits)
{
    // A pile that ends at the end of the string.
    auto items = walk(istr({1, 12, STR_PILE, '6', '\n', '4'}));
    // A digit is 83/1000 wide at size 12, and in a pile it shrinks by 7/12 to about 0.0484.
    double w = 83 / 1000.0 * 7 / 12;
    double fh12 = 0.177, fh7 = 0.177 * 7 / 12;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].c, '6');
    EXPECT_EQ(items[0].in_pile, 1);
    EXPECT_EQ(items[0].size, 7);
    EXPECT_NEAR(items[0].hmove, 0.0, 1e-9);
    EXPECT_NEAR(items[0].vmove, fh12 / 2 - 7.0 / 864, 1e-6);
    EXPECT_EQ(items[1].c, '4');
    // The second line starts at the pile's left edge again, so the move goes back over the digit
    // just placed.
    EXPECT_NEAR(items[1].hmove, -w, 1e-9);
    EXPECT_NEAR(items[1].vmove, 7.0 / 864 - fh7, 1e-6);
    EXPECT_EQ(items[2].c, 0);
    EXPECT_EQ(items[2].size, 12);
    EXPECT_EQ(items[2].font, 1);
    EXPECT_NEAR(items[2].hmove, 0.0, 1e-9);
    // The moves of a pile cancel out. The two lines go 0.0804 up and 0.0951 down, leaving the
    // position 0.01475 below the baseline, and the final item brings it back up by that amount.
    EXPECT_NEAR(items[2].vmove, -(fh12 / 2 - fh7), 1e-6);
    EXPECT_NEAR(pile_width(), w, 1e-9);
}

TEST_F(TextWalker, PileAlignmentAndTheTextAfterIt)
{
    // "12" over "3" aligned at the last digits, then 'x' after the pile.
    std::string s = istr({1, 12, STR_PILE, '1', '2', '\n', '3', STR_PILE, 'x'});
    double d = 83 / 1000.0 * 7 / 12;
    // Lines are aligned at the middle of their last digits. For "12" that is one digit and a half
    // from the left edge, so 1.5d.
    EXPECT_NEAR(align_distance(s.c_str() + 2, 1, 12), 1.5 * d, 1e-9);
    // pile_width takes no argument and reports the pile measured last, so it must be read right
    // after align_distance.
    EXPECT_NEAR(pile_width(), 2 * d, 1e-9);
    auto items = walk(s);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0].c, '1');
    EXPECT_NEAR(items[0].hmove, 0.0, 1e-9);
    EXPECT_EQ(items[2].c, '3');
    // The middle of '3' has to lie at 1.5d, so it starts at d. The position after "12" is 2d,
    // which makes the move -d.
    EXPECT_NEAR(items[2].hmove, d - 2 * d, 1e-9);  // to the second line's start
    EXPECT_EQ(items[3].c, 'x');
    EXPECT_EQ(items[3].in_pile, 0);
    EXPECT_EQ(items[3].size, 12);
    EXPECT_NEAR(items[3].hmove, 2 * d - 2 * d, 1e-9);  // right edge of the pile
    // The left-aligned mark puts the whole next character right of the line.
    std::string left = istr({1, 12, STR_PILE, 'a', STR_L_ALIGN, 'b', '\n', 'c', STR_PILE});
    double a = width(1, 7, 'a'), b = width(1, 7, 'b'), c = width(1, 7, 'c');
    // Only 'a' lies left of the alignment line and all of 'b' right of it, while 'c' is centred on
    // it. Each side is as wide as its widest part, and the pile is the sum of both sides.
    EXPECT_NEAR(align_distance(left.c_str() + 2, 1, 12), std::max(a, c / 2), 1e-9);
    EXPECT_NEAR(pile_width(), std::max(a, c / 2) + std::max(b, c / 2), 1e-9);
}

TEST_F(TextWalker, PileSizes)
{
    // With 0 the size goes down for a pile and with 1 back up. Both 7 and 8 lead to 12, so the way
    // back is not an exact inverse, and results stay within 1 to 100.
    EXPECT_EQ(pile_size(12, 0), 7);
    EXPECT_EQ(pile_size(7, 1), 12);
    EXPECT_EQ(pile_size(8, 1), 12);
    EXPECT_EQ(pile_size(1, 0), 1);
    EXPECT_EQ(pile_size(100, 1), 100);
    EXPECT_EQ(pile_size(90, 1), 100);
}

TEST_F(TextWalker, EndFontAndSize)
{
    int font = 0, size = 0;
    std::string s = istr({1, 12, 'a', STR_FONT, 3, STR_SIZE, 20});
    end_fontsize(s.c_str(), &font, &size);
    EXPECT_EQ(font, 3);
    EXPECT_EQ(size, 20);
    // A null string yields font 1 and size 12, overwriting what the variables held.
    end_fontsize(nullptr, &font, &size);
    EXPECT_EQ(font, 1);
    EXPECT_EQ(size, 12);
}

TEST_F(TextWalker, TruncatedCommandsStopAtTheTerminator)
{
    for (int cmd : {STR_FONT, STR_SIZE, STR_MFONT0, STR_BACKSPACE, STR_VERTICAL, STR_PAGENUM}) {
        // The command is the last byte, so its operand would be the terminator. The walker must
        // stop there; stepping over it would read beyond the string.
        std::string s = istr({1, 12, 'x', cmd});
        auto items = walk(s);
        ASSERT_EQ(items.size(), 2u) << cmd;
        EXPECT_EQ(items[0].c, 'x');
        EXPECT_EQ(items[1].c, 0);
    }
    // A music character cut off inside a pile ends the pile.
    auto items = walk(istr({1, 12, STR_PILE, '1', STR_MFONT0, 12}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].c, '1');
    EXPECT_EQ(items[1].c, 0);
}

TEST_F(TextWalker, ConvertedStringsWalkBack)
{
    // fix_string output walks back to the same characters.
    std::string raw = istr({1, 12}) + R"(\s(+2)a\(sharp)\f(B)b\:1 2\:c)";
    // fix_string rewrites the text in place, so it gets a writable copy with its own terminator.
    std::vector<char> buf(raw.begin(), raw.end());
    buf.push_back('\0');
    fix_string(buf.data(), 1, 12, nullptr, 0);
    auto items = walk(std::string(buf.data()));
    std::vector<int> chars;
    for (const ITEM &it : items)
        chars.push_back(it.c);
    EXPECT_EQ(chars, (std::vector<int>{'a', 56, 'b', '1', '2', 'c', 0}));
    // The relative change adds 2 to the header's 12. The sharp and the text after the pile keep
    // this 14, while the pile digits are set at 14 x 0.65 = 9.1, so 9.
    EXPECT_EQ(items[0].size, 14);
    EXPECT_EQ(items[1].font, 117);
    EXPECT_EQ(items[1].size, 14);
    EXPECT_EQ(items[2].font, 3);
    EXPECT_EQ(items[3].size, 9);  // 14 x 0.65
    EXPECT_EQ(items[5].size, 14);
}

}  // namespace
