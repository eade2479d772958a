// Whether cross-staff stems affect a tie, slur or bend.
#include <gtest/gtest.h>

#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "music/csstieslur.h"

namespace {

// Voice 1 of staff 1: two groups of two notes each, c5 over c4, the first
// note of the first group tied or slurred into the second group.
struct Fixture {
    NOTE n1[2], n2[2];
    GRPSYL g[2];
    STAFF staff;
    MAINLL node;
    SLURTO slur;
    STUFF item;

    Fixture()
    {
        initstructs();
        Score.staffs = 1;
        Staff[0].strinfo = nullptr;
        for (NOTE *n : {&n1[0], &n2[0]}) {
            n[0].letter = 'c';
            n[0].octave = 5;
            n[1].letter = 'c';
            n[1].octave = 4;
        }
        g[0].notelist = n1;
        g[1].notelist = n2;
        for (int i = 0; i < 2; i++) {
            g[i].grpcont = NOTES;
            g[i].nnotes = 2;
            g[i].staffno = 1;
            g[i].vno = 1;
            g[i].basictime = 4;
            g[i].fulltime = RATIONAL{1, 4};
        }
        g[0].next = &g[1];
        g[1].prev = &g[0];
        staff.staffno = 1;
        staff.groups_p[0] = &g[0];
        node.str = S_STAFF;
        node.u.staff_p = &staff;
        item.stuff_type = ST_TIESLUR;
        item.beggrp_p = &g[0];
        item.curveno = -1;
        CSSused = 1;
    }
    ~Fixture() { CSSused = 0; }
    int run(int begnote)
    {
        item.begnote_p = &n1[begnote];
        MAINLL *pos_p = &node;
        return css_affects_tieslurbend(&item, &pos_p);
    }
};

} // namespace

TEST(CssAffectsTieslurbend, Table)
{
    struct Case {
        int stemto1, idx1, stemto2, idx2;
        int begnote;   // 0 the upper note, 1 the lower
        int slur_to;   // -1 a tie; else the octave of a c the slur goes to
        int want;
        const char *what;
    } cases[] = {
        {CS_SAME, 0, CS_SAME, 0, 0, -1, NO, "no cross-staff stems"},
        {CS_ABOVE, 0, CS_SAME, 0, 0, -1, YES, "start note on the staff above"},
        {CS_ABOVE, 0, CS_SAME, 0, 1, -1, NO, "start note on its own staff"},
        {CS_BELOW, 1, CS_SAME, 0, 1, -1, YES, "start note on the staff below"},
        {CS_SAME, 0, CS_ABOVE, 0, 0, -1, YES, "tied-to note on the staff above"},
        {CS_SAME, 0, CS_ABOVE, 0, 1, -1, NO, "tied-to note on its own staff"},
        {CS_SAME, 0, CS_BELOW, 1, 0, 4, YES, "slur from c5 to c4 below"},
        {CS_SAME, 0, CS_BELOW, 1, 0, 5, NO, "slur from c5 to c5"},
        {CS_SAME, 0, CS_BELOW, 1, 0, 3, NO, "slur to a note not there"},
    };
    for (auto &c : cases) {
        Fixture f;
        f.g[0].stemto = (short)c.stemto1;
        f.g[0].stemto_idx = (short)c.idx1;
        f.g[1].stemto = (short)c.stemto2;
        f.g[1].stemto_idx = (short)c.idx2;
        if (c.slur_to >= 0) {
            f.slur.letter = 'c';
            f.slur.octave = (short)c.slur_to;
            f.n1[c.begnote].slurtolist = &f.slur;
            f.n1[c.begnote].nslurto = 1;
            f.item.curveno = 0;
        }
        EXPECT_EQ(f.run(c.begnote), c.want) << c.what;
    }
}

TEST(CssAffectsTieslurbend, NothingToWaitFor)
{
    Fixture f;
    f.g[1].stemto = CS_ABOVE;
    f.g[1].stemto_idx = 1;
    f.item.carryin = YES;
    EXPECT_EQ(f.run(0), NO);   // a piece carried in from the last score
    f.item.carryin = NO;
    CSSused = 0;
    EXPECT_EQ(f.run(0), NO);   // no cross-staff stems in the piece
    CSSused = 1;
    EXPECT_EQ(f.run(0), YES);
    // From the last group of the piece there is no end to test.
    f.g[1].stemto = CS_SAME;
    f.item.beggrp_p = &f.g[1];
    f.item.begnote_p = &f.n2[0];
    MAINLL *pos_p = &f.node;
    EXPECT_EQ(css_affects_tieslurbend(&f.item, &pos_p), NO);
}

TEST(CssAffectsTieslurbendDeath, NoteNotInGroup)
{
    Fixture f;
    NOTE stray;
    f.item.begnote_p = &stray;
    MAINLL *pos_p = &f.node;
    EXPECT_DEATH(css_affects_tieslurbend(&f.item, &pos_p), "can't find tied/slurred/bent note in group");
}
