// Measures of whole internal strings and the small string builders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/lex.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

void init_text_tables()
{
    // A null name in the first entry means that no test in this process has loaded the tables yet;
    // later calls do nothing.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

class TextMeasure : public ::testing::Test {
protected:
    // Score, the file name and the line number are globals that other tests also write, so each
    // test starts from known values. Warnings are switched on because AdjustedSizes compares the
    // text on stderr.
    void SetUp() override
    {
        init_text_tables();
        Curr_filename = nullptr;
        yylineno = 0;
        Score.warn = 1;
    }
};

std::string istr(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes)
        s += static_cast<char>(b);
    return s;
}

// The tolerance is absolute. Expected values are computed in double, while circled_dimensions
// delivers floats, so exact equality would fail on rounding alone.
constexpr double EPS = 1e-6;

// Ascent is measured up from the first baseline and descent down from it, both as non-negative
// distances; their sum is the expected height.
struct MEASURES {
    const char *what;
    std::string s;
    double ascent, descent, width;
};

TEST_F(TextMeasure, StringsWithFontSizeAndLineChanges)
{
    // The line height of font 1 at size 12. A newline lowers the baseline by this much, so the
    // second 'A' reaches fh + 0.013 below the first baseline. The STR_VERTICAL operands 76 and 26
    // lie 25 either side of 51 and move by 25/50 of it, up or down.
    const double fh = 0.177;
    // Ascent and descent are the extremes over all characters, and width is that of the widest
    // line. With a size change, 'A' gives 0.120 at 12 and 0.240 at 24, so 0.360 in all. The raised
    // 'A' lies wholly above the baseline, since 0.013 - 0.0885 is negative, and its descent is
    // held at 0. The backspace case gives 0.111, less than the 0.120 of 'A' alone, so width
    // follows the running position rather than the farthest point reached.
    const MEASURES cases[] = {
        {"A", istr({1, 12, 'A'}), 0.126, 0.013, 0.120},
        {"boxed A", istr({1, 12, STR_BOX, 'A', STR_BOX_END}), 0.126 + 2.5 / 72, 0.013 + 3.5 / 72,
         0.120 + 1.0 / 12},
        {"two lines", istr({1, 12, 'A', '\n', 'A'}), 0.126, fh + 0.013, 0.120},
        {"size change", istr({1, 12, 'A', STR_SIZE, 24, 'A'}), 0.252, 0.026, 0.360},
        {"font change", istr({1, 12, 'A', STR_FONT, 13, 'A'}), 0.135, 0.013, 0.231},
        {"lone sharp", istr({1, 12, STR_MFONT0, 12, 56}), 0.143, 0.143, 0.120},
        {"sharp after a letter", istr({1, 12, 'a', STR_MFONT0, 12, 56}), 0.286,
         descent(1, 12, 'a'), width(1, 12, 'a') + 0.120},
        {"small sharp", istr({1, 12, STR_SIZE, 20, STR_MFONT0, 6, 56}), 0.0715, 0.0715, 0.060},
        {"raised", istr({1, 12, STR_VERTICAL, 76, 'A'}), 0.126 + fh / 2, 0.0, 0.120},
        {"lowered", istr({1, 12, STR_VERTICAL, 26, 'A'}), 0.126 - fh / 2, fh / 2 + 0.013, 0.120},
        {"backspace", istr({1, 12, 'A', STR_BACKSPACE, 30, 'B'}), 0.126, 0.013, 0.111},
        {"wide second line", istr({1, 12, 'i', '\n', 'W', 'W'}), ascent(1, 12, 'i'),
         fh + descent(1, 12, 'W'), 2 * width(1, 12, 'W')},
        {"empty", istr({1, 12}), 0.0, 0.0, 0.0},
    };
    for (const MEASURES &c : cases) {
        EXPECT_NEAR(strascent(c.s.c_str()), c.ascent, EPS) << c.what;
        EXPECT_NEAR(strdescent(c.s.c_str()), c.descent, EPS) << c.what;
        EXPECT_NEAR(strheight(c.s.c_str()), c.ascent + c.descent, EPS) << c.what;
        EXPECT_NEAR(strwidth(c.s.c_str()), c.width, EPS) << c.what;
    }
    // A null string measures 0 in all four functions, so callers can pass an absent string.
    EXPECT_EQ(strascent(nullptr), 0.0);
    EXPECT_EQ(strdescent(nullptr), 0.0);
    EXPECT_EQ(strheight(nullptr), 0.0);
    EXPECT_EQ(strwidth(nullptr), 0.0);
}

TEST_F(TextMeasure, PilesAreMeasuredWhole)
{
    // Characters in a pile are set smaller than the text around them: size 12 becomes 7.
    double d = width(1, 7, '6');
    std::string pile = istr({1, 12, STR_PILE, '6', '\n', '4', STR_PILE});
    EXPECT_NEAR(strwidth(pile.c_str()), d, EPS);
    std::string after = istr({1, 12, 'C', STR_PILE, '6', '\n', '4', STR_PILE, 'x'});
    // The newline between two STR_PILE marks separates lines of the pile, not of the string. If it
    // ended the line, 'C' and 'x' would be measured apart instead of being added to the one pile
    // width.
    EXPECT_NEAR(strwidth(after.c_str()), width(1, 12, 'C') + d + width(1, 12, 'x'), EPS);
    // Two piles in a row each count.
    std::string two = istr({1, 12, STR_PILE, '6', '\n', '4', STR_PILE, STR_PILE, '7', '\n', '5', STR_PILE});
    // The same code opens and closes a pile, so of two adjacent marks the first ends one pile and
    // the second starts another.
    EXPECT_NEAR(strwidth(two.c_str()), 2 * d, EPS);
    // The pile's lines: the first starts above, the second goes below the baseline.
    double top = 0.177 / 2 - 7.0 / 864;
    // The first baseline of the pile is raised by 0.0885 - 0.0081 = 0.0804, and the ascent of the
    // small digit comes on top of that.
    EXPECT_NEAR(strascent(pile.c_str()), top + ascent(1, 7, '6'), EPS);
    EXPECT_NEAR(left_width(pile.c_str()), d / 2, EPS);
}

TEST_F(TextMeasure, PageNumbersMeasureTheirDigits)
{
    // The page numbers are globals read at measuring time: '%' after STR_PAGENUM is as wide as
    // "123" and '#' after STR_LASTPAGE as wide as "7". Without its mark '%' is measured as itself.
    Pagenum = 123;
    Last_pagenum = 7;
    double digit = width(1, 12, '0');
    EXPECT_NEAR(strwidth(istr({1, 12, STR_PAGENUM, '%'}).c_str()), 3 * digit, EPS);
    EXPECT_NEAR(strwidth(istr({1, 12, STR_LASTPAGE, '#'}).c_str()), digit, EPS);
    EXPECT_NEAR(strwidth(istr({1, 12, '%'}).c_str()), width(1, 12, '%'), EPS);
}

TEST_F(TextMeasure, CircledStrings)
{
    std::string s = istr({1, 12, STR_CIR, '1', STR_CIR_END});
    double h = height(1, 12, '1');
    // The plain formulas below hold only for content taller than the font's ascent. Shorter
    // content is first raised to it, as in the dot case at the end.
    ASSERT_GT(h, fontascent(1, 12));
    // extra starts at -1 so that the 0 expected below proves it was written.
    float H = 0, W = 0, extra = -1, xpad = 0;
    float pad = circled_dimensions(s.c_str(), &H, &W, &extra, &xpad);
    EXPECT_NEAR(pad, 0.25 * h, EPS);
    EXPECT_NEAR(H, 1.5 * h, EPS);
    // With a pad of a quarter of the content height on each side, H is h + 2 * 0.25h = 1.5h.
    // Narrow content gets an equal width, so the shape is a true circle and xpad shares out what
    // the digit leaves free.
    EXPECT_NEAR(W, 1.5 * h, EPS);
    EXPECT_NEAR(extra, 0.0, EPS);
    EXPECT_NEAR(xpad, (1.5 * h - width(1, 12, '1')) / 2, EPS);
    EXPECT_NEAR(strwidth(s.c_str()), 1.5 * h, EPS);
    EXPECT_NEAR(strheight(s.c_str()), 1.5 * h, EPS);
    // Half the content plus xpad comes to 0.75h, the middle of the circle.
    EXPECT_NEAR(left_width(s.c_str()), width(1, 12, '1') / 2 + xpad, EPS);
    // A wide content widens the circle.
    std::string wide = istr({1, 12, STR_CIR, '1', '2', '3', '4', STR_CIR_END});
    // Outputs that are not wanted may be passed as null.
    circled_dimensions(wide.c_str(), &H, &W, nullptr, nullptr);
    double w = 4 * width(1, 12, '1');
    double h4 = strheight(istr({1, 12, '1', '2', '3', '4'}).c_str());
    // The pad grows with the ratio of width to height. The second term reduces to 0.045 * w, so
    // long content also makes the outline taller.
    double p = 0.25 * h4 + 1.5 * h4 * 0.03 * w / h4;
    EXPECT_NEAR(H, h4 + 2 * p, EPS);
    EXPECT_NEAR(W, w + (h4 + 2 * p) / 2, EPS);
    // A short content is raised to the font's ascent.
    std::string dot = istr({1, 12, STR_CIR, '.', STR_CIR_END});
    circled_dimensions(dot.c_str(), nullptr, nullptr, &extra, nullptr);
    // extra is the difference between the font's ascent, 0.134, and the real height of the dot.
    EXPECT_NEAR(extra, 0.134 - height(1, 12, '.'), EPS);
}

TEST_F(TextMeasure, MusicSymbolsAndCentring)
{
    EXPECT_EQ(is_music_symbol(istr({1, 12, STR_MFONT0, 12, 56}).c_str()), 1);
    // Font and size changes print nothing, so they may stand before the symbol. The string counts
    // only if it holds exactly one character and that one is musical; a letter or a second symbol
    // gives 0.
    EXPECT_EQ(is_music_symbol(istr({1, 12, STR_FONT, 2, STR_SIZE, 9, STR_MFONT1, 12, 40}).c_str()), 1);
    EXPECT_EQ(is_music_symbol(istr({1, 12, 'a', STR_MFONT0, 12, 56}).c_str()), 0);
    EXPECT_EQ(is_music_symbol(istr({1, 12, STR_MFONT0, 12, 56, STR_MFONT0, 12, 56}).c_str()), 0);
    EXPECT_EQ(is_music_symbol(istr({1, 12}).c_str()), 0);
    EXPECT_EQ(is_music_symbol(nullptr), 0);
    EXPECT_NEAR(left_width(istr({1, 12, 'A', 'B'}).c_str()), 0.060, EPS);
    // left_width is the distance from the left edge to the centre of the first character, so 'B'
    // adds nothing in the case above, and here the left part of the box is added to half of 'A'.
    EXPECT_NEAR(left_width(istr({1, 12, STR_BOX, 'A', STR_BOX_END}).c_str()), 0.060 + 3.5 / 72, EPS);
    EXPECT_EQ(left_width(nullptr), 0.0);
}

TEST_F(TextMeasure, AdjustedSizes)
{
    // Results are rounded and then held within 1 to 100. 12 x 0.65 = 7.8 gives 8, and 90 x 1.2 =
    // 108 is cut to 100 with a message. 0.1 is lifted to 1 silently, and exactly 100 is accepted
    // without complaint.
    struct {
        int size;
        double factor;
        int result;
        const char *messages;
    } cases[] = {
        {12, 0.65, 8, ""},
        {90, 1.2, 100, "\nAdjusted size of string would be bigger than 100\n"},
        {1, 0.1, 1, ""},
        {12, 2.0, 24, ""},
        {100, 1.0, 100, ""},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(adj_size(c.size, c.factor, nullptr, 0), c.result) << c.size << " " << c.factor;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.messages);
    }
    std::string s = istr({1, 12, 'a', STR_SIZE, 10, STR_MFONT0, 12, 56, STR_FONT, 3, 'b'});
    // The string is edited in place, which works because a size takes one byte before and after.
    // Three kinds of size are scaled: the header's, the STR_SIZE operand and the one inside a
    // music character. The font number 3 and the character code 56 stay as they are.
    resize_string(s.data(), 2.0, nullptr, 0);
    EXPECT_EQ(s, istr({1, 24, 'a', STR_SIZE, 20, STR_MFONT0, 24, 56, STR_FONT, 3, 'b'}));
    // 24 x 1.005 = 24.12 and 20 x 1.005 = 20.1 round back to the old sizes, so a tiny factor has
    // no effect.
    resize_string(s.data(), 1.005, nullptr, 0);
    EXPECT_EQ(s, istr({1, 24, 'a', STR_SIZE, 20, STR_MFONT0, 24, 56, STR_FONT, 3, 'b'}));
    EXPECT_EQ(resize_string(nullptr, 2.0, nullptr, 0), nullptr);
}

TEST_F(TextMeasure, SplitString)
{
    std::string two = istr({1, 12, 'a', 'a', ' ', 'b', 'b'});
    double whole = strwidth(two.c_str());
    double first = 2 * width(1, 12, 'a');
    std::string s = two;
    // The limit is wider than the whole string, so no break is made.
    split_string(s.data(), whole + 0.01);
    EXPECT_EQ(s, two);
    s = two;
    // The limit lies halfway between the first word and the whole string, so only the first word
    // fits. The space itself becomes the newline, which keeps the length and lets the split work
    // in place.
    split_string(s.data(), (first + whole) / 2);
    EXPECT_EQ(s, istr({1, 12, 'a', 'a', '\n', 'b', 'b'}));
    // Three words, two to a line.
    std::string three = istr({1, 12, 'a', ' ', 'b', ' ', 'c', 'c', 'c', 'c'});
    s = three;
    // The limit just admits "a b", so the break must fall at the second space and not at the
    // first.
    split_string(s.data(), strwidth(istr({1, 12, 'a', ' ', 'b'}).c_str()) + 0.001);
    EXPECT_EQ(s, istr({1, 12, 'a', ' ', 'b', '\n', 'c', 'c', 'c', 'c'}));
    // A pile is never split.
    std::string pile = istr({1, 12, 'a', ' ', 'b', STR_PILE, '1', '\n', '2', STR_PILE});
    s = pile;
    // No word fits in this width, yet even the ordinary space before the pile is kept.
    split_string(s.data(), 0.001);
    EXPECT_EQ(s, pile);
}

TEST_F(TextMeasure, DashStrings)
{
    // The result carries the font and size in force at the end of the input, here 3 and 20, not
    // those of its header. Its character is '-' unless the input ends in '_' or '~', which are
    // kept. The caller frees it with delete[].
    char *d = dashstr(istr({1, 12, 'a', STR_FONT, 3, STR_SIZE, 20, 'x'}).c_str());
    EXPECT_EQ(std::string(d), istr({3, 20, '-'}));
    delete[] d;
    d = dashstr(istr({2, 10, 'a', '_'}).c_str());
    EXPECT_EQ(std::string(d), istr({2, 10, '_'}));
    delete[] d;
    d = dashstr(istr({2, 10, 'a', '~'}).c_str());
    EXPECT_EQ(std::string(d), istr({2, 10, '~'}));
    delete[] d;
}

TEST_F(TextMeasure, RehearsalMarksTakeTheStaffStyle)
{
    std::string mark = istr({1, 12, 'A'});
    BAR bar{};
    bar.reh_string = mark.data();
    bar.reh_type = 1;
    Score.rehstyle = 0;
    // With style 0 the mark's own pointer comes back and must not be freed. The other styles
    // return a new array that belongs to the caller, so code using both has to compare pointers
    // before it deletes.
    EXPECT_EQ(get_reh_string(&bar, 0), bar.reh_string);
    Score.rehstyle = 1;
    char *boxed = get_reh_string(&bar, 0);
    EXPECT_EQ(std::string(boxed), istr({1, 12, STR_BOX, 'A', STR_BOX_END}));
    delete[] boxed;
    Score.rehstyle = 2;
    char *circled = get_reh_string(&bar, 0);
    EXPECT_EQ(std::string(circled), istr({1, 12, STR_CIR, 'A', STR_CIR_END}));
    delete[] circled;
    Score.rehstyle = 0;
    std::string longmark = istr({1, 12}) + std::string(96, 'x');
    bar.reh_string = longmark.data();
    Score.rehstyle = 1;
    // The death test runs in a child process, so the test itself survives and can put the global
    // style back afterwards.
    EXPECT_DEATH(get_reh_string(&bar, 0), "rehearsal mark is too long");
    Score.rehstyle = 0;
}

}  // namespace
