// The main list: creating, linking and unlinking nodes.
#include <gtest/gtest.h>

#include <vector>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/place.h"
#include "input/lex.h"

namespace {

// Nodes that a test leaves off the list stay owned here.
std::vector<MAINLL *> &Kept = *new std::vector<MAINLL *>;

// Each test starts from an empty list. Nodes come from newMAINLLstruct and are linked by hand, so
// a test decides the exact order and can compare pointers directly.
class MainlistTest : public ::testing::Test {
protected:
    // Head and tail are globals shared by the tests and must be cleared together. A stale value in
    // either would make the next insert link to a node of an earlier test.
    void SetUp() override { Mainllhc_p = Mainlltc_p = nullptr; }
};

TEST_F(MainlistTest, NewNodeCarriesItsRecord)
{
    // The loop relies on the type constants from S_SSV to S_BLOCKHEAD being consecutive. It reads
    // ssv_p whatever the type is, so it also counts on the pointers in u sharing storage.
    for (int type = S_SSV; type <= S_BLOCKHEAD; type++) {
        MAINLL *m_p = newMAINLLstruct(type, 7);
        Kept.push_back(m_p);
        EXPECT_EQ(m_p->str, type);
        EXPECT_EQ(m_p->inputlineno, 7);
        EXPECT_EQ(m_p->inputfile, Curr_filename);
        EXPECT_NE(m_p->u.ssv_p, nullptr);
        EXPECT_EQ(m_p->prev, nullptr);
        EXPECT_EQ(m_p->next, nullptr);
    }
    MAINLL *f_p = newMAINLLstruct(S_FEED, 1);
    Kept.push_back(f_p);
    // Mode 0 marks a margin without an override, and -1 is only its filler. The margin tests show
    // such a FEED falling back to the score's margin.
    EXPECT_FLOAT_EQ(f_p->u.feed_p->leftmargin, -1.0f);
    EXPECT_FLOAT_EQ(f_p->u.feed_p->rightmargin, -1.0f);
    EXPECT_EQ(f_p->u.feed_p->leftmargin_mode, 0);
    EXPECT_EQ(f_p->u.feed_p->rightmargin_mode, 0);
    Kept.push_back(newMAINLLstruct(S_BAR, 1));
    EXPECT_EQ(Kept.back()->u.bar_p->bartype, 0);
}

TEST_F(MainlistTest, UnknownTypeIsInternalError)
{
    // A death test runs its statement in a child process, so the abort leaves this process and its
    // list as they were.
    EXPECT_DEATH(newMAINLLstruct(10, 1), "unknown structure type 10 requested");
    EXPECT_DEATH(newMAINLLstruct(-1, 1), "unknown structure type -1 requested");
}

TEST_F(MainlistTest, InsertKeepsHeadAndTail)
{
    MAINLL *a_p = newMAINLLstruct(S_SSV, 1);
    // A null second argument means "at the head". In an empty list the node becomes head and tail
    // at once.
    insertMAINLL(a_p, nullptr);
    EXPECT_EQ(Mainllhc_p, a_p);
    EXPECT_EQ(Mainlltc_p, a_p);

    MAINLL *b_p = newMAINLLstruct(S_SSV, 2);
    insertMAINLL(b_p, a_p);
    EXPECT_EQ(Mainlltc_p, b_p);
    EXPECT_EQ(a_p->next, b_p);
    EXPECT_EQ(b_p->prev, a_p);

    // At the head of a non-empty list the tail stays.
    MAINLL *c_p = newMAINLLstruct(S_SSV, 3);
    insertMAINLL(c_p, nullptr);
    EXPECT_EQ(Mainllhc_p, c_p);
    EXPECT_EQ(Mainlltc_p, b_p);
    EXPECT_EQ(c_p->next, a_p);
    EXPECT_EQ(a_p->prev, c_p);

    // In the middle all four links are set.
    MAINLL *d_p = newMAINLLstruct(S_SSV, 4);
    // The list was c, a, b and becomes c, a, d, b, so the tail must not move.
    insertMAINLL(d_p, a_p);
    EXPECT_EQ(a_p->next, d_p);
    EXPECT_EQ(d_p->prev, a_p);
    EXPECT_EQ(d_p->next, b_p);
    EXPECT_EQ(b_p->prev, d_p);
    EXPECT_EQ(Mainlltc_p, b_p);

    EXPECT_DEATH(insertMAINLL(d_p, d_p), "attempt to insert a MAINLL after itself");
}

TEST_F(MainlistTest, NodeWithoutPlaceTakesItsNeighbours)
{
    MAINLL *a_p = newMAINLLstruct(S_STAFF, 12);
    a_p->inputfile = "piece.qev";
    insertMAINLL(a_p, nullptr);
    MAINLL *b_p = newMAINLLstruct(S_FEED, 0);
    insertMAINLL(b_p, nullptr);
    EXPECT_STREQ(b_p->inputfile, "piece.qev");
    EXPECT_EQ(b_p->inputlineno, 12);

    // At the tail it takes the node before it.
    MAINLL *c_p = newMAINLLstruct(S_BAR, -1);
    c_p->inputfile = nullptr;
    // b_p went in at the head, so a_p is still the tail and is the node c_p copies from.
    insertMAINLL(c_p, Mainlltc_p);
    EXPECT_STREQ(c_p->inputfile, "piece.qev");
    EXPECT_EQ(c_p->inputlineno, 12);

    // Alone in the list it keeps what it has.
    Kept.insert(Kept.end(), {a_p, b_p, c_p});
    // This empties the list without unlinking. The three nodes still point at each other, so Kept
    // takes them first.
    Mainllhc_p = Mainlltc_p = nullptr;
    MAINLL *d_p = newMAINLLstruct(S_BAR, 0);
    d_p->inputfile = nullptr;
    insertMAINLL(d_p, nullptr);
    EXPECT_EQ(d_p->inputfile, nullptr);
    EXPECT_EQ(d_p->inputlineno, 0);
}

TEST_F(MainlistTest, UnlinkJoinsNeighbours)
{
    MAINLL *a_p = newMAINLLstruct(S_SSV, 1);
    MAINLL *b_p = newMAINLLstruct(S_SSV, 2);
    MAINLL *c_p = newMAINLLstruct(S_SSV, 3);
    insertMAINLL(a_p, nullptr);
    insertMAINLL(b_p, a_p);
    insertMAINLL(c_p, b_p);

    // Only the neighbours are rewritten. Keeping the node's own links lets a caller still step on
    // from a node it has just removed.
    unlinkMAINLL(b_p);
    EXPECT_EQ(a_p->next, c_p);
    EXPECT_EQ(c_p->prev, a_p);
    EXPECT_EQ(b_p->prev, a_p);  // the node keeps its own links
    EXPECT_EQ(b_p->next, c_p);

    // c_p already points back to a_p after the first unlink, so a_p becomes the tail and its next
    // must be cleared.
    unlinkMAINLL(c_p);
    EXPECT_EQ(Mainlltc_p, a_p);
    EXPECT_EQ(a_p->next, nullptr);
    // Removing the sole node must clear both ends, or one of them would still point at a node off
    // the list.
    unlinkMAINLL(a_p);
    Kept.insert(Kept.end(), {a_p, b_p, c_p});
    EXPECT_EQ(Mainllhc_p, nullptr);
    EXPECT_EQ(Mainlltc_p, nullptr);
}

}  // namespace
