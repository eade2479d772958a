// Chord lists on hand-built main lists: swing for MIDI, and what replacing
// an invisible voice does to the location tags and mid-measure changes
// that named its groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "music/grpsyl.h"
#include "music/mkchords.h"

namespace {

MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 1);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

GRPSYL *note_group(RATIONAL fulltime, int grace = NORMAL, int vno = 1)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->staffno = 1;
    gs_p->vno = static_cast<short>(vno);
    gs_p->grpvalue = static_cast<short>(grace);
    gs_p->fulltime = grace == ZERO ? Zero : fulltime;
    add_note(gs_p, 'c', nullptr, 4, 0, 0, nullptr);
    return gs_p;
}

GRPSYL *chain(const std::vector<GRPSYL *> &groups)
{
    for (size_t i = 1; i < groups.size(); i++) {
        groups[i - 1]->next = groups[i];
        groups[i]->prev = groups[i - 1];
    }
    return groups.empty() ? nullptr : groups.front();
}

// Times as "n/d" texts, so that a failure shows them.
std::string text(RATIONAL r)
{
    return std::to_string(r.n) + "/" + std::to_string(r.d);
}

std::vector<std::string> texts(const std::vector<RATIONAL> &times)
{
    std::vector<std::string> out;
    for (RATIONAL r : times) {
        out.push_back(text(r));
    }
    return out;
}

std::vector<std::string> fulltimes(const GRPSYL *gs_p)
{
    std::vector<std::string> times;
    for (; gs_p != nullptr; gs_p = gs_p->next) {
        times.push_back(text(gs_p->fulltime));
    }
    return times;
}

std::vector<std::string> starttimes(const MAINLL *chh_p)
{
    std::vector<std::string> times;
    for (const CHORD *ch_p = chh_p->u.chhead_p->ch_p; ch_p != nullptr; ch_p = ch_p->ch_p) {
        times.push_back(text(ch_p->starttime));
    }
    return times;
}

class MkchordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        Doing_MIDI = 0;
        Vcombused = 0;
        initstructs();
        vis_staffs(nullptr);
    }
    void TearDown() override { Doing_MIDI = 0; }
    // A score record setting swingunit, then one measure with voice 1.
    MAINLL *swung_measure(RATIONAL unit, GRPSYL *voice1_p)
    {
        MAINLL *ssv_p = append(S_SSV);
        ssv_p->u.ssv_p->context = C_SCORE;
        ssv_p->u.ssv_p->used[SWINGUNIT] = 1;
        ssv_p->u.ssv_p->swingunit = unit;
        MAINLL *staff_p = append(S_STAFF);
        staff_p->u.staff_p->staffno = 1;
        staff_p->u.staff_p->visible = 1;
        staff_p->u.staff_p->groups_p[0] = voice1_p;
        append(S_BAR)->u.bar_p->bartype = SINGLEBAR;
        return staff_p;
    }
};

// Swing unit 1/4: a pair that splits the unit in halves, or in three
// quarters and a quarter, sounds 2:1 (1/6 and 1/12); triplets and a
// sixteenth before a dotted eighth are left alone; grace groups are not
// counted.  Without MIDI nothing is swung.
TEST_F(MkchordsTest, SwingForMidi)
{
    const RATIONAL e{1, 8}, de{3, 16}, s{1, 16}, t{1, 12}, q{1, 4}, h{1, 2};
    struct {
        const char *what;
        int midi;
        std::vector<RATIONAL> written;
        int grace_at;   // index of a grace group put in front of that group, -1 none
        std::vector<RATIONAL> sounding;
    } cases[] = {
        {"two eighths", 1, {e, e, q, h}, -1, {{1, 6}, {1, 12}, q, h}},
        {"dotted eighth and sixteenth", 1, {de, s, q, h}, -1, {{1, 6}, {1, 12}, q, h}},
        {"triplet eighths", 1, {t, t, t, q, h}, -1, {t, t, t, q, h}},
        {"sixteenth and dotted eighth", 1, {s, de, q, h}, -1, {s, de, q, h}},
        {"grace ahead of the second eighth", 1, {e, e, q, h}, 1, {{1, 6}, Zero, {1, 12}, q, h}},
        {"no MIDI", 0, {e, e, q, h}, -1, {e, e, q, h}},
    };
    for (const auto &c : cases) {
        SetUp();
        Doing_MIDI = c.midi;
        std::vector<GRPSYL *> groups;
        for (size_t i = 0; i < c.written.size(); i++) {
            if (static_cast<int>(i) == c.grace_at) {
                groups.push_back(note_group(Zero, ZERO));
            }
            groups.push_back(note_group(c.written[i]));
        }
        MAINLL *staff_p = swung_measure(One_fourth, chain(groups));

        makechords();

        EXPECT_EQ(fulltimes(staff_p->u.staff_p->groups_p[0]), texts(c.sounding)) << c.what;
    }
}

// The chords of a swung measure start at the swung times.
TEST_F(MkchordsTest, ChordsOfSwungMeasure)
{
    Doing_MIDI = 1;
    MAINLL *staff_p = swung_measure(
        One_fourth, chain({note_group({1, 8}), note_group({1, 8}), note_group(One_fourth),
                           note_group(One_half)}));

    makechords();

    ASSERT_EQ(staff_p->prev->str, S_CHHEAD);
    std::vector<RATIONAL> expected = {Zero, {1, 6}, One_fourth, One_half};
    EXPECT_EQ(starttimes(staff_p->prev), texts(expected));
}

// An invisible voice's list is freed and replaced by a measure space: the
// tags on its groups and notes now name the space's array (references,
// tag names and the coordinate table alike), and a mid-measure change that
// named one of its groups names none.
TEST_F(MkchordsTest, ReplacedVoiceLeavesNoPointerIntoIt)
{
    MAINLL *ssv_p = append(S_SSV);
    ssv_p->u.ssv_p->context = C_STAFF;
    ssv_p->u.ssv_p->staffno = 1;
    ssv_p->u.ssv_p->used[VSCHEME] = 1;
    ssv_p->u.ssv_p->vscheme = V_2OPSTEM;
    MAINLL *vssv_p = append(S_SSV);
    vssv_p->u.ssv_p->context = C_VOICE;
    vssv_p->u.ssv_p->staffno = 1;
    vssv_p->u.ssv_p->voiceno = 2;
    vssv_p->u.ssv_p->used[VISIBLE] = 1;
    vssv_p->u.ssv_p->visible = 0;

    MAINLL *staff_p = append(S_STAFF);
    STAFF *st_p = staff_p->u.staff_p;
    st_p->staffno = 1;
    st_p->visible = 1;
    st_p->groups_p[0] = note_group(One);
    GRPSYL *first_p = note_group(One_half, NORMAL, 2);
    GRPSYL *second_p = note_group(One_half, NORMAL, 2);
    st_p->groups_p[1] = chain({first_p, second_p});
    addsym("mk_group_tag", first_p->c, CT_GRPSYL);
    addsym("mk_note_tag", second_p->notelist[0].c, CT_NOTE);
    float *group_ref = symval("mk_group_tag", &group_ref);
    float *note_ref = symval("mk_note_tag", &note_ref);

    MAINLL *bar_p = append(S_BAR);
    bar_p->u.bar_p->bartype = SINGLEBAR;
    TIMEDSSV *tssv_p = new TIMEDSSV{};
    tssv_p->time_off = One_half;
    tssv_p->grpsyl_p = second_p;
    bar_p->u.bar_p->timedssv = tssv_p;

    makechords();

    GRPSYL *space_p = st_p->groups_p[1];
    ASSERT_NE(space_p, nullptr);
    EXPECT_EQ(space_p->grpcont, SPACE);
    EXPECT_EQ(space_p->basictime, -1);
    EXPECT_EQ(space_p->is_meas, 1);
    EXPECT_EQ(space_p->vno, 2);
    EXPECT_EQ(space_p->next, nullptr);
    EXPECT_EQ(group_ref, space_p->c);
    EXPECT_EQ(note_ref, space_p->c);
    EXPECT_EQ(findsym(Tag_table, "mk_group_tag")->value, space_p->c);
    EXPECT_EQ(findsym(Tag_table, "mk_note_tag")->value, space_p->c);
    ASSERT_NE(find_coord(space_p->c), nullptr);
    EXPECT_EQ(find_coord(space_p->c)->flags, CT_GRPSYL);
    EXPECT_EQ(tssv_p->grpsyl_p, nullptr);

    // One chord: voice 1's whole note and the space, both at 0.
    ASSERT_EQ(staff_p->prev->str, S_CHHEAD);
    const CHORD *ch_p = staff_p->prev->u.chhead_p->ch_p;
    ASSERT_NE(ch_p, nullptr);
    EXPECT_EQ(ch_p->ch_p, nullptr);
    EXPECT_EQ(ch_p->gs_p, st_p->groups_p[0]);
    EXPECT_EQ(ch_p->gs_p->gs_p, space_p);
}

}  // namespace
