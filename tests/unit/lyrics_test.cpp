// Widths of a syllable's leading, main and trailing parts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "input/assign.h"
#include "music/lyrics.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

void init_text_tables()
{
    // Skips the loading once font 0 has a name, so each test can call this first, whichever order
    // the tests run in.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
}

// An internal string in font 1, size 12.
std::string syl(const std::string &text)
{
    // The copy is released with free once its bytes are in the std::string, so callers have
    // nothing to clean up.
    char *s = copy_string(text.c_str(), 1, 12);
    std::string r(s);
    std::free(s);
    return r;
}

double width(const std::string &text)
{
    // The temporary from syl lives until the end of this full expression, which keeps the pointer
    // valid during the measurement.
    return strwidth(syl(text).c_str());
}

// One-character strings, so that the markers can be joined to text with + in the tests below.
const std::string PRE(1, static_cast<char>(STR_LYR_PRE));
const std::string PRE_C(1, static_cast<char>(STR_LYR_PRE_CARET));
const std::string PRE_E(1, static_cast<char>(STR_LYR_PRE_END));
const std::string POST(1, static_cast<char>(STR_LYR_POST));
const std::string POST_C(1, static_cast<char>(STR_LYR_POST_CARET));
const std::string POST_E(1, static_cast<char>(STR_LYR_POST_END));

TEST(Lyrics, SylwidthReportsOnlyCaretParts)
{
    init_text_tables();
    struct Case {
        std::string text;
        std::string pre, main, post;  // expected texts measured; "" is 0
    } cases[] = {
        {"Hel-", "", "Hel-", ""},
        {PRE + "1. " + PRE_E + "Hel-", "", "Hel-", ""},
        {PRE_C + "1. " + PRE_E + "Hel-", "1. ", "Hel-", ""},
        {"to" + POST + "ward" + POST_E, "", "to", ""},
        {"to" + POST_C + "ward" + POST_E, "", "to", "ward"},
        {PRE_C + "(" + PRE_E + "x" + POST_C + ")," + POST_E, "(", "x", "),"},
    };
    // Plain parts count in none of the three widths: row four expects only "to" as main and 0
    // after it, while the caret marker in row five makes "ward" the trailing width.
    for (const Case &c : cases) {
        // Starting from -1 shows that a 0 was really written by the call.
        double pre = -1, main_w = -1, post = -1;
        std::string s = syl(c.text);
        sylwidth(s.c_str(), &pre, &main_w, &post);
        EXPECT_DOUBLE_EQ(pre, c.pre.empty() ? 0.0 : width(c.pre)) << c.text;
        EXPECT_DOUBLE_EQ(main_w, width(c.main)) << c.text;
        EXPECT_DOUBLE_EQ(post, c.post.empty() ? 0.0 : width(c.post)) << c.text;
    }
    double pre = -1, main_w = -1, post = -1;
    sylwidth(nullptr, &pre, &main_w, &post);
    EXPECT_EQ(pre, 0.0);
    EXPECT_EQ(main_w, 0.0);
    EXPECT_EQ(post, 0.0);
}

TEST(Lyrics, CompensateWidensOverPlainParts)
{
    init_text_tables();
    GRPSYL g{};
    std::string s = syl(PRE + "2. " + PRE_E + "A" + POST + "men" + POST_E);
    // The group points into the buffer of s, so s must outlive the call.
    g.syllable = s.data();
    g.c[AW] = 1.0f;
    g.c[AE] = 2.0f;
    lyr_compensate(&g);
    EXPECT_FLOAT_EQ(g.c[AW], static_cast<float>(1.0 - width("2. ")));
    EXPECT_FLOAT_EQ(g.c[AE], static_cast<float>(2.0 + width("men")));

    // Caret parts are placed by the layout, not moved here.
    std::string c = syl(PRE_C + "2. " + PRE_E + "A");
    g.syllable = c.data();
    // The first call moved both edges, so they are set again before checking that they stay put.
    g.c[AW] = 1.0f;
    g.c[AE] = 2.0f;
    lyr_compensate(&g);
    EXPECT_FLOAT_EQ(g.c[AW], 1.0f);
    EXPECT_FLOAT_EQ(g.c[AE], 2.0f);
}

}  // namespace
