// Group navigation on a hand-built main list: within a measure, across bar
// lines and score breaks, and around first and second endings.
#include <gtest/gtest.h>

#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/nav.h"

namespace {

// Groups stay owned here, also those no list holds.
std::vector<GRPSYL *> &Groups = *new std::vector<GRPSYL *>;

GRPSYL *grp(int vno, int grace = NORMAL, int cont = NOTES, RATIONAL len = One_fourth)
{
    GRPSYL *g_p = new GRPSYL{};
    Groups.push_back(g_p);
    g_p->vno = static_cast<short>(vno);
    g_p->grpvalue = static_cast<short>(grace);
    g_p->grpcont = static_cast<short>(cont);
    g_p->fulltime = grace == ZERO ? Zero : len;
    return g_p;
}

// Links groups into one voice's list.
GRPSYL *chain(std::initializer_list<GRPSYL *> groups)
{
    GRPSYL *prev_p = nullptr;
    GRPSYL *first_p = nullptr;
    for (GRPSYL *g_p : groups) {
        g_p->prev = prev_p;
        if (prev_p != nullptr) {
            prev_p->next = g_p;
        } else {
            first_p = g_p;
        }
        prev_p = g_p;
    }
    return first_p;
}

MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 1);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

MAINLL *staff(int staffno, GRPSYL *voice1)
{
    MAINLL *m_p = append(S_STAFF);
    m_p->u.staff_p->staffno = static_cast<short>(staffno);
    m_p->u.staff_p->groups_p[0] = voice1;
    return m_p;
}

MAINLL *bar(int endingloc)
{
    MAINLL *m_p = append(S_BAR);
    m_p->u.bar_p->bartype = SINGLEBAR;
    m_p->u.bar_p->endingloc = static_cast<short>(endingloc);
    return m_p;
}

class NavTest : public ::testing::Test {
protected:
    // m1 | score break | m2 | m3 (first ending) | m4 (second ending) | m5
    void SetUp() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        g1 = grp(1);
        g2 = grp(1);
        m1 = staff(1, chain({g1, g2}));
        staff(2, chain({grp(1)}));
        bar(NOITEM);
        append(S_FEED);
        MAINLL *cs_p = append(S_CLEFSIG);
        cs_p->u.clefsig_p->bar_p = new BAR{};
        grace = grp(1, ZERO);
        g3 = grp(1);
        m2 = staff(1, chain({grace, g3}));
        staff(2, chain({grp(1)}));
        bar(STARTITEM);
        g4 = grp(1);
        m3 = staff(1, chain({g4}));
        staff(2, chain({grp(1)}));
        bar(STARTITEM);
        g5 = grp(1);
        m4 = staff(1, chain({g5}));
        h4 = grp(1);
        m4s2 = staff(2, chain({h4}));
        bar(ENDITEM);
        g6 = grp(1);
        m5 = staff(1, chain({g6}));
        bar(NOITEM);
    }

    GRPSYL *g1, *g2, *grace, *g3, *g4, *g5, *g6, *h4;
    MAINLL *m1, *m2, *m3, *m4, *m4s2, *m5;
};

TEST_F(NavTest, NextWithinAndAcrossMeasures)
{
    MAINLL *pos = m1;
    EXPECT_EQ(nextgrpsyl(g1, &pos), g2);
    EXPECT_EQ(pos, m1);
    // Across the bar and the score break: the grace group comes first.
    EXPECT_EQ(nextgrpsyl(g2, &pos), grace);
    EXPECT_EQ(pos, m2);
    pos = m1;
    EXPECT_EQ(nextglobnongrace(g2, &pos), g3);
    EXPECT_EQ(pos, m2);
    // Into the first ending.
    EXPECT_EQ(nextgrpsyl(g3, &pos), g4);
    EXPECT_EQ(pos, m3);
    // The end of the first ending does not lead into the second.
    EXPECT_EQ(nextgrpsyl(g4, &pos), nullptr);
    pos = m4;
    EXPECT_EQ(nextgrpsyl(g5, &pos), g6);
    EXPECT_EQ(pos, m5);
    // The end of the piece.
    EXPECT_EQ(nextgrpsyl(g6, &pos), nullptr);
    // The next measure lacks the staff.
    pos = m4s2;
    EXPECT_EQ(nextgrpsyl(h4, &pos), nullptr);
}

TEST_F(NavTest, PrevWithinAndAcrossMeasures)
{
    MAINLL *pos = m1;
    EXPECT_EQ(prevgrpsyl(g2, &pos), g1);
    EXPECT_EQ(prevgrpsyl(g1, &pos), nullptr);
    // Back across the score break.
    pos = m2;
    EXPECT_EQ(prevgrpsyl(grace, &pos), g2);
    EXPECT_EQ(pos, m1);
    pos = m2;
    EXPECT_EQ(prevglobnongrace(g3, &pos), g2);
    // From the first and from the second ending: the measure before the first.
    pos = m3;
    EXPECT_EQ(prevgrpsyl(g4, &pos), g3);
    EXPECT_EQ(pos, m2);
    pos = m4;
    EXPECT_EQ(prevgrpsyl(g5, &pos), g3);
    EXPECT_EQ(pos, m2);
    // After the endings: the second ending.
    pos = m5;
    EXPECT_EQ(prevgrpsyl(g6, &pos), g5);
    EXPECT_EQ(pos, m4);
}

TEST(NavWithinMeasure, NeighboursOfTheSameKind)
{
    GRPSYL *a = grp(1);
    GRPSYL *gr = grp(1, ZERO);
    GRPSYL *r = grp(1, NORMAL, REST);
    GRPSYL *s = grp(1, NORMAL, SPACE);
    GRPSYL *gr2 = grp(1, ZERO);
    GRPSYL *b = grp(1);
    chain({a, gr, r, s, gr2, b});
    EXPECT_EQ(nextnongrace(a), r);
    EXPECT_EQ(nextnongrace(s), b);
    EXPECT_EQ(nextnongrace(b), nullptr);
    EXPECT_EQ(prevnongrace(b), s);
    EXPECT_EQ(prevnongrace(r), a);
    EXPECT_EQ(prevnongrace(a), nullptr);
    EXPECT_EQ(nextsimilar(a), b);
    EXPECT_EQ(nextsimilar(gr), gr2);
    EXPECT_EQ(prevsimilar(b), a);
    EXPECT_EQ(prevsimilar(gr2), gr);
    EXPECT_EQ(nextsamecont(a), gr);
    EXPECT_EQ(nextsamecont(r), nullptr);
    EXPECT_EQ(nextnonspace(r), gr2);
    EXPECT_EQ(nextnonspace(b), nullptr);
}

TEST(NavLookups, StaffChordAndTime)
{
    Mainllhc_p = Mainlltc_p = nullptr;
    MAINLL *chh_p = append(S_CHHEAD);
    GRPSYL *a = grp(1, NORMAL, NOTES, One_half);
    GRPSYL *gr = grp(1, ZERO);
    GRPSYL *b = grp(1, NORMAL, NOTES, One_half);
    chain({a, gr, b});
    GRPSYL *v2 = grp(2, NORMAL, NOTES, One);
    MAINLL *s1 = staff(1, nullptr);
    MAINLL *s2 = staff(2, nullptr);
    s2->u.staff_p->groups_p[0] = a;
    s2->u.staff_p->groups_p[1] = v2;
    bar(NOITEM);
    CHORD *c0 = new CHORD{};
    c0->starttime = Zero;
    CHORD *c1 = new CHORD{};
    c1->starttime = One_half;
    c0->ch_p = c1;
    chh_p->u.chhead_p->ch_p = c0;

    EXPECT_EQ(chmgrp2staffm(chh_p, b), s2);
    EXPECT_EQ(chmgrp2staffm(chh_p, v2), s2);
    EXPECT_DEATH(chmgrp2staffm(s2->next, b), "can't find staff in chmgrp2staffm");
    EXPECT_EQ(gs2ch(s2, b), c1);
    EXPECT_EQ(gs2ch(s2, a), c0);
    EXPECT_DEATH(gs2ch(s2->next, a), "missing chord head cell in gs2ch");
    c1->starttime = Three_fourths;
    EXPECT_DEATH(gs2ch(s2, b), "can't find chord in gs2ch");

    EXPECT_EQ(stafftime2firstgrp(s2->u.staff_p, Zero), a);
    EXPECT_EQ(stafftime2firstgrp(s2->u.staff_p, One_half), b);
    EXPECT_EQ(stafftime2firstgrp(s2->u.staff_p, One_fourth), nullptr);
    EXPECT_EQ(stafftime2firstgrp(s1->u.staff_p, Zero), nullptr);
}

}  // namespace
