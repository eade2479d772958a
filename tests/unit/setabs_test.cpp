// The width rule that line breaking and justification share, chord
// placement with leftspace, and what a bar gives up at a score's end.
#include <gtest/gtest.h>

#include <cstring>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "hlayout/setabs.h"

namespace {

// Checks the width arithmetic of horizontal layout on records built on the stack, with just the
// fields and links that each function needs. The cases cover the space a bar gives back at a
// score's end, the width and gap of a clef/key/time record, the width of a chord, its shift under
// leftspace, and the placing of a measure rest. Expected values are written as sums of fractions
// so that each part can be seen. Tests that depend on the parameter store call initstructs()
// before they set their own values.
constexpr double EPS = 1e-6;

// The store at its defaults, with every staff selected for printing;
// the selection is put back afterwards for the other tests.
class ScoreEndGiveback : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::memcpy(saved_staff, Staff_vis, sizeof saved_staff);
        std::memcpy(saved_voice, Voice_vis, sizeof saved_voice);
        initstructs();
        // Staffs and voices are numbered from 1 in both tables, so slot 0 is left alone.
        for (int s = 1; s <= MAXSTAFFS; s++) {
            Staff_vis[s] = 1;
            for (int v = 1; v <= MAXVOICES; v++) {
                Voice_vis[s][v] = 1;
            }
        }
    }
    void TearDown() override
    {
        std::memcpy(Staff_vis, saved_staff, sizeof saved_staff);
        std::memcpy(Voice_vis, saved_voice, sizeof saved_voice);
    }
    // The sizes must match Staff_vis and Voice_vis, because sizeof these arrays sets the length of
    // the copies in both directions.
    short saved_staff[41] = {};
    short saved_voice[41][4] = {};
};

// A bar entry, optionally followed by a clef/key/time record.
struct Tail {
    // The list entries point to members of the same object, so a Tail must be used where it was
    // built; a copy would still point into the original.
    BAR bar;
    CLEFSIG cs;
    MAINLL bar_mll;
    MAINLL cs_mll;
    Tail(int bartype, int hidechanges)
    {
        bar.bartype = static_cast<short>(bartype);
        bar.hidechanges = static_cast<short>(hidechanges);
        bar_mll.str = S_BAR;
        bar_mll.u.bar_p = &bar;
        cs_mll.str = S_CLEFSIG;
        cs_mll.u.clefsig_p = &cs;
        cs.clefsize = 7;
        bar_mll.next = &cs_mll;
        cs_mll.prev = &bar_mll;
    }
};

TEST_F(ScoreEndGiveback, ByWhatTheRecordAfterTheBarPrints)
{
    // The allowance is 0.04375 and the gap 0.0277778. A record that prints just clefs gives back
    // both, 0.0715278. With hidechanges nothing of the record prints, so its counted 0.3 comes
    // back as well: 0.3715278 in all.
    const double single_eos = 7.0 / 144.0 - 7.0 / 1440.0;
    const double gap = 1.0 / 36.0;
    struct Case {
        const char *what;
        bool record;
        int sharps, naturals, prtimesig, prclef, hidechanges;
        double counted, want;
    } cases[] = {
        {"no record: the bar's allowance", false, 0, 0, 0, 0, 0, 0.0, single_eos},
        {"clefs only: allowance and gap", true, 0, 0, 0, 1, 0, 0.2, single_eos + gap},
        {"a key: only the gap", true, 2, 0, 0, 0, 0, 0.3, gap},
        {"naturals: only the gap", true, 0, 3, 0, 0, 0, 0.3, gap},
        {"a time: only the gap", true, 0, 0, 1, 0, 0, 0.3, gap},
        {"hidechanges: everything", true, 2, 0, 1, 0, 1, 0.3, 0.3 + gap + single_eos},
    };
    for (const Case &c : cases) {
        Tail t(SINGLEBAR, c.hidechanges);
        t.cs.sharps[1] = static_cast<short>(c.sharps);
        t.cs.naturals[1] = static_cast<short>(c.naturals);
        t.cs.prtimesig = static_cast<short>(c.prtimesig);
        t.cs.prclef[1] = static_cast<short>(c.prclef);
        // The record stays linked after the bar in the first case too; the null argument is what
        // says there is none.
        double got = score_end_giveback(&t.bar_mll, c.record ? &t.cs_mll : nullptr, c.counted);
        EXPECT_NEAR(got, c.want, EPS) << c.what;
    }
}

TEST_F(ScoreEndGiveback, AKeyOnAnInvisibleStaffDoesNotKeepTheAllowance)
{
    Score.staffs = 2;
    // Staff[] counts from 0, so this is staff 2, while sharps[2] below is indexed by the staff
    // number itself.
    Staff[1].visible = 0;
    Staff[1].used[VISIBLE] = 1;
    Tail t(SINGLEBAR, 0);
    t.cs.sharps[2] = 2;
    EXPECT_NEAR(score_end_giveback(&t.bar_mll, &t.cs_mll, 0.3),
                7.0 / 144.0 - 7.0 / 1440.0 + 1.0 / 36.0, EPS);
}

TEST(ClefsigWidth, SmallRecordsCountTheirEffectiveWidthAndGap)
{
    CLEFSIG cs;
    cs.clefsize = 7;
    cs.effwidth = 0.25f;
    MAINLL m;
    m.str = S_CLEFSIG;
    m.u.clefsig_p = &cs;
    EXPECT_NEAR(clefsig_width(&m, &cs), 0.25, EPS);
    EXPECT_NEAR(clefsig_gap(&cs), 1.0 / 36.0, EPS);
    BAR pseudo;
    // Once the record has a bar of its own, the gap is 0.125 instead of 1/36.
    cs.bar_p = &pseudo;
    EXPECT_NEAR(clefsig_gap(&cs), 0.125, EPS);
}

TEST(Effwidth, ToTheNextChordOrTheOwnEastEdge)
{
    CHORD a, b;
    a.c[RE] = 0.1f;
    b.c[RW] = -0.05f;
    b.c[RE] = 0.07f;
    a.ch_p = &b;
    // From a's east to b's west: 0.1 + 0.05 = 0.15. No chord follows b, so its own east edge
    // counts.
    EXPECT_NEAR(effwidth(&a), 0.15, EPS);
    EXPECT_NEAR(effwidth(&b), 0.07, EPS);
}

TEST(Setabschord, LeftspaceMovesAWidenedChordRightUpToItsLimit)
{
    initstructs();
    Score.leftspace = 0.5f;
    Score.leftmax = 5.0f;
    struct Case {
        double extra, shift;
    } cases[] = {{0.0, 0.0}, {0.3, 0.15}, {1.0, 5.0 / 24.0}};
    // The shift is leftspace times the extra width: 0.5 * 0.3 = 0.15. For 1.0 it would be 0.5, but
    // leftmax holds it to 5 steps of 1/24, 0.2083333.
    for (const Case &c : cases) {
        CHORD ch;
        ch.c[RW] = -0.1f;
        ch.c[RE] = 0.1f;
        ch.fullwidth = static_cast<float>(0.1 + c.extra);
        setabschord(&ch, 2.0);
        EXPECT_NEAR(ch.c[AX], 2.0 + c.shift, 1e-5) << c.extra;
        EXPECT_NEAR(ch.c[AW], 1.9 + c.shift, 1e-5) << c.extra;
        EXPECT_NEAR(ch.c[AE], 2.1 + c.shift, 1e-5) << c.extra;
    }
}

TEST(Bardiff, RepeatSignsGiveUpTheirExtraAtAScoreEnd)
{
    struct Case {
        int bartype;
        double want;
    } cases[] = {
        {REPEATSTART, 16.0 / 72.0 - 7.0 / 72.0},
        {REPEATBOTH, 19.0 / 72.0 - 16.0 / 72.0},
        {SINGLEBAR, 0.0},
    };
    for (const Case &c : cases) {
        BAR bar;
        bar.bartype = static_cast<short>(c.bartype);
        MAINLL m;
        m.str = S_BAR;
        m.u.bar_p = &bar;
        EXPECT_NEAR(bardiff(&m, nullptr), c.want, EPS) << c.bartype;
        // Inside the score, with music after it, nothing is given up.
        CHHEAD chh;
        MAINLL next;
        next.str = S_CHHEAD;
        next.u.chhead_p = &chh;
        // Only the link changes between the two checks: a null next is what makes the bar the last
        // of its score.
        m.next = &next;
        EXPECT_NEAR(bardiff(&m, nullptr), 0.0, EPS) << c.bartype;
    }
}

TEST(Fixfullmeas, AMeasureRestIsCentredAboutTheMeasure)
{
    GRPSYL rest;
    rest.grpsyl = GROUP;
    rest.grpcont = REST;
    rest.is_meas = YES;
    rest.c[AW] = 1.0f;
    CHORD ch;
    ch.gs_p = &rest;
    fixfullmeas(&ch, 3.0);
    // The east mirrors the west about the given centre: 2 * 3.0 - 1.0 = 5.0. The west must
    // therefore be set before the call.
    EXPECT_NEAR(rest.c[AE], 5.0, EPS);
    fixfullmeas(nullptr, 3.0);   // no chord: nothing to do
}

}  // namespace
