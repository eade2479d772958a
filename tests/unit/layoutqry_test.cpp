// The layout queries kept with printing: fret, bend and number strings,
// the pedal mark's half width, extenders, multirest numbers and which
// staffs carry endings.
#include <gtest/gtest.h>

#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "postscript/layoutqry.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/istring.h"
#include "text/measure.h"

namespace {

class LayoutQuery : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Staffscale = 1.0f;
        for (int st = 1; st <= MAXSTAFFS; st++) {
            Staff_vis[st] = 1;
            for (int v = 1; v <= MAXVOICES; v++) {
                Voice_vis[st][v] = 1;
            }
        }
    }
};

// Font byte, size byte and text of an internal string.
struct ISTR {
    int font;
    int size;
    std::string text;
};

ISTR split(const char *s)
{
    return {static_cast<unsigned char>(s[0]), static_cast<unsigned char>(s[1]), std::string(s + 2)};
}

NOTE tab_note(int fret, int bend)
{
    NOTE n{};
    n.acclist[0] = static_cast<char>(fret);
    n.octave = bend;
    return n;
}

TEST_F(LayoutQuery, BendStrings)
{
    struct CASE {
        int packed;
        const char *text;
    } cases[] = {
        {1 * 4096, "full"},
        {1 * 4096 + 1 * 64 + 2, "1 1/2"},
        {1 * 64 + 4, "1/4"},
        {2 * 4096, "2"},
        {20 * 4096 + 3 * 64 + 4, "20 3/4"},   // more whole steps than four bits hold
    };
    for (const CASE &c : cases) {
        NOTE n = tab_note(5, c.packed);
        ISTR s = split(bend_string(&n));
        EXPECT_EQ(s.font, FONT_HR) << c.text;
        EXPECT_EQ(s.size, 12) << c.text;
        EXPECT_EQ(s.text, c.text);
    }
    NOTE none = tab_note(5, 0);
    EXPECT_EQ(bend_string(&none)[0], 0);
}

TEST_F(LayoutQuery, FretStrings)
{
    GRPSYL g{};
    NOTE n = tab_note(NOFRET, 0);
    EXPECT_EQ(fret_string(&n, &g)[0], 0);

    struct CASE {
        int fret;
        int paren;
        int notesize;
        int size;
        const char *text;
    } cases[] = {
        {0, 0, NORMAL, 12, "0"},
        {12, 0, NORMAL, 12, "12"},
        {7, 1, NORMAL, 12, "(7)"},
        {3, 0, SMALL, 9, "3"},
    };
    for (const CASE &c : cases) {
        NOTE t = tab_note(c.fret, 0);
        t.acc_paren = static_cast<short>(c.paren);
        t.notesize = static_cast<short>(c.notesize);
        ISTR s = split(fret_string(&t, &g));
        EXPECT_EQ(s.font, FONT_HB) << c.text;
        EXPECT_EQ(s.size, c.size) << c.text;
        EXPECT_EQ(s.text, c.text);
    }

    // A head of a music font stands in for the number.
    NOTE head = tab_note(4, 0);
    head.headfont = FONT_MUSIC1;
    head.headchar = 40;
    head.acc_paren = 1;
    ISTR s = split(fret_string(&head, &g));
    EXPECT_EQ(s.text, std::string("(") + static_cast<char>(STR_MFONT1) + static_cast<char>(12) +
                          static_cast<char>(40) + ")");

    // The staff scale changes the size.
    Staffscale = 2.0f;
    NOTE big = tab_note(1, 0);
    EXPECT_EQ(split(fret_string(&big, &g)).size, 24);
}

TEST_F(LayoutQuery, Num2strReusesItsBuffer)
{
    char *first = num2str(17);
    ISTR s = split(first);
    EXPECT_EQ(s.font, FONT_TR);
    EXPECT_EQ(s.size, 12);
    EXPECT_EQ(s.text, "17");
    char *second = num2str(-3);
    EXPECT_EQ(first, second);
    EXPECT_EQ(split(first).text, "-3");
    EXPECT_EQ(split(num2str(1234567890)).text, "1234567890");
}

TEST_F(LayoutQuery, PedOffsetIsHalfTheP)
{
    const char p[] = {static_cast<char>(FONT_ZI), 18, 'P', '\0'};
    EXPECT_DOUBLE_EQ(ped_offset(), strwidth(p) / 2.0);
    EXPECT_GT(ped_offset(), 0.0);
    EXPECT_DOUBLE_EQ(ped_offset(), strwidth(p) / 2.0);
}

TEST_F(LayoutQuery, Extwidth)
{
    char text[] = {static_cast<char>(FONT_TR), 12, 'a', '\0'};
    STUFF st{};
    st.string = text;
    st.horzscale = 1.0f;
    st.c[AW] = 1.0f;
    st.c[AE] = 3.0f;
    // Without a til clause there is no extender, however wide the item.
    EXPECT_DOUBLE_EQ(extwidth(&st), 0.0);
    st.end.bars = 1;
    EXPECT_NEAR(extwidth(&st), 2.0 - strwidth(text), 1e-6);
    st.horzscale = 2.0f;
    EXPECT_NEAR(extwidth(&st), 2.0 - 2.0 * strwidth(text), 1e-6);
    st.string = nullptr;
    EXPECT_DOUBLE_EQ(extwidth(&st), 0.0);
}

TEST_F(LayoutQuery, MrnumGivesTheRepeatOrdinalOrTheRestCount)
{
    STAFF staff{};
    staff.staffno = 1;
    GRPSYL g{};
    g.grpcont = NOTES;
    g.c[AW] = 1.0f;
    g.c[AE] = 2.0f;
    staff.groups_p[0] = &g;
    staff.mrptnum = 3;      // the second repeat of a run
    float x = 0, y = 0;
    double h = 0, w = 0;
    ISTR s = split(mrnum(&staff, &x, &y, &h, &w));
    EXPECT_EQ(s.text, "3");
    EXPECT_EQ(s.font, FONT_TR);
    EXPECT_EQ(s.size, 11);
    EXPECT_NEAR(x, 1.5 - w / 2.0, 1e-6);
    EXPECT_NEAR(y, halfstaffhi(1) + Stepsize, 1e-6);

    g.grpcont = REST;
    g.basictime = -12;
    s = split(mrnum(&staff, &x, &y, &h, &w));
    EXPECT_EQ(s.text, "12");
    EXPECT_EQ(s.font, FONT_NB);
    EXPECT_EQ(s.size, 16);
}

TEST_F(LayoutQuery, HasEndingByEndingStyle)
{
    Score.staffs = 4;
    // top: only the top visible staff.
    Score.endingstyle = 0;
    EXPECT_EQ(has_ending(1), YES);
    EXPECT_EQ(has_ending(2), NO);
    // With the first staff hidden the second is the top visible one, and
    // a hidden staff never carries endings.
    Staff_vis[1] = 0;
    EXPECT_EQ(has_ending(1), NO);
    EXPECT_EQ(has_ending(2), YES);
    Staff_vis[1] = 1;

    // barred: the top of each bar group, and a staff outside every group.
    TOP_BOT groups[] = {{1, 2}, {3, 3}};
    Score.endingstyle = 1;
    Score.nbarst = 2;
    Score.barstlist = groups;
    EXPECT_EQ(has_ending(1), YES);
    EXPECT_EQ(has_ending(2), NO);
    EXPECT_EQ(has_ending(3), YES);
    EXPECT_EQ(has_ending(4), YES);

    // grouped: brace ranges first, then brackets, else the score's top.
    STAFFSET braces[] = {{2, 3, nullptr, nullptr}};
    Score.endingstyle = 2;
    Score.nbrace = 1;
    Score.bracelist = braces;
    EXPECT_EQ(has_ending(1), YES);
    EXPECT_EQ(has_ending(2), YES);
    EXPECT_EQ(has_ending(3), NO);
    EXPECT_EQ(has_ending(4), NO);
    Score.nbarst = 0;
    Score.barstlist = nullptr;
    Score.nbrace = 0;
    Score.bracelist = nullptr;
}

TEST(FontIndexDeathTest, RefusesFontZero)
{
    EXPECT_DEATH(font_index(0), "font 0 out of range");
    EXPECT_EQ(font_index(1), 0);
    EXPECT_EQ(font_index(FONT_MUSIC2), FONT_MUSIC2 - 1);
}

}  // namespace
