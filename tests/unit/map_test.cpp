// Group linking: voice-at-a-time copies, pseudo-note conversion, chord-at-a-
// time maps, and a line whose only staff is out of range.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/range.h"
#include "core/ssv.h"
#include "music/bar.h"
#include "music/grpsyl.h"
#include "input/gram_state.h"
#include "music/map.h"

namespace {

// Builds an unlinked whole-note chord with one note for each letter, in the order given: "ec" puts
// e in notelist[0] and c in notelist[1]. The letters r and s are pseudo-notes that link_groups
// converts later. A test hands the result over through Curr_gs_list_p.
GRPSYL *group(const char *letters, int octave = 4)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->fulltime = One;
    gs_p->basictime = 1;
    for (const char *l = letters; *l != 0; l++) {
        add_note(gs_p, *l, nullptr, octave, 0, 0, nullptr);
    }
    return gs_p;
}

// "staffs voice:" as the grammar would collect it.
void plain_item(int s1, int s2, int voice)
{
    // Both ranges must be saved before add_to_sv_list, which turns them into one item of the
    // current line.
    save_staff_range(s1, s2);
    save_vno_range(voice, voice);
    add_to_sv_list();
}

// The tests play the part of the grammar: they open a line, collect its items, set Curr_gs_list_p
// and call link_groups. These steps talk to each other through globals, so SetUp has to reset
// every one used here.
struct MapTest : ::testing::Test {
    void SetUp() override
    {
        initstructs();
        // This must follow initstructs, which sets Score back to its defaults. Two staffs are
        // enough to tell a copy from the original.
        Score.staffs = 2;
        Mainllhc_p = Mainlltc_p = nullptr;
        List_of_staffs_p = nullptr;
        // Cleared so that link_groups does not find voices that an earlier test already filled.
        for (auto &p : Staffmap_p) {
            p = nullptr;
        }
        Got_multirest = 0;
        Got_group = 0;
        Errorcount = 0;
        reset_input_style();
        Chord_at_a_time = 0;
        // Maps left by an earlier test go first. Then begin_range and begin_sv_list open a fresh
        // line, ready for plain_item.
        drop_maps();
        begin_range(PL_UNKNOWN);
        begin_sv_list();
    }
};

} // namespace

TEST_F(MapTest, PlainLineCopiesToEachStaff)
{
    plain_item(1, 2, 1);
    Curr_gs_list_p = group("c");
    link_groups();
    GRPSYL *g1 = Staffmap_p[1]->u.staff_p->groups_p[0];
    GRPSYL *g2 = Staffmap_p[2]->u.staff_p->groups_p[0];
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g2, nullptr);
    // One group serves staffs 1 and 2, so each needs its own group and its own note list. With a
    // shared list, a later change to one staff would show up in the other.
    EXPECT_NE(g1, g2);
    EXPECT_NE(g1->notelist, g2->notelist);
    EXPECT_EQ(g2->notelist[0].letter, 'c');
    // link_groups uses up the input list, so each further line must set Curr_gs_list_p again.
    EXPECT_EQ(Curr_gs_list_p, nullptr);
    EXPECT_EQ(Got_group, 1);
}

TEST_F(MapTest, PseudoNotesBecomeRestsAndSpaces)
{
    plain_item(1, 1, 1);
    GRPSYL *rest_p = group("r", USE_DFLT_OCTAVE);
    GRPSYL *space_p = group("s", 1);
    // Both directions are set by hand because group() returns single, unlinked nodes.
    rest_p->next = space_p;
    space_p->prev = rest_p;
    Curr_gs_list_p = rest_p;
    link_groups();
    // The input groups are converted in place, so the test can read the result through its own
    // pointers. The pseudo-note is removed, which leaves no notes.
    EXPECT_EQ(rest_p->grpcont, REST);
    EXPECT_EQ(rest_p->nnotes, 0);
    EXPECT_EQ(space_p->grpcont, SPACE);
    EXPECT_EQ(space_p->uncompressible, 1);
    EXPECT_EQ(Errorcount, 0);
}

TEST_F(MapTest, MixedRestIsAnError)
{
    plain_item(1, 1, 1);
    // A rest has to be the only member of its chord, so r together with c counts as one error.
    Curr_gs_list_p = group("rc");
    link_groups();
    EXPECT_EQ(Errorcount, 1);
}

TEST_F(MapTest, VoiceDefinedTwiceIsAnError)
{
    plain_item(1, 1, 1);
    Curr_gs_list_p = group("c");
    link_groups();
    // Staffmap_p is not reset here, so the second line meets voice 1 already filled. It is refused
    // with one error, and the c of the first line stays.
    begin_range(PL_UNKNOWN);
    plain_item(1, 1, 1);
    Curr_gs_list_p = group("d");
    link_groups();
    EXPECT_EQ(Errorcount, 1);
    EXPECT_EQ(Staffmap_p[1]->u.staff_p->groups_p[0]->notelist[0].letter, 'c');
}

TEST_F(MapTest, OutOfRangeOnlyStaffLinksNothing)
{
    // "45: c;": the staff range is refused, so the line names no staff.
    save_staff_range(45, 45);
    save_vno_range(1, 1);
    add_to_sv_list();
    // The lookups run before linking and must cope with a line that names no staff: the time unit
    // still comes from some SSV, and the range does not count as tablature.
    EXPECT_NE(get_dflt_timeunit_ssv(), nullptr);
    EXPECT_EQ(is_tab_range(), 0);
    Curr_gs_list_p = group("c");
    link_groups();
    // The staff itself exists, but its voice stays empty. The input list is used up all the same.
    EXPECT_EQ(Staffmap_p[1]->u.staff_p->groups_p[0], nullptr);
    EXPECT_EQ(Curr_gs_list_p, nullptr);
}

TEST_F(MapTest, ChordAtATimeDistributesNotes)
{
    // [1;2] : chords of two notes, upper note to staff 1, lower to staff 2.
    begin_map();
    // Each plain_item gathers one destination and map_item closes it as the next position of the
    // map. The first note of a chord goes to the first position, so e lands on staff 1 and c on
    // staff 2.
    plain_item(1, 1, 1);
    map_item();
    plain_item(2, 2, 1);
    map_item();
    end_map();
    Chord_at_a_time = 1;
    Curr_gs_list_p = group("ec");
    link_groups();
    GRPSYL *g1 = Staffmap_p[1]->u.staff_p->groups_p[0];
    GRPSYL *g2 = Staffmap_p[2]->u.staff_p->groups_p[0];
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g2, nullptr);
    ASSERT_EQ(g1->nnotes, 1);
    ASSERT_EQ(g2->nnotes, 1);
    EXPECT_EQ(g1->notelist[0].letter, 'e');
    EXPECT_EQ(g2->notelist[0].letter, 'c');
    EXPECT_EQ(input_style(1, 1), IS_CHORD_INPUT);
    // A map lasts for one line, so linking must leave none behind.
    EXPECT_EQ(Map_p, nullptr);
    EXPECT_EQ(Errorcount, 0);
}

TEST_F(MapTest, ChordWithoutItsMapGetsFillers)
{
    begin_map();
    plain_item(1, 1, 1);
    map_item();
    plain_item(2, 2, 1);
    map_item();
    end_map();
    Chord_at_a_time = 1;
    GRPSYL *two_p = group("ec");
    // The only map has two positions, so it fits "ec" but not this chord of four notes.
    GRPSYL *four_p = group("cegb");
    two_p->next = four_p;
    four_p->prev = two_p;
    Curr_gs_list_p = two_p;
    link_groups();
    EXPECT_EQ(Errorcount, 1);
    GRPSYL *g1 = Staffmap_p[1]->u.staff_p->groups_p[0];
    ASSERT_NE(g1, nullptr);
    ASSERT_NE(g1->next, nullptr);
    // The chord without a map is reported once, and a space takes its place in the voice, so the
    // group before it still has a successor.
    EXPECT_EQ(g1->next->grpcont, SPACE);
}

TEST_F(MapTest, SamePitchFromTwoItemsIsMergedAtTheBar)
{
    Score.staffs = 1;
    begin_map();
    // Both positions name staff 1, voice 1, so the two c notes meet in one group.
    plain_item(1, 1, 1);
    map_item();
    plain_item(1, 1, 1);
    map_item();
    end_map();
    Chord_at_a_time = 1;
    Curr_gs_list_p = group("cc");
    link_groups();
    // The bar has to be added before the count is checked, since that is where the doubled pitch
    // is merged.
    add_bar(SINGLEBAR, LINE_NORMAL, NOITEM, Mainlltc_p);
    GRPSYL *g1 = nullptr;
    // The staff is looked up in the main list, so the check does not depend on what Staffmap_p
    // holds after the bar.
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_STAFF) {
            g1 = m_p->u.staff_p->groups_p[0];
        }
    }
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->nnotes, 1);
    EXPECT_EQ(Errorcount, 0);
}

TEST_F(MapTest, MapsOfALineNeverLinkedDoNotGovernTheNextLine)
{
    // A map line cut short (no link_groups), then a plain line for staff 1.
    begin_map();
    plain_item(1, 1, 1);
    map_item();
    plain_item(2, 2, 1);
    map_item();
    end_map();
    Chord_at_a_time = 0;
    begin_range(PL_UNKNOWN);
    begin_sv_list();
    plain_item(1, 1, 1);
    EXPECT_EQ(is_tab_range(), 0);
    // The map is already gone before link_groups runs, so starting the new line must have dropped
    // it.
    EXPECT_EQ(Map_p, nullptr);
    Curr_gs_list_p = group("c");
    link_groups();
    GRPSYL *g1 = Staffmap_p[1]->u.staff_p->groups_p[0];
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1->notelist[0].letter, 'c');
    // Only the abandoned map named staff 2, so nothing may arrive there.
    EXPECT_EQ(Staffmap_p[2]->u.staff_p->groups_p[0], nullptr);
    EXPECT_EQ(Errorcount, 0);
}
