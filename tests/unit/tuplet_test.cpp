// Tuplets while parsing: marks and scaling of hand-built runs.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/groups.h"
#include "input/noteopts.h"
#include "music/grpsyl.h"
#include "music/tuplet.h"

namespace {

RATIONAL R(int n, int d)
{
    return RATIONAL{n, d};
}

struct TupletTest : ::testing::Test {
    GRPSYL *last_p = nullptr;
    void SetUp() override
    {
        Doing_tab_staff = 0;
        Curr_gs_list_p = nullptr;
        last_p = nullptr;
        tuplet_reset();
    }
    void TearDown() override
    {
        free_grpsyls(Curr_gs_list_p);
        Curr_gs_list_p = nullptr;
    }
    GRPSYL *add(RATIONAL t, int basictime, bool grace = false)
    {
        GRPSYL *gs_p = newGRPSYL(GROUP);
        gs_p->fulltime = t;
        gs_p->basictime = static_cast<short>(basictime);
        gs_p->grpvalue = grace ? ZERO : NORMAL;
        add_note(gs_p, 'c', nullptr, 4, 0, 0, nullptr);
        link_notegroup(gs_p, last_p);
        last_p = gs_p;
        return gs_p;
    }
};

}  // namespace

TEST_F(TupletTest, TripletWithoutTime)
{
    begin_tuplet();
    GRPSYL *a_p = add(R(1, 8), 8);
    GRPSYL *b_p = add(R(1, 8), 8);
    GRPSYL *c_p = add(R(1, 8), 8);
    end_tuplet(3, Zero, PRINTTUP_DEFAULT, PL_UNKNOWN);
    for (GRPSYL *g_p : {a_p, b_p, c_p}) {
        EXPECT_TRUE(EQ(g_p->fulltime, R(1, 12)));
        EXPECT_EQ(g_p->tupcont, 3);
        EXPECT_EQ(g_p->printtup, PRINTTUP_DEFAULT);
        EXPECT_EQ(g_p->tupside, PL_UNKNOWN);
    }
    EXPECT_EQ(a_p->tuploc, STARTITEM);
    EXPECT_EQ(b_p->tuploc, INITEM);
    EXPECT_EQ(c_p->tuploc, ENDITEM);
    EXPECT_EQ(Tuplet_state, 0);
}

TEST_F(TupletTest, ScaleFactors)
{
    struct { int num; int count; RATIONAL each; RATIONAL time; RATIONAL scaled; } table[] = {
        {5, 5, R(1, 16), Zero, R(1, 20)},
        {6, 6, R(1, 16), Zero, R(1, 24)},
        {7, 7, R(1, 16), Zero, R(1, 28)},
        {4, 4, R(1, 16), R(3, 8), R(3, 32)},
    };
    for (const auto &row : table) {
        Curr_gs_list_p = nullptr;
        last_p = nullptr;
        begin_tuplet();
        GRPSYL *first_p = nullptr;
        for (int i = 0; i < row.count; i++) {
            GRPSYL *g_p = add(row.each, 16);
            if (first_p == nullptr) {
                first_p = g_p;
            }
        }
        end_tuplet(row.num, row.time, PRINTTUP_YES, PL_ABOVE);
        for (GRPSYL *g_p = first_p; g_p != nullptr; g_p = g_p->next) {
            EXPECT_TRUE(EQ(g_p->fulltime, row.scaled)) << row.num;
            EXPECT_EQ(g_p->tupside, PL_ABOVE);
            EXPECT_EQ(g_p->printtup, PRINTTUP_YES);
        }
        free_grpsyls(first_p);
        Curr_gs_list_p = nullptr;
    }
}

TEST_F(TupletTest, PowerOfTwoWithoutTimeLeavesGroupsUnscaled)
{
    begin_tuplet();
    GRPSYL *a_p = add(R(1, 16), 16);
    add(R(1, 16), 16);
    end_tuplet(4, Zero, PRINTTUP_DEFAULT, PL_UNKNOWN);
    EXPECT_TRUE(EQ(a_p->fulltime, R(1, 16)));
    EXPECT_EQ(a_p->tupcont, 0);
}

TEST_F(TupletTest, LeadingGraceGroupsStandOutside)
{
    begin_tuplet();
    GRPSYL *g1_p = add(Zero, 8, true);
    GRPSYL *g2_p = add(Zero, 8, true);
    GRPSYL *a_p = add(R(1, 8), 8);
    GRPSYL *b_p = add(R(1, 8), 8);
    GRPSYL *c_p = add(R(1, 8), 8);
    end_tuplet(3, Zero, PRINTTUP_DEFAULT, PL_UNKNOWN);
    EXPECT_EQ(g1_p->tuploc, NOITEM);
    EXPECT_EQ(g2_p->tuploc, NOITEM);
    EXPECT_EQ(a_p->tuploc, STARTITEM);
    EXPECT_EQ(b_p->tuploc, INITEM);
    EXPECT_EQ(c_p->tuploc, ENDITEM);
    EXPECT_TRUE(EQ(g1_p->fulltime, Zero));
}

TEST_F(TupletTest, SingleGroupIsLoneItem)
{
    begin_tuplet();
    GRPSYL *a_p = add(R(1, 4), 4);
    end_tuplet(3, R(1, 4), PRINTTUP_DEFAULT, PL_BELOW);
    EXPECT_EQ(a_p->tuploc, LONEITEM);
}

TEST_F(TupletTest, AltPairCountsHalf)
{
    begin_tuplet();
    GRPSYL *a_p = add(R(1, 4), 4);
    a_p->slash_alt = -1;
    GRPSYL *b_p = add(R(1, 4), 4);
    GRPSYL *c_p = add(R(1, 4), 4);
    end_tuplet(3, R(1, 4), PRINTTUP_DEFAULT, PL_UNKNOWN);  // sum 1/8 + 1/8 + 1/4
    EXPECT_TRUE(EQ(a_p->fulltime, R(1, 8)));
    EXPECT_TRUE(EQ(b_p->fulltime, R(1, 8)));
    EXPECT_TRUE(EQ(c_p->fulltime, R(1, 8)));
}

TEST_F(TupletTest, EndWithoutOpenTupletDoesNothing)
{
    GRPSYL *a_p = add(R(1, 8), 8);
    end_tuplet(3, Zero, PRINTTUP_DEFAULT, PL_UNKNOWN);
    EXPECT_TRUE(EQ(a_p->fulltime, R(1, 8)));
    EXPECT_EQ(a_p->tuploc, NOITEM);
    EXPECT_EQ(a_p->tupcont, 0);
}

TEST_F(TupletTest, RefusedNestedTupletClosesOnce)
{
    begin_tuplet();
    GRPSYL *a_p = add(R(1, 8), 8);
    begin_tuplet();  // refused: state unchanged
    EXPECT_EQ(Tuplet_state, 2);
    GRPSYL *b_p = add(R(1, 8), 8);
    GRPSYL *c_p = add(R(1, 8), 8);
    end_tuplet(3, Zero, PRINTTUP_DEFAULT, PL_UNKNOWN);   // the inner closing ends the run
    end_tuplet(3, Zero, PRINTTUP_DEFAULT, PL_UNKNOWN);   // the outer one finds none
    for (GRPSYL *g_p : {a_p, b_p, c_p}) {
        EXPECT_TRUE(EQ(g_p->fulltime, R(1, 12)));
    }
}

TEST_F(TupletTest, ClosingActionPassesSideAndQualifierInTheirPlaces)
{
    begin_tuplet();
    GRPSYL *a_p = add(R(1, 8), 8);
    add(R(1, 8), 8);
    add(R(1, 8), 8);
    ml_tuplet_end(3, Zero, PL_BELOW, PRINTTUP_NUM);
    EXPECT_EQ(a_p->tupside, PL_BELOW);
    EXPECT_EQ(a_p->printtup, PRINTTUP_NUM);
    EXPECT_EQ(Getting_tup_dur, 0);
}
