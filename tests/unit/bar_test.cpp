// Bars and measure completion on hand-built measures: padding of a short
// voice, the long-measure error, measure spaces, chord-note sorting,
// multirests, emptymeas texts, refused bars and the final bar.
#include <gtest/gtest.h>

#include <cstring>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "music/bar.h"
#include "music/grpsyl.h"
#include "music/map.h"

namespace {

// The letters form one chord, not a run of notes. No parser fills in the lengths here, so
// basictime 4 and fulltime 1/4 must be kept in agreement by hand.
GRPSYL *quarter(const char *letters, int octave = 4)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->fulltime = RATIONAL{1, 4};
    gs_p->basictime = 4;
    for (const char *l = letters; *l != 0; l++) {
        add_note(gs_p, *l, nullptr, octave, 0, 0, nullptr);
    }
    return gs_p;
}

// Chains groups into one voice list.
GRPSYL *chain(std::initializer_list<GRPSYL *> groups)
{
    // Both directions are linked. Each argument must be a single group, since the next link of a
    // longer list would be overwritten at its head. No groups give a null list.
    GRPSYL *first_p = nullptr, *last_p = nullptr;
    for (GRPSYL *g_p : groups) {
        if (last_p == nullptr) {
            first_p = g_p;
        } else {
            last_p->next = g_p;
            g_p->prev = last_p;
        }
        last_p = g_p;
    }
    return first_p;
}

int count(const GRPSYL *gs_p)
{
    int n = 0;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        n++;
    }
    return n;
}

struct BarTest : ::testing::Test {
    void SetUp() override
    {
        initstructs();
        // The staff map points to records of the main list, so its entries have to be dropped
        // together with the list of the previous test.
        Mainllhc_p = Mainlltc_p = nullptr;
        List_of_staffs_p = nullptr;
        for (auto &p : Staffmap_p) {
            p = nullptr;
        }
        Meas_num = 1;
        Got_multirest = 0;
        Got_group = 0;
        Errorcount = 0;
    }
    // s counts from 1. The map entry is filled by create_staffs or add_multirest, so one of them
    // must have run first.
    STAFF *staff(int s)
    {
        return Staffmap_p[s]->u.staff_p;
    }
    // Starts a measure and gives staff 1 voice 1 its list.
    STAFF *measure(GRPSYL *list_p)
    {
        // The staffs must exist before a list can be hung on one. Voice 1 is at index 0, and
        // Got_group is set by hand because no parser reports the music.
        create_staffs();
        STAFF *staff_p = staff(1);
        staff_p->groups_p[0] = list_p;
        Got_group = 1;
        return staff_p;
    }
};

} // namespace

TEST_F(BarTest, ShortMeasureIsPaddedWithSpace)
{
    STAFF *staff_p = measure(quarter("c"));
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    EXPECT_EQ(Errorcount, 0);
    GRPSYL *gs_p = staff_p->groups_p[0];
    ASSERT_EQ(count(gs_p), 2);
    GRPSYL *pad_p = gs_p->next;
    EXPECT_EQ(pad_p->grpcont, SPACE);
    // The measure lasts 1 and the voice 1/4, so 3/4 is missing. One dotted half covers that, 1/2 +
    // 1/4, hence basictime 2 with one dot.
    EXPECT_TRUE(EQ(pad_p->fulltime, (RATIONAL{3, 4})));
    EXPECT_EQ(pad_p->basictime, 2);
    EXPECT_EQ(pad_p->dots, 1);
    EXPECT_EQ(Mainlltc_p->str, S_BAR);
    EXPECT_EQ(Meas_num, 2);
    EXPECT_EQ(List_of_staffs_p, nullptr);
}

TEST_F(BarTest, LongMeasureIsAnError)
{
    measure(chain({quarter("c"), quarter("d"), quarter("e"), quarter("f"), quarter("g")}));
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    EXPECT_EQ(Errorcount, 1);
}

TEST_F(BarTest, EmptyMeasureGetsMeasureSpaces)
{
    Score.staffs = 2;
    // No staffs were created beforehand: the bar has to make them itself, one for each of the two
    // in Score.
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    ASSERT_NE(Mainllhc_p, nullptr);
    int staffs = 0;
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_STAFF) {
            staffs++;
            GRPSYL *gs_p = m_p->u.staff_p->groups_p[0];
            ASSERT_NE(gs_p, nullptr);
            EXPECT_EQ(gs_p->grpcont, SPACE);
            EXPECT_EQ(gs_p->is_meas, 1);
            // -1 together with is_meas marks a space lasting the whole measure, whatever the time
            // signature; its length is in fulltime.
            EXPECT_EQ(gs_p->basictime, -1);
            EXPECT_TRUE(EQ(gs_p->fulltime, One));
        }
    }
    EXPECT_EQ(staffs, 2);
    EXPECT_EQ(Errorcount, 0);
}

TEST_F(BarTest, ChordNotesResolvedAndSortedTopDown)
{
    // e, c an octave up (one plus), g below (one minus), against defoct 4.
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->fulltime = One;
    gs_p->basictime = 1;
    add_note(gs_p, 'e', nullptr, USE_DFLT_OCTAVE, 0, 0, nullptr);
    add_note(gs_p, 'c', nullptr, USE_DFLT_OCTAVE + 1, 0, 0, nullptr);
    add_note(gs_p, 'g', nullptr, -1, 0, 0, nullptr);
    measure(gs_p);
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    EXPECT_EQ(Errorcount, 0);
    // With default octave 4 the input e, c, g becomes e4, c5, g3, and the bar reorders it in
    // place, highest first: c5, e4, g3.
    ASSERT_EQ(gs_p->nnotes, 3);
    EXPECT_EQ(gs_p->notelist[0].letter, 'c');
    EXPECT_EQ(gs_p->notelist[0].octave, 5);
    EXPECT_EQ(gs_p->notelist[1].letter, 'e');
    EXPECT_EQ(gs_p->notelist[1].octave, 4);
    EXPECT_EQ(gs_p->notelist[2].letter, 'g');
    EXPECT_EQ(gs_p->notelist[2].octave, 3);
}

TEST_F(BarTest, DuplicatePitchInVoiceInputIsAnError)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->fulltime = One;
    gs_p->basictime = 1;
    add_note(gs_p, 'c', nullptr, 4, 0, 0, nullptr);
    add_note(gs_p, 'c', nullptr, 4, 0, 0, nullptr);
    measure(gs_p);
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    EXPECT_EQ(Errorcount, 1);
    // The repeated note is reported but stays in the chord.
    EXPECT_EQ(gs_p->nnotes, 2);
}

TEST_F(BarTest, MultirestCountsItsMeasures)
{
    add_multirest(5);
    EXPECT_EQ(Got_multirest, 1);
    GRPSYL *gs_p = staff(1)->groups_p[0];
    ASSERT_NE(gs_p, nullptr);
    EXPECT_EQ(gs_p->grpcont, REST);
    // A multirest holds its number of measures as a negative basictime. The bar that closes it
    // advances the count by all five, from 1 to 6.
    EXPECT_EQ(gs_p->basictime, -5);
    EXPECT_EQ(gs_p->is_meas, 0);
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    EXPECT_EQ(Meas_num, 6);
    EXPECT_EQ(Errorcount, 0);
}

TEST_F(BarTest, HugeMultirestIsRefusedWithoutWork)
{
    add_multirest(2000000000);
    EXPECT_EQ(Got_multirest, 0);
    // The refusal comes before any staffs are made, so no measure is left open.
    EXPECT_EQ(List_of_staffs_p, nullptr);
    EXPECT_EQ(Meas_num, 1);
}

TEST_F(BarTest, MultirestAfterMusicIsReportedOnce)
{
    measure(quarter("c"));
    add_multirest(3);
    add_multirest(3);
    EXPECT_EQ(Errorcount, 1);
    // The first call reports the error and leaves 2 here; the second finds that mark and stays
    // silent.
    EXPECT_EQ(Got_multirest, 2);
}

TEST_F(BarTest, EmptymeasTextIsPushedOncePerVoice)
{
    char text[] = "4c;";
    Score.emptymeas = text;
    EXPECT_EQ(proc_emptymeas(1), 1);
    EXPECT_STREQ(Curr_emptymeas, text);
    // The text yielded no list (as after a syntax error inside it): the
    // same voice is not offered again.
    EXPECT_EQ(proc_emptymeas(1), 0);
    // Returning 0 also clears the current text, so nothing stays queued for parsing.
    EXPECT_EQ(Curr_emptymeas, nullptr);
    EXPECT_EQ(proc_emptymeas(41), 0);
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_STAFF) {
            EXPECT_TRUE(is_ms(m_p->u.staff_p->groups_p[0]));
        }
    }
    // Score points into the local array, so the pointer must go before the array does.
    Score.emptymeas = nullptr;
}

TEST_F(BarTest, BarOptionsLeaveOtherRecordsAlone)
{
    MAINLL *ssv_mll_p = newMAINLLstruct(S_SSV, 1);
    SSV before = *ssv_mll_p->u.ssv_p;
    // The bar functions must look at the record type before writing, since this record holds an
    // SSV and no bar. A null record has to be accepted as well.
    bar_pad(ssv_mll_p, 3.0);
    bar_hidechanges(ssv_mll_p);
    bar_endending(ssv_mll_p);
    { char label[] = "\x01\x0c" "1."; bar_ending(ssv_mll_p, label); }
    bar_pad(nullptr, 3.0);
    end_bar_line(nullptr);
    EXPECT_EQ(std::memcmp(&before.used, &ssv_mll_p->u.ssv_p->used, sizeof before.used), 0);
    EXPECT_EQ(Endingloc, NOITEM);
}

TEST_F(BarTest, MissingFinalBarIsSupplied)
{
    measure(chain({quarter("c"), quarter("d"), quarter("e"), quarter("f")}));
    check4barline_at_end();
    ASSERT_EQ(Mainlltc_p->str, S_BAR);
    // The four quarters fill the measure but no bar closes it, so an end bar is added without an
    // error.
    EXPECT_EQ(Mainlltc_p->u.bar_p->bartype, ENDBAR);
    EXPECT_EQ(Mainlltc_p->u.bar_p->endingloc, NOITEM);
    EXPECT_EQ(Errorcount, 0);
}

TEST_F(BarTest, NoMusicIsAnError)
{
    check4barline_at_end();
    EXPECT_EQ(Errorcount, 1);
}

TEST_F(BarTest, EndingCannotBeginOnFinalBar)
{
    measure(chain({quarter("c"), quarter("d"), quarter("e"), quarter("f")}));
    add_bar(SINGLEBAR, LINE_NORMAL, STARTITEM, Mainlltc_p);
    check4barline_at_end();
    // An ending that starts on the last bar has no measure to cover.
    EXPECT_EQ(Errorcount, 1);
}

TEST_F(BarTest, OpenEndingIsClosedAtFinalBar)
{
    measure(chain({quarter("c"), quarter("d"), quarter("e"), quarter("f")}));
    add_bar(SINGLEBAR, LINE_NORMAL, INITEM, Mainlltc_p);
    check4barline_at_end();
    // The ending was still running at this bar, so the bar is changed to close it.
    EXPECT_EQ(Mainlltc_p->u.bar_p->endingloc, ENDITEM);
    EXPECT_EQ(Errorcount, 0);
}
