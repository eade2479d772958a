// Lyric extenders: dash spacing, where dashes and underscores end, and the
// syllable carried onto the next score.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "text/fonts.h"
#include "vlayout/extender.h"

namespace {

// An internal string in font 1 (Times-Roman) at 12 points.
char *istr(const std::string &text)
{
    char *s_p = new char[text.size() + 3];
    s_p[0] = 1;
    s_p[1] = 12;
    std::memcpy(s_p + 2, text.c_str(), text.size() + 1);
    return s_p;
}

struct Piece {
    std::deque<GRPSYL> groups;
    std::deque<NOTE> notes;
    std::deque<std::vector<float>> coords;
    std::deque<STAFF> staffs;
    std::deque<BAR> bars;
    std::deque<FEED> feeds;
    std::deque<CLEFSIG> clefsigs;
    std::deque<CHHEAD> chheads;
    std::deque<CHORD> chords;
    std::deque<MAINLL> nodes;

    Piece()
    {
        init_psfont_metrics();
        init_musfont_metrics();
        Mainllhc_p = nullptr;
        Mainlltc_p = nullptr;
        Stepsize = (float)(1.0 / 24.0);
    }
    ~Piece()
    {
        Mainllhc_p = nullptr;
        Mainlltc_p = nullptr;
    }
    MAINLL *link(int str)
    {
        nodes.emplace_back();
        MAINLL *m_p = &nodes.back();
        m_p->str = (short)str;
        m_p->prev = Mainlltc_p;
        if (Mainlltc_p != nullptr) {
            Mainlltc_p->next = m_p;
        } else {
            Mainllhc_p = m_p;
        }
        Mainlltc_p = m_p;
        return m_p;
    }
    void feed(double pseudo_east = 1.0)
    {
        feeds.emplace_back();
        link(S_FEED)->u.feed_p = &feeds.back();
        bars.emplace_back();
        bars.back().c[AE] = (float)pseudo_east;
        clefsigs.emplace_back();
        clefsigs.back().bar_p = &bars.back();
        link(S_CLEFSIG)->u.clefsig_p = &clefsigs.back();
    }
    // A chord head whose one chord holds the first group of the staff
    // that follows.
    CHORD *chhead()
    {
        chheads.emplace_back();
        chords.emplace_back();
        chheads.back().ch_p = &chords.back();
        link(S_CHHEAD)->u.chhead_p = &chheads.back();
        return &chords.back();
    }
    // Voice 1 of staff 1 as quarter groups: 'n' a note whose right edge is
    // at the x given, 'r' a rest starting at it.
    GRPSYL *voice(const std::string &kinds, const std::vector<double> &xs)
    {
        GRPSYL *first_p = nullptr, *prev_p = nullptr;
        for (size_t i = 0; i < kinds.size(); i++) {
            groups.emplace_back();
            GRPSYL *g_p = &groups.back();
            g_p->grpsyl = GROUP;
            g_p->staffno = 1;
            g_p->vno = 1;
            g_p->fulltime = RATIONAL{1, 4};
            g_p->grpcont = kinds[i] == 'r' ? REST : NOTES;
            g_p->c[AX] = g_p->c[AW] = (float)(xs[i] - 0.1);
            g_p->c[AE] = (float)xs[i];
            if (kinds[i] == 'r') {
                g_p->c[AW] = (float)xs[i];
                g_p->c[AE] = (float)(xs[i] + 0.1);
            } else {
                coords.emplace_back(NUMCTYPE, 0.0f);
                coords.back()[AE] = (float)xs[i];
                notes.emplace_back();
                notes.back().c = coords.back().data();
                g_p->notelist = &notes.back();
                g_p->nnotes = 1;
            }
            g_p->prev = prev_p;
            (prev_p != nullptr ? prev_p->next : first_p) = g_p;
            prev_p = g_p;
        }
        return first_p;
    }
    // Syllables of verse 1 below staff 1: text ("" a space) and west x,
    // each a quarter long; east is west + 0.3.
    GRPSYL *syls(const std::vector<std::pair<std::string, double>> &list)
    {
        GRPSYL *first_p = nullptr, *prev_p = nullptr;
        for (const auto &[text, x] : list) {
            groups.emplace_back();
            GRPSYL *g_p = &groups.back();
            g_p->grpsyl = SYLLABLE;
            g_p->staffno = 1;
            g_p->vno = 1;
            g_p->fulltime = RATIONAL{1, 4};
            g_p->grpcont = text.empty() ? SPACE : NOTES;
            g_p->syllable = text.empty() ? nullptr : istr(text);
            g_p->c[AW] = (float)x;
            g_p->c[AE] = (float)(x + 0.3);
            g_p->prev = prev_p;
            (prev_p != nullptr ? prev_p->next : first_p) = g_p;
            prev_p = g_p;
        }
        return first_p;
    }
    MAINLL *staff(GRPSYL *v1_p, GRPSYL *syls_p)
    {
        staffs.emplace_back();
        STAFF *s_p = &staffs.back();
        s_p->staffno = 1;
        s_p->visible = 1;
        s_p->groups_p[0] = v1_p;
        if (syls_p != nullptr) {
            s_p->nsyllists = 1;
            s_p->syls_p = new GRPSYL *[1]{syls_p};
            s_p->sylplace = new short[1]{PL_BELOW};
        }
        MAINLL *m_p = link(S_STAFF);
        m_p->u.staff_p = s_p;
        return m_p;
    }
    void bar(double west, int bartype = SINGLEBAR)
    {
        bars.emplace_back();
        bars.back().bartype = (short)bartype;
        bars.back().c[AW] = (float)west;
        link(S_BAR)->u.bar_p = &bars.back();
    }
};

std::string text_of(const char *s_p)
{
    return s_p == nullptr ? "(null)" : std::string(s_p + 2);
}

} // namespace

TEST(ExtenderDashes, SpacingTable)
{
    const double w = 0.05;
    struct Case {
        const char *what;
        double len;                 // room, in dash widths
        std::vector<double> xs;     // left x of each dash, in dash widths from the west end
    } cases[] = {
        {"10 widths: one dash, centred", 10, {4.5}},
        {"14.9 widths: still one", 14.9, {6.95}},
        // n = 24 / 8 = 3, gap = (24 - 3) / 3 = 7: dash k at (k - 0.5) 7 + (k - 1)
        {"24 widths: three, gaps of 7, drawn from the east", 24, {19.5, 11.5, 3.5}},
        // n = 16 / 8 = 2, gap = (16 - 2) / 2 = 7
        {"16 widths: two", 16, {11.5, 3.5}},
    };
    for (const Case &c : cases) {
        std::vector<double> got = extender_dashes(1.0, 1.0 + c.len * w, w);
        ASSERT_EQ(got.size(), c.xs.size()) << c.what;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_NEAR(got[i], 1.0 + c.xs[i] * w, 1e-9) << c.what;
        }
    }
}

TEST(ExtenderDashes, ZeroWidthDashIsOneCentredDash)
{
    std::vector<double> got = extender_dashes(2.0, 3.0, 0.0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(std::isfinite(got[0]));
    EXPECT_DOUBLE_EQ(got[0], 2.5);
}

TEST(ExtenderUnderscore, DrawnOnlyLongerThanAStep)
{
    Stepsize = (float)(1.0 / 24.0);
    EXPECT_EQ(underscore_drawn(0.5 / 24.0), NO);
    EXPECT_EQ(underscore_drawn(1.0 / 24.0), NO);
    EXPECT_EQ(underscore_drawn(2.0 / 24.0), YES);
}

TEST(HasExtender, LastCharacterDecides)
{
    init_psfont_metrics();
    EXPECT_EQ(has_extender(istr("la-")), YES);
    EXPECT_EQ(has_extender(istr("la_")), YES);
    EXPECT_EQ(has_extender(istr("la-x")), NO);
    EXPECT_EQ(has_extender(istr("la")), NO);
    EXPECT_EQ(has_extender(nullptr), NO);
}

TEST(SpreadExtender, DashesEndAtTheNextSyllable)
{
    Piece p;
    p.feed();
    p.chhead();
    // "la-" then a space, then "da" at 3.0 in the same list.
    MAINLL *m_p = p.staff(p.voice("nnn", {1.2, 2.2, 3.2}), p.syls({{"la-", 1.0}, {"", 2.0}, {"da", 3.0}}));
    p.bar(4.0);
    GRPSYL *la_p = m_p->u.staff_p->syls_p[0];
    EXPECT_EQ(spread_extender(la_p, m_p, 1, PL_BELOW, NO), 0);
    EXPECT_EQ(text_of(la_p->syllable), "la-");

    EXTENDER ext;
    EXPECT_EQ(spread_extender(la_p, m_p, 1, PL_BELOW, YES, &ext), 0);
    EXPECT_EQ(text_of(la_p->syllable), "la");
    EXPECT_EQ(ext.kind, '-');
    EXPECT_NEAR(ext.east, 3.0, 1e-6);
    // A syllable follows: west is its east less the width of the '-'.
    EXPECT_NEAR(ext.west, 1.3 - width(1, 12, '-'), 1e-6);
    EXPECT_EQ(ext.font, 1);
    EXPECT_EQ(ext.size, 12);
}

TEST(SpreadExtender, DashesAcrossABarAndToARepeatEnd)
{
    Piece p;
    p.feed();
    p.chhead();
    MAINLL *m1_p = p.staff(p.voice("n", {1.2}), p.syls({{"la-", 1.0}}));
    p.bar(2.0);
    p.chhead();
    p.staff(p.voice("n", {2.5}), p.syls({{"", 2.2}, {"da-", 2.6}}));
    p.bar(4.0, REPEATEND);
    p.chhead();
    p.staff(p.voice("n", {4.5}), p.syls({{"ta", 4.3}}));
    p.bar(6.0);

    // Across the bar to the first syllable with text of the next measure.
    EXTENDER ext;
    GRPSYL *la_p = m1_p->u.staff_p->syls_p[0];
    spread_extender(la_p, m1_p, 1, PL_BELOW, YES, &ext);
    EXPECT_NEAR(ext.east, 2.6, 1e-6);
    // The last syllable of its list: west is its east plus a space.
    EXPECT_NEAR(ext.west, 1.3 + width(1, 12, ' '), 1e-6);

    // A repeat end stops the dashes at the bar, before "ta".
    MAINLL *m2_p = m1_p->next->next->next;
    GRPSYL *da_p = m2_p->u.staff_p->syls_p[0]->next;
    EXPECT_EQ(spread_extender(da_p, m2_p, 1, PL_BELOW, YES, &ext), 0);
    EXPECT_NEAR(ext.east, 4.0, 1e-6);
}

TEST(SpreadExtender, NoExtenderInAMusicFontOrBeforeAnotherCharacter)
{
    Piece p;
    p.feed();
    p.chhead();
    MAINLL *m_p = p.staff(p.voice("n", {1.2}), p.syls({{"la-x", 1.0}}));
    p.bar(2.0);
    GRPSYL *syl_p = m_p->u.staff_p->syls_p[0];
    EXPECT_EQ(spread_extender(syl_p, m_p, 1, PL_BELOW, YES), 0);
    EXPECT_EQ(text_of(syl_p->syllable), "la-x");
    syl_p->syllable[0] = (char)FONT_MUSIC;
    syl_p->syllable[5] = '\0';   // "la-" in the music font
    EXPECT_EQ(spread_extender(syl_p, m_p, 1, PL_BELOW, YES), 0);
    EXPECT_EQ(text_of(syl_p->syllable), "la-");
}

TEST(SpreadExtender, UnderscoreEndsAtTheLastNoteBeforeARest)
{
    Piece p;
    p.feed();
    p.chhead();
    // Notes end at 1.5 and 2.1, then a rest at 2.9, then a note.
    MAINLL *m_p = p.staff(p.voice("nnrn", {1.5, 2.1, 2.9, 3.6}), p.syls({{"ah_", 1.0}, {"", 2.0}, {"", 2.8}, {"", 3.5}}));
    p.bar(4.0);
    EXTENDER ext;
    GRPSYL *ah_p = m_p->u.staff_p->syls_p[0];
    EXPECT_EQ(spread_extender(ah_p, m_p, 1, PL_BELOW, YES, &ext), 0);
    EXPECT_EQ(ext.kind, '_');
    EXPECT_NEAR(ext.east, 2.1, 1e-6);
    EXPECT_EQ(text_of(ah_p->syllable), "ah");
}

TEST(SpreadExtender, UnderscoreEndsBeforeTheNextSyllable)
{
    Piece p;
    p.feed();
    p.chhead();
    // The next syllable at 2.8 starts on the third group: the line stops
    // at the second note's edge (2.1), not past the default 2.8 - a step.
    MAINLL *m_p = p.staff(p.voice("nnnn", {1.5, 2.1, 2.9, 3.6}), p.syls({{"ah_", 1.0}, {"", 2.0}, {"oh", 2.8}, {"", 3.5}}));
    p.bar(4.0);
    EXTENDER ext;
    spread_extender(m_p->u.staff_p->syls_p[0], m_p, 1, PL_BELOW, YES, &ext);
    EXPECT_NEAR(ext.east, 2.1, 1e-6);
}

TEST(ContExtender, DashesAtAScoreEndCarryOnAsASyllable)
{
    Piece p;
    p.feed();
    p.chhead();
    MAINLL *m1_p = p.staff(p.voice("n", {1.2}), p.syls({{"", 0.9}, {"la-", 1.0}}));
    p.bar(7.9);
    p.feed(1.2);
    CHORD *ch_p = p.chhead();
    MAINLL *m2_p = p.staff(p.voice("n", {1.6}), nullptr);
    ch_p->gs_p = m2_p->u.staff_p->groups_p[0];
    p.bar(4.0);

    GRPSYL *la_p = m1_p->u.staff_p->syls_p[0]->next;
    EXPECT_EQ(spread_extender(la_p, m1_p, 1, PL_BELOW, NO), 1);
    EXTENDER ext;
    spread_extender(la_p, m1_p, 1, PL_BELOW, YES, &ext);
    // Up to a step before the score's last bar line.
    EXPECT_NEAR(ext.east, 7.9 - 1.0 / 24.0, 1e-6);
    // Drawing took the '-' away; put it back to carry it on.
    std::strcpy(la_p->syllable + 2, "la-");

    cont_extender(m1_p, PL_BELOW, 1);
    const STAFF *s_p = m2_p->u.staff_p;
    ASSERT_EQ(s_p->nsyllists, 1);
    EXPECT_EQ(s_p->sylplace[0], PL_BELOW);
    const GRPSYL *syl_p = s_p->syls_p[0];
    EXPECT_EQ(text_of(syl_p->syllable), "-");
    EXPECT_EQ(syl_p->vno, 1);
    EXPECT_EQ(syl_p->is_meas, YES);
    EXPECT_EQ(syl_p->inputlineno, -1);
    EXPECT_TRUE(EQ(syl_p->fulltime, (RATIONAL{1, 4})));
    // 1/72 inch after the pseudo bar's east.
    EXPECT_NEAR(syl_p->c[AX], 1.2 + 1.0 / 72.0, 1e-6);
    EXPECT_NEAR(syl_p->c[AE] - syl_p->c[AW], width(1, 12, '-'), 1e-6);
    // Stitched into the chord after its first member.
    EXPECT_EQ(ch_p->gs_p->gs_p, syl_p);
}

TEST(ContExtender, ASpaceFirstSyllableTakesTheCarriedString)
{
    Piece p;
    p.feed();
    p.chhead();
    MAINLL *m1_p = p.staff(p.voice("n", {1.2}), p.syls({{"ah_", 1.0}}));
    p.bar(7.9);
    p.feed(1.2);
    p.chhead();
    MAINLL *m2_p = p.staff(p.voice("n", {1.6}), p.syls({{"", 1.3}}));
    p.bar(4.0);
    cont_extender(m1_p, PL_BELOW, 1);
    const GRPSYL *syl_p = m2_p->u.staff_p->syls_p[0];
    EXPECT_EQ(m2_p->u.staff_p->nsyllists, 1);
    EXPECT_EQ(syl_p->grpcont, NOTES);
    EXPECT_EQ(text_of(syl_p->syllable), "_");
}
