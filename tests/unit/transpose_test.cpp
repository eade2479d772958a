// Transposition on hand-built main lists: the combined interval and its
// simple form, rests with a dist, chord roots and the transposed key.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "music/transpose.h"

namespace {

struct TRANS {
    int type;
    int num;
};

// A score record setting one staff, a transposition and a key.
MAINLL *score_ssv(TRANS transpose, TRANS add = {2, 1}, int sharps = 0)
{
    MAINLL *m_p = newMAINLLstruct(S_SSV, 1);
    SSV *s_p = m_p->u.ssv_p;
    s_p->context = C_SCORE;
    s_p->used[STAFFS] = 1;
    s_p->staffs = 1;
    s_p->used[TRANSPOSE] = 1;
    s_p->transtype = static_cast<short>(transpose.type);
    s_p->transnum = static_cast<short>(transpose.num);
    s_p->used[ADDTRANSPOSE] = 1;
    s_p->addtranstype = static_cast<short>(add.type);
    s_p->addtransnum = static_cast<short>(add.num);
    s_p->used[KEY] = 1;
    s_p->sharps = static_cast<short>(sharps);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

GRPSYL *rest_with_dist(int dist)
{
    GRPSYL *g_p = new GRPSYL{};
    g_p->grpcont = REST;
    g_p->fulltime = One_fourth;
    g_p->restdist = static_cast<short>(dist);
    g_p->vno = 1;
    g_p->staffno = 1;
    g_p->inputfile = "test";
    g_p->inputlineno = 1;
    return g_p;
}

// One measure of staff 1 whose voice 1 holds rests with these dists.
STAFF *staff_of_rests(std::initializer_list<int> dists)
{
    MAINLL *m_p = newMAINLLstruct(S_STAFF, 1);
    STAFF *st_p = m_p->u.staff_p;
    st_p->staffno = 1;
    st_p->visible = 1;
    GRPSYL *prev_p = nullptr;
    for (int d : dists) {
        GRPSYL *g_p = rest_with_dist(d);
        if (prev_p == nullptr) {
            st_p->groups_p[0] = g_p;
        } else {
            prev_p->next = g_p;
            g_p->prev = prev_p;
        }
        prev_p = g_p;
    }
    insertMAINLL(m_p, Mainlltc_p);
    MAINLL *b_p = newMAINLLstruct(S_BAR, 1);
    insertMAINLL(b_p, Mainlltc_p);
    return st_p;
}

std::vector<int> dists_of(const STAFF *st_p)
{
    std::vector<int> v;
    for (const GRPSYL *g_p = st_p->groups_p[0]; g_p != nullptr; g_p = g_p->next) {
        v.push_back(g_p->restdist);
    }
    return v;
}

class TransposeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
    }
    void TearDown() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
    }
};

TEST_F(TransposeTest, CombinedIntervals)
{
    struct {
        TRANS t, a;
        TRANS expected;
    } cases[] = {
        {{2, 1}, {2, 1}, {2, 1}},     // nothing
        {{3, 2}, {2, 1}, {3, 2}},     // up a major second
        {{3, 9}, {3, 2}, {3, 10}},    // major ninth + major second = major tenth
        {{3, -2}, {2, 1}, {3, -2}},   // down a major second
        {{2, 5}, {2, 4}, {2, 8}},     // fifth + fourth = octave
        {{1, 3}, {3, 3}, {2, 5}},     // minor + major third = perfect fifth
        {{3, 2}, {3, -2}, {2, 1}},    // up and down again
        {{4, 1}, {2, 1}, {4, 1}},     // augmented unison
        {{2, 8}, {2, -8}, {2, 1}},
        // Up a major third (2 steps, 4 half steps) and down a minor sixth
        // (5 steps, 8 half steps): down 3 steps and 4 half steps, a
        // diminished fourth.
        {{3, 3}, {1, -6}, {0, -4}},
    };
    for (const auto &c : cases) {
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
        asgnssv(score_ssv(c.t, c.a)->u.ssv_p);
        int type = -1, num = 0;
        totaltrans(0, &type, &num);
        EXPECT_EQ(type, c.expected.type) << c.t.type << " " << c.t.num << " + " << c.a.num;
        EXPECT_EQ(num, c.expected.num) << c.t.type << " " << c.t.num << " + " << c.a.num;
    }
}

TEST_F(TransposeTest, SimpleForms)
{
    struct {
        int type, number;
        int stype, snum, oct;
    } cases[] = {
        {3, 2, 3, 2, 0},      // up a major second
        {3, -2, 1, 7, -1},    // down a major second: up a minor seventh, an octave down
        {2, 8, 2, 1, 1},      // up an octave
        {2, -8, 2, 1, -1},    // down an octave
        {3, 10, 3, 3, 1},     // a major tenth
        {2, -5, 2, 4, -1},    // down a fifth: up a fourth, an octave down
        {4, -1, 0, 1, 0},     // down an augmented unison: up a diminished one
        {2, 1, 2, 1, 0},
    };
    for (const auto &c : cases) {
        int t = -1, n = -1, o = -99;
        simptrans(c.type, c.number, &t, &n, &o);
        EXPECT_EQ(t, c.stype) << c.type << " " << c.number;
        EXPECT_EQ(n, c.snum) << c.type << " " << c.number;
        EXPECT_EQ(o, c.oct) << c.type << " " << c.number;
    }
}

TEST_F(TransposeTest, RestsKeepLineOrSpace)
{
    // Up a third moves 2 steps, up a second 1 step, down a second (up a
    // seventh and an octave down) 6 - 7 = -1 step; an even dist that would
    // turn odd goes one step further from zero, so it stays on a line.
    score_ssv({3, 3});
    STAFF *third_p = staff_of_rests({4, 3, 0, -4});
    score_ssv({3, 2});
    STAFF *second_p = staff_of_rests({4, 3, 0, -4, -1});
    score_ssv({3, -2});
    STAFF *down_p = staff_of_rests({4, 3, 0, 2});
    testing::internal::CaptureStderr();
    transgroups();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(dists_of(third_p), (std::vector<int>{6, 5, 2, -2}));
    EXPECT_EQ(dists_of(second_p), (std::vector<int>{6, 4, 2, -4, 0}));
    EXPECT_EQ(dists_of(down_p), (std::vector<int>{4, 2, -2, 2}));
    // Only the odd dist that stays odd (3 up a third) is warned about.
    std::size_t first = err.find("'dist' on rest is an odd number");
    EXPECT_NE(first, std::string::npos);
    EXPECT_EQ(err.find("'dist' on rest is an odd number", first + 1), std::string::npos);
}

TEST_F(TransposeTest, ChordRootsFollowTheRecordedInterval)
{
    score_ssv({3, 2});
    staff_of_rests({});
    transgroups();
    struct {
        int letter, acc;
        const char *expected;
    } cases[] = {
        {'F', 0, "G"},
        {'E', '&', "F"},
        {'B', 0, "C#"},
        {'b', '&', "c"},
        {'C', '#', "D#"},
        {'G', 'x', "Ax"},
        {'A', 'B', "BB"},   // A double flat: B double flat
    };
    for (const auto &c : cases) {
        EXPECT_STREQ(tranchnote(c.letter, c.acc, 1), c.expected) << static_cast<char>(c.letter);
        EXPECT_STREQ(tranchnote(c.letter, c.acc, 0), c.expected) << static_cast<char>(c.letter);
    }
}

TEST_F(TransposeTest, TransposedKeys)
{
    struct {
        TRANS t;
        int sharps;
        int expected;
    } cases[] = {
        {{3, 2}, 1, 3},      // G major up a major second: A major
        {{3, -2}, 0, -2},    // C major down a major second: B flat major
        {{4, 1}, 0, 7},      // C major up an augmented unison: C sharp major
        {{1, 3}, 0, -3},     // up a minor third: E flat major
        {{2, 8}, -4, -4},    // octaves leave the key
        {{2, 5}, 6, 7},
    };
    for (const auto &c : cases) {
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
        asgnssv(score_ssv(c.t, {2, 1}, c.sharps)->u.ssv_p);
        EXPECT_EQ(orig_eff_key(1), c.expected) << c.t.num << " from " << c.sharps;
        EXPECT_EQ(eff_key(1), c.expected) << c.t.num << " from " << c.sharps;
        EXPECT_EQ(eff_key(0), c.expected) << c.t.num << " from " << c.sharps;
    }
    // useaccs hides the key; a staff without a normal clef has none.
    Mainllhc_p = Mainlltc_p = nullptr;
    initstructs();
    MAINLL *m_p = score_ssv({3, 2}, {2, 1}, 1);
    m_p->u.ssv_p->used[USEACCS] = 1;
    m_p->u.ssv_p->useaccs = 3;
    asgnssv(m_p->u.ssv_p);
    EXPECT_EQ(eff_key(1), 0);
    EXPECT_EQ(orig_eff_key(1), 3);
    m_p = score_ssv({3, 2}, {2, 1}, 1);
    m_p->u.ssv_p->used[STAFFLINES] = 1;
    m_p->u.ssv_p->stafflines = 5;
    m_p->u.ssv_p->showclef = 0;
    asgnssv(m_p->u.ssv_p);
    EXPECT_EQ(orig_eff_key(1), 0);
}

}  // namespace
