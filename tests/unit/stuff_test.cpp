// The stuff pass: x of a count, the end of a til clause (multirests, the
// parameters after the look-ahead, a staff missing at the end), fermatas
// over measure rests, and cutting til items at score ends.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/spacetest.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "text/fonts.h"
#include "vlayout/stuff.h"
#include "vlayout/tilstuff.h"

namespace {

// Every measure: an opening bar (or pseudo bar) at x0, four quarter chords
// at x0 + 0.2, + 1.2, + 2.2, + 3.2, 4 inches per whole note, the closing
// bar at x0 + 4.
struct Piece {
    std::deque<GRPSYL> groups;
    std::deque<STAFF> staffs;
    std::deque<BAR> bars;
    std::deque<FEED> feeds;
    std::deque<CLEFSIG> clefsigs;
    std::deque<CHHEAD> chheads;
    std::deque<CHORD> chords;
    std::deque<SSV> ssvs;
    std::deque<MAINLL> nodes;
    double x0 = 1.0;

    Piece()
    {
        init_psfont_metrics();
        init_musfont_metrics();
        initstructs();
        Mainllhc_p = nullptr;
        Mainlltc_p = nullptr;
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
        (Mainlltc_p != nullptr ? Mainlltc_p->next : Mainllhc_p) = m_p;
        Mainlltc_p = m_p;
        return m_p;
    }
    BAR *feed()
    {
        feeds.emplace_back();
        link(S_FEED)->u.feed_p = &feeds.back();
        bars.emplace_back();
        bars.back().c[AX] = (float)x0;
        bars.back().c[INCHPERWHOLE] = 4.0f;
        clefsigs.emplace_back();
        clefsigs.back().bar_p = &bars.back();
        link(S_CLEFSIG)->u.clefsig_p = &clefsigs.back();
        return &bars.back();
    }
    void time(int num, int den)
    {
        ssvs.emplace_back();
        SSV *v_p = &ssvs.back();
        v_p->context = C_SCORE;
        v_p->used[TIME] = YES;
        v_p->timenum = (short)num;
        v_p->timeden = (short)den;
        v_p->time = RATIONAL{num, den};
        link(S_SSV)->u.ssv_p = v_p;
    }
    GRPSYL *group(int basictime, RATIONAL fulltime)
    {
        groups.emplace_back();
        GRPSYL *g_p = &groups.back();
        g_p->grpsyl = GROUP;
        g_p->staffno = 1;
        g_p->vno = 1;
        g_p->basictime = (short)basictime;
        g_p->fulltime = fulltime;
        g_p->grpcont = NOTES;
        return g_p;
    }
    // One measure of the given staffs; mr > 1 makes it a multirest of mr
    // measures.  Returns the S_STAFF node of the first staff.
    MAINLL *measure(int mr = 0, int nstaffs = 1)
    {
        chheads.emplace_back();
        CHORD *prev_p = nullptr;
        for (int i = 0; i < 4; i++) {
            chords.emplace_back();
            CHORD *ch_p = &chords.back();
            ch_p->starttime = RATIONAL{i, 4};
            ch_p->c[AX] = (float)(x0 + 0.2 + i);
            ch_p->c[INCHPERWHOLE] = 4.0f;
            (prev_p != nullptr ? prev_p->ch_p : chheads.back().ch_p) = ch_p;
            prev_p = ch_p;
        }
        link(S_CHHEAD)->u.chhead_p = &chheads.back();
        MAINLL *first_p = nullptr;
        for (int s = 1; s <= nstaffs; s++) {
            staffs.emplace_back();
            STAFF *st_p = &staffs.back();
            st_p->staffno = (short)s;
            st_p->visible = 1;
            if (mr > 1) {
                GRPSYL *g_p = group(-mr, RATIONAL{1, 1});
                g_p->is_meas = 1;
                st_p->groups_p[0] = g_p;
            } else {
                GRPSYL *prev_g_p = nullptr;
                for (int i = 0; i < 4; i++) {
                    GRPSYL *g_p = group(4, RATIONAL{1, 4});
                    g_p->c[AX] = (float)(x0 + 0.2 + i);
                    g_p->prev = prev_g_p;
                    (prev_g_p != nullptr ? prev_g_p->next : st_p->groups_p[0]) = g_p;
                    prev_g_p = g_p;
                }
            }
            MAINLL *m_p = link(S_STAFF);
            m_p->u.staff_p = st_p;
            if (first_p == nullptr) {
                first_p = m_p;
            }
        }
        bars.emplace_back();
        bars.back().bartype = SINGLEBAR;
        bars.back().c[AX] = (float)(x0 + 4.0);
        bars.back().c[INCHPERWHOLE] = 4.0f;
        link(S_BAR)->u.bar_p = &bars.back();
        x0 += 4.0;
        return first_p;
    }
};

STUFF *item(MAINLL *m_p, double count, int bars, double endcount, int type = ST_CRESC)
{
    STUFF *s_p = new STUFF{};
    s_p->stuff_type = (short)type;
    s_p->start.count = (float)count;
    s_p->end.bars = (short)bars;
    s_p->end.count = (float)endcount;
    s_p->aligntag = -1;
    s_p->place = PL_ABOVE;
    s_p->inputfile = "t.qev";
    s_p->inputlineno = 3;
    s_p->next = m_p->u.staff_p->stuff_p;
    m_p->u.staff_p->stuff_p = s_p;
    return s_p;
}

CHHEAD *chhead_before(MAINLL *m_p)
{
    while (m_p->str != S_CHHEAD) {
        m_p = m_p->prev;
    }
    return m_p->u.chhead_p;
}

} // namespace

TEST(Count2coord, Table)
{
    Piece p;
    BAR *bar_p = p.feed();
    MAINLL *m_p = p.measure();
    const CHHEAD *ch_p = chhead_before(m_p);
    struct Case {
        double count;
        double x;
    } cases[] = {
        {0.0, 1.0},     // the opening bar
        {0.5, 1.5},     // half a beat (1/8 whole) after it: 1.0 + 0.5 / 4 * 4
        {1.0, 1.2},     // the first chord
        {1.5, 1.7},     // 1/8 whole past it, at its 4 inches per whole
        {3.0, 3.2},     // the third chord
        {5.0, 5.2},     // the measure's end: the last chord + 1/4 * 4
    };
    for (const Case &c : cases) {
        EXPECT_NEAR(count2coord(c.count, bar_p, ch_p, 4), c.x, 1e-5) << c.count;
    }
}

TEST(Geteast, MultirestsAndTheBarUsed)
{
    struct Case {
        const char *what;
        int bars;
        double endcount;
        int result;
        int bar_index;   // index of the bar taken in Piece::bars
    } cases[] = {
        // bars: [0] pseudo bar, [1] after m1, [2] after the 3-measure rest, [3] after m5
        {"inside the multirest", 2, 2.0, 2, 1},
        {"in its last measure, before the end", 3, 2.0, 2, 1},
        {"at the end of its last measure", 3, 5.0, 2, 2},
        {"in the measure after it", 4, 2.0, 1, 2},
    };
    for (const Case &c : cases) {
        Piece p;
        p.feed();
        MAINLL *m1_p = p.measure();
        p.measure(3);
        MAINLL *m5_p = p.measure();
        STUFF *s_p = item(m1_p, 1.0, c.bars, c.endcount);
        MAINLL *mll_p = m1_p;
        int timeden = 4;
        CHHEAD *ch_p = chhead_before(m1_p);
        BAR *bar_p = &p.bars[0];
        EXPECT_EQ(geteast(s_p, &mll_p, &timeden, &ch_p, &bar_p, V_1), c.result) << c.what;
        EXPECT_EQ(bar_p, &p.bars[c.bar_index]) << c.what;
        if (c.result == 1) {
            EXPECT_EQ(mll_p, m5_p) << c.what;
            EXPECT_EQ(ch_p, chhead_before(m5_p)) << c.what;
        }
    }
}

TEST(Geteast, OwnMeasureAMultirest)
{
    Piece p;
    p.feed();
    MAINLL *m_p = p.measure(4);
    p.measure();
    STUFF *s_p = item(m_p, 1.0, 2, 3.0);
    MAINLL *mll_p = m_p;
    int timeden = 4;
    CHHEAD *ch_p = nullptr;
    BAR *bar_p = nullptr;
    // Two bars on is still inside the 4-measure rest: the clause is dropped.
    EXPECT_EQ(geteast(s_p, &mll_p, &timeden, &ch_p, &bar_p, V_1), 3);
    EXPECT_EQ(s_p->end.bars, 0);
    EXPECT_EQ(s_p->end.count, 0.0f);
}

TEST(Geteast, ParametersPutBackAfterTheLookAhead)
{
    Piece p;
    p.feed();
    MAINLL *m1_p = p.measure();
    p.measure();
    p.time(6, 8);
    p.measure();
    MAINLL *m4_p = p.measure();
    STUFF *s_p = item(m1_p, 1.0, 3, 2.0);
    MAINLL *mll_p = m1_p;
    int timeden = 4;
    CHHEAD *ch_p = nullptr;
    BAR *bar_p = nullptr;
    EXPECT_EQ(geteast(s_p, &mll_p, &timeden, &ch_p, &bar_p, V_1), 1);
    EXPECT_EQ(mll_p, m4_p);
    // The end measure counts in eighths; the walk itself is back in 4/4.
    EXPECT_EQ(timeden, 8);
    EXPECT_EQ(Score.timenum, 4);
    EXPECT_EQ(Score.timeden, 4);
}

TEST(Geteast, StaffMissingWhereTheItemEnds)
{
    Piece p;
    p.feed();
    MAINLL *m1_p = p.measure(0, 2);
    p.measure(0, 1);
    STUFF *s_p = item(m1_p->next, 1.0, 1, 2.0);
    MAINLL *mll_p = m1_p->next;
    int timeden = 4;
    CHHEAD *ch_p = nullptr;
    BAR *bar_p = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_EQ(geteast(s_p, &mll_p, &timeden, &ch_p, &bar_p, V_1), 3);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("removing 'til' clause: staff 2 does not exist in the measure where this "
                       "item ends"),
              std::string::npos)
        << err;
}

TEST(Setmrferm, CentredOnTheMeasureRest)
{
    Piece p;
    p.feed();
    MAINLL *m_p = p.measure(2);
    GRPSYL *rest_p = m_p->u.staff_p->groups_p[0];
    rest_p->c[AW] = 2.0f;
    rest_p->c[AE] = 3.0f;
    STUFF *s_p = item(m_p, 3.0, 0, 0.0, ST_MUSSYM);
    // "ferm": one character of the first music font, at 12 points.
    s_p->string = new char[6]{(char)1, (char)12, (char)0xD0, (char)12, (char)77, 0};
    s_p->start.steps = 2;
    double w = width(FONT_MUSIC, 12, 77);
    ASSERT_EQ(setmrferm(m_p->u.staff_p, s_p), 1);
    // Centre (2 + 3) / 2 plus 2 unscaled steps, whatever the count.
    EXPECT_NEAR(s_p->c[AX], 2.5 + 2.0 / 24.0, 1e-6);
    EXPECT_NEAR(s_p->c[AW], 2.5 + 2.0 / 24.0 - w / 2.0, 1e-6);
    EXPECT_NEAR(s_p->c[AE], 2.5 + 2.0 / 24.0 + w / 2.0, 1e-6);
    s_p->place = PL_BETWEEN;
    EXPECT_EQ(setmrferm(m_p->u.staff_p, s_p), 0);
}

TEST(Breakone, EndsInsideAMultirestAfterTheFeed)
{
    Piece p;
    p.feed();
    MAINLL *m1_p = p.measure();
    p.feed();
    MAINLL *m2_p = p.measure(3);
    p.measure();
    STUFF *s_p = item(m1_p, 3.0, 2, 2.0);
    breakone(m1_p, s_p, 4, nullptr, 1);
    // Cut at the score's end; the rest of it lies in the multirest.
    EXPECT_EQ(s_p->end.bars, 0);
    EXPECT_EQ(s_p->end.count, 5.0f);
    EXPECT_EQ(s_p->carryout, 0);
    EXPECT_EQ(m2_p->u.staff_p->stuff_p, nullptr);
}

TEST(Breakone, PiecesAcrossTwoFeedsKeepTheirOwnEnds)
{
    Piece p;
    p.feed();
    MAINLL *m1_p = p.measure();
    p.time(3, 4);
    p.feed();
    MAINLL *m2_p = p.measure();
    p.feed();
    MAINLL *m3_p = p.measure();
    STUFF *s_p = item(m1_p, 2.0, 2, 3.5);
    s_p->end.steps = 1.5f;
    breakone(m1_p, s_p, 4, nullptr, 1);
    // The first piece ends at its measure's end (4/4: count 5).
    EXPECT_EQ(s_p->end.bars, 0);
    EXPECT_EQ(s_p->end.count, 5.0f);
    EXPECT_EQ(s_p->end.steps, 0.0f);
    EXPECT_EQ(s_p->carryout, 1);
    // The middle piece ends at the end of its 3/4 measure.
    STUFF *mid_p = m2_p->u.staff_p->stuff_p;
    ASSERT_NE(mid_p, nullptr);
    EXPECT_EQ(mid_p->carryin, 1);
    EXPECT_EQ(mid_p->carryout, 1);
    EXPECT_EQ(mid_p->start.count, 0.0f);
    EXPECT_EQ(mid_p->end.bars, 0);
    EXPECT_EQ(mid_p->end.count, 4.0f);
    // The last keeps the item's own end, steps included.
    STUFF *last_p = m3_p->u.staff_p->stuff_p;
    ASSERT_NE(last_p, nullptr);
    EXPECT_EQ(last_p->carryin, 1);
    EXPECT_EQ(last_p->carryout, 0);
    EXPECT_EQ(last_p->end.bars, 0);
    EXPECT_EQ(last_p->end.count, 3.5f);
    EXPECT_EQ(last_p->end.steps, 1.5f);
}

TEST(Breakone, PhraseCutOntoTheGroupsEitherSideOfTheFeed)
{
    Piece p;
    p.feed();
    MAINLL *m1_p = p.measure();
    p.feed();
    MAINLL *m2_p = p.measure();
    STUFF *s_p = item(m1_p, 2.0, 1, 3.0, ST_PHRASE);
    s_p->vno = 1;
    GRPSYL *end_p = m2_p->u.staff_p->groups_p[0]->next->next;
    s_p->endgrp_p = end_p;
    breakone(m1_p, s_p, 4, nullptr, 1);
    EXPECT_EQ(s_p->carryout, 1);
    EXPECT_EQ(s_p->endgrp_p, m1_p->u.staff_p->groups_p[0]->next->next->next);
    STUFF *piece_p = m2_p->u.staff_p->stuff_p;
    ASSERT_NE(piece_p, nullptr);
    EXPECT_EQ(piece_p->stuff_type, ST_PHRASE);
    EXPECT_EQ(piece_p->vno, 1);
    EXPECT_EQ(piece_p->beggrp_p, m2_p->u.staff_p->groups_p[0]);
    EXPECT_EQ(piece_p->endgrp_p, end_p);
}

TEST(Breakone, OwnMultirestCountsOnEveryStaff)
{
    // A 3-measure rest on both staffs, then a new score.  An item of
    // staff 2 with til 3m+2 ends in the first measure of the new score,
    // though staff 1 of its own measure comes before it in the list.
    Piece p;
    p.feed();
    MAINLL *m1_p = p.measure(3, 2);
    p.feed();
    MAINLL *m4_p = p.measure(0, 2);
    STUFF *s_p = item(m1_p->next, 1.0, 3, 2.0);
    breakone(m1_p->next, s_p, 4, nullptr, 1);
    EXPECT_EQ(s_p->carryout, 1);
    STUFF *piece_p = m4_p->next->u.staff_p->stuff_p;
    ASSERT_NE(piece_p, nullptr);
    EXPECT_EQ(piece_p->end.bars, 0);
    EXPECT_EQ(piece_p->end.count, 2.0f);
}
