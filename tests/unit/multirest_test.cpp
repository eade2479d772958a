// Multirest combining on hand-built main lists: what the input cannot show
// in a dump (MIDI mode, the trimmed alternating signature, location tags
// on the measures of a run).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/options.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "music/grpsyl.h"
#include "music/multirest.h"

namespace {

MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 1);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

MAINLL *score_ssv()
{
    MAINLL *m_p = append(S_SSV);
    m_p->u.ssv_p->context = C_SCORE;
    return m_p;
}

GRPSYL *group(int staffno, int cont, int is_meas, int basictime = 1)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->staffno = static_cast<short>(staffno);
    gs_p->vno = 1;
    gs_p->grpcont = static_cast<short>(cont);
    gs_p->is_meas = static_cast<short>(is_meas);
    gs_p->basictime = static_cast<short>(basictime);
    gs_p->fulltime = One;
    return gs_p;
}

// One measure on staffs 1..nstaffs whose voice 1 holds `cont` (a measure
// rest, a measure space or a whole note), closed by a bar of `bartype`.
MAINLL *measure(int nstaffs, int cont, int bartype = SINGLEBAR)
{
    for (int s = 1; s <= nstaffs; s++) {
        MAINLL *m_p = append(S_STAFF);
        m_p->u.staff_p->staffno = static_cast<short>(s);
        m_p->u.staff_p->visible = 1;
        m_p->u.staff_p->groups_p[0] = group(s, cont, cont != NOTES);
    }
    MAINLL *bar_p = append(S_BAR);
    bar_p->u.bar_p->bartype = static_cast<short>(bartype);
    return bar_p;
}

// The STAFF records of the measure after `bar_p` (the head for NULL).
std::vector<STAFF *> staffs_after(MAINLL *bar_p)
{
    std::vector<STAFF *> found;
    for (MAINLL *m_p = bar_p != nullptr ? bar_p->next : Mainllhc_p;
         m_p != nullptr && m_p->str == S_STAFF; m_p = m_p->next) {
        found.push_back(m_p->u.staff_p);
    }
    return found;
}

class MultirestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        Doing_MIDI = 0;
        initstructs();
        vis_staffs(nullptr);
    }
    void TearDown() override { Doing_MIDI = 0; }
};

// In MIDI mode the leading measure is never combined, but the contexts
// ahead of it (staffs, restcombine) govern the walk after it.
TEST_F(MultirestTest, MidiModeAppliesInitialContexts)
{
    struct {
        int minimum;        // the -c number, -1 none
        int restcombine;    // set in the initial context, 0 not set
        int multirest;      // basictime expected after the leading bar
    } cases[] = {
        {2, 0, -3},
        {-1, 2, -3},
        {-1, 0, 1},     // nothing asks for combining
        {4, 2, 1},      // -c wins over restcombine, and 3 is too few
    };
    for (const auto &c : cases) {
        SetUp();
        Doing_MIDI = 1;
        SSV *ssv_p = score_ssv()->u.ssv_p;
        ssv_p->used[STAFFS] = 1;
        ssv_p->staffs = 2;
        if (c.restcombine != 0) {
            ssv_p->used[RESTCOMBINE] = 1;
            ssv_p->restcombine = static_cast<short>(c.restcombine);
        }
        MAINLL *lead_p = measure(2, SPACE, INVISBAR);
        measure(2, REST);
        measure(2, REST);
        measure(2, REST);
        measure(2, NOTES);

        combine_rests(c.minimum);

        std::vector<STAFF *> first = staffs_after(Mainllhc_p);
        ASSERT_EQ(first.size(), 2u) << "the leading measure is left alone";
        EXPECT_EQ(first[0]->groups_p[0]->grpcont, SPACE);
        std::vector<STAFF *> next = staffs_after(lead_p);
        ASSERT_EQ(next.size(), 2u) << "minimum " << c.minimum;
        for (int s = 0; s < 2; s++) {
            EXPECT_EQ(next[s]->staffno, s + 1);
            EXPECT_EQ(next[s]->groups_p[0]->basictime, c.multirest) << "minimum " << c.minimum;
            EXPECT_NE(next[s]->groups_p[0]->restc, nullptr);
        }
    }
}

// With timevis "y" a signature ahead of an ordinary measure shows only its
// first alternative; ahead of a multirest it keeps all of them.
TEST_F(MultirestTest, AlternatingSignatureCutAheadOfOrdinaryMeasure)
{
    const char alternating[] = {2, TSR_SLASH, 4, static_cast<char>(TSR_ALTERNATING), 3, TSR_SLASH, 4, 0};
    struct {
        int next_basictime;
        size_t length_left;
    } cases[] = {{1, 3}, {-3, 7}};
    for (const auto &c : cases) {
        SetUp();
        char *rep = new char[sizeof alternating];
        std::memcpy(rep, alternating, sizeof alternating);
        SSV *ssv_p = score_ssv()->u.ssv_p;
        ssv_p->used[TIME] = 1;
        ssv_p->timenum = 2;
        ssv_p->timeden = 4;
        ssv_p->time = One_half;
        ssv_p->timerep = rep;
        ssv_p->timevis = 2;
        measure(1, REST);
        Mainllhc_p->next->u.staff_p->groups_p[0]->basictime = static_cast<short>(c.next_basictime);

        combine_rests(-1);

        EXPECT_EQ(std::strlen(rep), c.length_left) << "next basictime " << c.next_basictime;
    }
}

// Tags on the groups and bars of a combined run move to the multirest's
// group and to the bar that ends the run: every reference and the tag
// names follow, and the dropped arrays are no longer registered.
TEST_F(MultirestTest, TagsOfRunMoveToMultirest)
{
    measure(1, REST);
    MAINLL *bar2_p = measure(1, REST);
    MAINLL *end_p = measure(1, REST);
    measure(1, NOTES);
    GRPSYL *rest2_p = bar2_p->prev->u.staff_p->groups_p[0];
    float *rest_c = rest2_p->c;
    float *bar_c = bar2_p->u.bar_p->c;
    addsym("mr_rest_tag", rest_c, CT_GRPSYL);
    addsym("mr_bar_tag", bar_c, CT_BAR);
    float *rest_ref = symval("mr_rest_tag", &rest_ref);
    float *bar_ref = symval("mr_bar_tag", &bar_ref);

    combine_rests(2);

    std::vector<STAFF *> multirest = staffs_after(nullptr);
    ASSERT_EQ(multirest.size(), 1u);
    GRPSYL *mr_p = multirest[0]->groups_p[0];
    ASSERT_EQ(mr_p->basictime, -3);
    EXPECT_EQ(Mainllhc_p->next, end_p);
    EXPECT_EQ(rest_ref, mr_p->c);
    EXPECT_EQ(findsym(Tag_table, "mr_rest_tag")->value, mr_p->c);
    EXPECT_EQ(find_coord(rest_c), nullptr);
    ASSERT_NE(find_coord(mr_p->c), nullptr);
    EXPECT_EQ(find_coord(mr_p->c)->flags, CT_GRPSYL);
    EXPECT_EQ(bar_ref, end_p->u.bar_p->c);
    EXPECT_EQ(findsym(Tag_table, "mr_bar_tag")->value, end_p->u.bar_p->c);
    EXPECT_EQ(find_coord(bar_c), nullptr);
}

}  // namespace
