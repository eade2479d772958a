// Staff and voice range lists, the STAFF records of a new measure and
// tablature staffs.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/range.h"
#include "core/ssv.h"

namespace {

// Exercises range handling that lives in global lists: begin_range opens a range with its place,
// save_staff_range and save_vno_range fill Staffrange_p and Vnorange_p, and add_to_sv_list gathers
// the current pair into Svrangelist_p. Because the state is global, SetUp clears the list heads
// and the staff visibility and gives the score three staffs before each test. The main list tests
// build a chain of MAINLL entries by hand and check where create_staffs puts its STAFF entries.
class RangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The heads are only dropped, not freed, so a test starts empty whatever the one before it
        // left linked.
        Mainllhc_p = Mainlltc_p = nullptr;
        List_of_staffs_p = nullptr;
        Svrangelist_p = nullptr;
        // Undoes a selection such as "1-2" made by an earlier test, which would otherwise change
        // what all() picks.
        vis_staffs(nullptr);
        initstructs();
        set_staffs(3);
    }
    static void set_staffs(int n)
    {
        SSV s;
        s.context = C_SCORE;
        s.staffs = static_cast<short>(n);
        s.used[STAFFS] = 1;
        asgnssv(&s);
    }
    static int count(const RANGELIST *r_p)
    {
        int n = 0;
        for (; r_p != nullptr; r_p = r_p->next) {
            n++;
        }
        return n;
    }
};

TEST_F(RangeTest, CommaAndDashRangesNewestFirst)
{
    begin_range(PL_UNKNOWN);
    save_staff_range(1, 1);
    chk_range_type(0);
    save_staff_range(3, 4);
    // The range 3-4 is accepted although the score has three staffs, so the end of a range is not
    // held to the score's own count here.
    ASSERT_EQ(count(Staffrange_p), 2);
    EXPECT_EQ(Staffrange_p->begin, 3);
    EXPECT_EQ(Staffrange_p->end, 4);
    EXPECT_EQ(Staffrange_p->next->begin, 1);
    EXPECT_EQ(Staffrange_p->next->end, 1);
    int place = -1;
    // The lead staff is 1 although the head of the list begins at 3, so it cannot be read off the
    // newest entry.
    EXPECT_EQ(leadstaff(&place), 1);
    EXPECT_EQ(place, PL_UNKNOWN);
    free_staffrange();
    EXPECT_EQ(Staffrange_p, nullptr);
}

TEST_F(RangeTest, BetweenWithAmpersand)
{
    begin_range(PL_BETWEEN);
    save_staff_range(1, 2);
    ASSERT_EQ(count(Staffrange_p), 1);
    // A between range is stored under its upper staff alone: 1 and 2 become begin 1, end 1.
    EXPECT_EQ(Staffrange_p->begin, 1);
    EXPECT_EQ(Staffrange_p->end, 1);
    EXPECT_EQ(Staffrange_p->place, PL_BETWEEN);
}

TEST_F(RangeTest, RefusedRangesAddNothing)
{
    struct {
        int place;
        int first;
        int last;
    } cases[] = {
        {PL_BETWEEN, 3, 4},   // bottom staff
        {PL_BETWEEN, 1, 3},   // not neighbours
        {PL_UNKNOWN, 4, 2},   // backwards
        {PL_UNKNOWN, 0, 1},   // staff number out of range
        {PL_UNKNOWN, 1, 41},
    };
    for (const auto &c : cases) {
        begin_range(c.place);
        // Each case must leave the list empty, which is why the loop needs no freeing between
        // rounds.
        save_staff_range(c.first, c.last);
        EXPECT_EQ(Staffrange_p, nullptr) << c.first << "-" << c.last;
    }
}

TEST_F(RangeTest, AllTakesTheFirstOrLastVisibleStaff)
{
    vis_staffs("3");
    begin_range(PL_ABOVE);
    all();
    ASSERT_NE(Staffrange_p, nullptr);
    EXPECT_EQ(Staffrange_p->begin, 3);
    EXPECT_EQ(Staffrange_p->all, 1);

    free_staffrange();
    vis_staffs("1-2");
    begin_range(PL_BELOW);
    // With 1-2 visible, below gives staff 2 and not staff 3, the bottom of the score.
    all();
    ASSERT_NE(Staffrange_p, nullptr);
    EXPECT_EQ(Staffrange_p->begin, 2);

    free_staffrange();
    begin_range(PL_BETWEEN);
    // Between needs a pair of staffs, so all() adds no entry for it.
    all();
    EXPECT_EQ(Staffrange_p, nullptr);
}

TEST_F(RangeTest, StaffVoiceListAndFreeingLeavesNothingDangling)
{
    begin_sv_list();
    begin_range(PL_UNKNOWN);
    save_staff_range(1, 2);
    save_vno_range(1, 2);
    SVRANGELIST *first_p = add_to_sv_list();
    begin_range(PL_UNKNOWN);
    save_staff_range(3, 3);
    save_vno_range(3, 3);
    add_to_sv_list();
    // Entries are appended, so the head stays the first one added; the staff ranges themselves are
    // linked newest first.
    ASSERT_EQ(Svrangelist_p, first_p);
    ASSERT_NE(first_p->next, nullptr);
    EXPECT_EQ(first_p->sranges->begin, 1);
    EXPECT_EQ(first_p->vranges->end, 2);
    EXPECT_EQ(first_p->next->sranges->begin, 3);

    // All three heads must be null afterwards, or a later walk would follow a freed node.
    free_rlists();
    EXPECT_EQ(Svrangelist_p, nullptr);
    EXPECT_EQ(Staffrange_p, nullptr);
    EXPECT_EQ(Vnorange_p, nullptr);

    // Without a staff/voice list only the current lists go.
    begin_range(PL_UNKNOWN);
    save_staff_range(2, 2);
    save_vno_range(1, 1);
    free_rlists();
    EXPECT_EQ(Staffrange_p, nullptr);
    EXPECT_EQ(Vnorange_p, nullptr);
}

TEST_F(RangeTest, LeadstaffOfEmptyListIsInternalError)
{
    begin_range(PL_UNKNOWN);
    int place = 0;
    // The death test runs the call in a child process, so the test program itself carries on.
    EXPECT_DEATH(leadstaff(&place), "leadstaff called when no staffs on list");
}

TEST_F(RangeTest, CreateStaffsGoesAheadOfPrintsAndLines)
{
    MAINLL *bar_p = newMAINLLstruct(S_BAR, 1);
    insertMAINLL(bar_p, nullptr);
    MAINLL *print1_p = newMAINLLstruct(S_PRHEAD, 2);
    insertMAINLL(print1_p, Mainlltc_p);
    MAINLL *ssv_p = newMAINLLstruct(S_SSV, 3);
    insertMAINLL(ssv_p, Mainlltc_p);
    MAINLL *line_p = newMAINLLstruct(S_LINE, 4);
    insertMAINLL(line_p, Mainlltc_p);

    // The chain is now bar, print, ssv, line. The print has to move behind the new staffs, while
    // the ssv keeps its place ahead of them.
    create_staffs();
    ASSERT_NE(List_of_staffs_p, nullptr);
    // bar, ssv, staff 1..3, the print moved from before them, the line
    const MAINLL *m_p = Mainllhc_p;
    EXPECT_EQ(m_p, bar_p);
    m_p = m_p->next;
    EXPECT_EQ(m_p, ssv_p);
    for (int s = 1; s <= 3; s++) {
        m_p = m_p->next;
        ASSERT_EQ(m_p->str, S_STAFF);
        EXPECT_EQ(m_p->u.staff_p->staffno, s);
        // Staffmap_p is indexed by staff number, from 1, and points at the same entries that are
        // in the chain.
        EXPECT_EQ(Staffmap_p[s], m_p);
    }
    EXPECT_EQ(List_of_staffs_p, Staffmap_p[1]);
    m_p = m_p->next;
    EXPECT_EQ(m_p, print1_p);
    m_p = m_p->next;
    EXPECT_EQ(m_p, line_p);
    EXPECT_EQ(m_p, Mainlltc_p);

    // A second music line of the measure makes no more.
    create_staffs();
    EXPECT_EQ(Mainlltc_p, line_p);
}

TEST_F(RangeTest, TabStaffOutsideRangeIsNot)
{
    EXPECT_EQ(is_tab_staff(0), 0);
    EXPECT_EQ(is_tab_staff(41), 0);
    EXPECT_EQ(is_tab_staff(-5), 0);
    // Staff 2 is in the score, but nothing here made it a tablature staff, so it also gives 0.
    EXPECT_EQ(is_tab_staff(2), 0);
}

}  // namespace
