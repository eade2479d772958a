// Mid-measure parameter changes: records per staff and voice, values,
// ties to groups, time offsets, sorting and discarding.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "input/gram_state.h"
#include "input/noteopts.h"
#include "input/timedssv.h"
#include "music/grpsyl.h"

namespace {

RATIONAL R(int n, int d)
{
    return RATIONAL{n, d};
}

// Builds group lists by hand and puts timed changes among them as the parser would: create a
// record, set its value, tie it to the next group, then close the line to get its offset. last_p
// marks the end of the current group list.
struct TimedssvTest : ::testing::Test {
    GRPSYL *last_p = nullptr;
    void SetUp() override
    {
        Timedssv_p = nullptr;
        // The tail pointer holds the address of the link that the next record will fill. For an
        // empty list that is the head itself, so both have to be reset together.
        Timed_tail_p_p = &Timedssv_p;
        Curr_gs_list_p = nullptr;
        last_p = nullptr;
        Svrangelist_p = nullptr;
    }
    void TearDown() override
    {
        tssv_discard(Timedssv_p);
    }
    GRPSYL *add(RATIONAL t)
    {
        // New groups are linked in both directions, since the time before a group is found from
        // those that precede it.
        GRPSYL *gs_p = newGRPSYL(GROUP);
        gs_p->fulltime = t;
        gs_p->prev = last_p;
        if (last_p != nullptr) {
            last_p->next = gs_p;
        }
        last_p = gs_p;
        return gs_p;
    }
};

}  // namespace

TEST_F(TimedssvTest, OffsetIsTimeOfGroupsBefore)
{
    add(R(1, 4));
    add(R(1, 8));
    TIMEDSSV *t_p = tssv_create(C_SCORE);
    tssv_update(t_p, DEFOCT, 3);
    GRPSYL *e_p = add(R(1, 8));
    // Ties the changes still waiting on this line to the group that follows them. Without this
    // call a change counts from the start of the measure.
    tssv_setgrpsyl(e_p);
    add(R(1, 2));
    tssv_line();
    EXPECT_EQ(t_p->grpsyl_p, e_p);
    // The groups before the change last 1/4 + 1/8 = 3/8. The later half note does not count.
    EXPECT_TRUE(EQ(t_p->time_off, R(3, 8)));
    EXPECT_EQ(t_p->ssv.defoct, 3);
    EXPECT_EQ(t_p->ssv.used[DEFOCT], 1);
    free_grpsyls(e_p->prev->prev);
}

TEST_F(TimedssvTest, AltPairAndGraceCountAsTheyPlay)
{
    GRPSYL *a_p = add(R(1, 4));
    a_p->slash_alt = -1;
    add(R(1, 4));
    GRPSYL *g_p = add(R(1, 8));
    g_p->grpvalue = ZERO;
    GRPSYL *c_p = add(R(1, 4));
    TIMEDSSV *t_p = tssv_create(C_SCORE);
    tssv_update(t_p, RELEASE, 100);
    tssv_setgrpsyl(c_p);
    tssv_line();
    // The two quarters of the alternating pair share their time and add 1/4 together, not 1/2. The
    // grace group has a value of zero and adds nothing despite its fulltime of 1/8.
    EXPECT_TRUE(EQ(t_p->time_off, R(1, 4)));
    free_grpsyls(a_p);
}

TEST_F(TimedssvTest, SortedByOffsetAcrossLines)
{
    GRPSYL *a_p = add(R(1, 2));
    GRPSYL *b_p = add(R(1, 2));
    TIMEDSSV *late_p = tssv_create(C_SCORE);
    tssv_update(late_p, DEFOCT, 5);
    tssv_setgrpsyl(b_p);
    tssv_line();
    // The next line starts a group list of its own; the first is still reached through a_p and
    // freed at the end.
    last_p = nullptr;
    TIMEDSSV *early_p = tssv_create(C_SCORE);
    tssv_update(early_p, DEFOCT, 2);
    tssv_line();  // no group: start of the measure
    TIMEDSSV *sorted_p = tssv_sort();
    EXPECT_EQ(sorted_p, early_p);
    EXPECT_EQ(sorted_p->next, late_p);
    // Sorting hands the records to the caller and empties the global list. Head and tail are then
    // put back by hand so that TearDown can discard the records and new ones could still be
    // appended.
    EXPECT_EQ(Timedssv_p, nullptr);
    Timedssv_p = sorted_p;  // for TearDown
    Timed_tail_p_p = &late_p->next;
    free_grpsyls(a_p);
}

TEST_F(TimedssvTest, SortKeepsOrderOfChangesAtOneMoment)
{
    GRPSYL *a_p = add(R(1, 2));
    GRPSYL *b_p = add(R(1, 2));
    TIMEDSSV *late_p = tssv_create(C_SCORE);
    tssv_update(late_p, DEFOCT, 5);
    tssv_setgrpsyl(b_p);
    tssv_line();
    last_p = nullptr;
    TIMEDSSV *first_p = tssv_create(C_SCORE);
    tssv_update(first_p, DEFOCT, 2);
    TIMEDSSV *second_p = tssv_create(C_SCORE);
    tssv_update(second_p, RELEASE, 50);
    tssv_line();
    TIMEDSSV *sorted_p = tssv_sort();
    // Both early changes have offset 0 and must keep the order in which they were made, so that a
    // later change to the same parameter would win. Only the record at 1/2 moves behind them.
    ASSERT_EQ(sorted_p, first_p);
    ASSERT_EQ(sorted_p->next, second_p);
    ASSERT_EQ(sorted_p->next->next, late_p);
    EXPECT_EQ(late_p->next, nullptr);
    Timedssv_p = sorted_p;  // for TearDown
    Timed_tail_p_p = &late_p->next;
    free_grpsyls(a_p);
}

TEST_F(TimedssvTest, VoiceRecordsPerNamedVoice)
{
    RANGELIST staffs;
    staffs.begin = 1;
    staffs.end = 2;
    RANGELIST voices;
    voices.begin = 1;
    voices.end = 3;
    SVRANGELIST sv;
    sv.sranges = &staffs;
    sv.vranges = &voices;
    Svrangelist_p = &sv;
    TIMEDSSV *first_p = tssv_create(C_VOICE);
    int count = 0;
    for (TIMEDSSV *t_p = first_p; t_p != nullptr; t_p = t_p->next) {
        count++;
        EXPECT_EQ(t_p->ssv.context, C_VOICE);
    }
    // One record is made for each pair of staff and voice: 2 staffs x 3 voices = 6.
    EXPECT_EQ(count, 6);
    EXPECT_EQ(first_p->ssv.staffno, 1);
    EXPECT_EQ(first_p->ssv.voiceno, 1);
    tssv_update(first_p, ALIGNRESTS, 1);
    // Updating through the first record also reaches those linked after it, so one call serves
    // every named voice.
    EXPECT_EQ(first_p->next->next->ssv.alignrests, 1);
    // The ranges are local variables, so the global pointer must not outlive this test.
    Svrangelist_p = nullptr;
}

TEST_F(TimedssvTest, DiscardRemovesTheRefusedChange)
{
    TIMEDSSV *kept_p = tssv_create(C_SCORE);
    TIMEDSSV *refused_p = tssv_create(C_SCORE);
    tssv_discard(refused_p);
    EXPECT_EQ(Timedssv_p, kept_p);
    EXPECT_EQ(kept_p->next, nullptr);
    TIMEDSSV *next_p = tssv_create(C_SCORE);
    // Discarding also moves the tail pointer back. Had it stayed in the removed record, the next
    // one would be linked there and lost from the list.
    EXPECT_EQ(kept_p->next, next_p);
}

TEST_F(TimedssvTest, RefusedOnChordAtATimeLineLeavesNothingBehind)
{
    Chord_at_a_time = 1;
    testing::internal::CaptureStderr();
    ml_tssv_begin(C_SCORE);
    // The begin call makes no record in this mode, so the number and end calls have to cope with
    // having none.
    ml_tssv_number(DEFOCT, 3);
    ml_tssv_end();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Timedssv_p, nullptr);
    EXPECT_EQ(Curr_tssv_p, nullptr);
    // A normal group is entered next to show that nothing left from the refused change gets
    // attached to it.
    ml_begin_group();
    ml_no_brackets();
    ml_set_time(ml_time_item(ml_basictime(4), 0, 0));
    ml_note('c', 0, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
    ml_notelist_done(1);
    ml_end_group();
    EXPECT_EQ(Timedssv_p, nullptr);
    // The mode is global, so it is switched off again before the line is closed.
    Chord_at_a_time = 0;
    ml_line_end();
    free_grpsyls(Curr_gs_list_p);
    Curr_gs_list_p = nullptr;
}
