// Beam walkers, the side of partial beams, metric grouping and the beam
// levels at the end of a cross-staff beam.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/rational.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "postscript/beamnav.h"

namespace {

struct G {
    int basictime;
    int beamloc;
    int grpcont = NOTES;
    int grpvalue = NORMAL;
    int dots = 0;
    int breakbeam = 0;
    int stemdir = UP;
};

// One voice's list of groups, linked, on `staffno`.
std::vector<GRPSYL *> voice(std::deque<GRPSYL> &store, const std::vector<G> &shape, int staffno = 1,
                            int beamto = CS_SAME)
{
    std::vector<GRPSYL *> out;
    for (const G &s : shape) {
        store.emplace_back();
        GRPSYL *g_p = &store.back();
        g_p->staffno = static_cast<short>(staffno);
        g_p->vno = 1;
        g_p->basictime = static_cast<short>(s.basictime);
        g_p->fulltime = s.grpvalue == ZERO ? Zero : RATIONAL{1, s.basictime};
        g_p->beamloc = static_cast<short>(s.beamloc);
        g_p->grpcont = static_cast<short>(s.grpcont);
        g_p->grpvalue = static_cast<short>(s.grpvalue);
        g_p->grpsize = static_cast<short>(s.grpvalue == ZERO ? SMALL : NORMAL);
        g_p->dots = static_cast<short>(s.dots);
        g_p->breakbeam = static_cast<short>(s.breakbeam);
        g_p->stemdir = static_cast<short>(s.stemdir);
        g_p->beamto = static_cast<short>(beamto);
        if (!out.empty()) {
            out.back()->next = g_p;
            g_p->prev = out.back();
        }
        out.push_back(g_p);
    }
    return out;
}

void set_time(int num, int den)
{
    initstructs();
    Score.timenum = static_cast<short>(num);
    Score.timeden = static_cast<short>(den);
    Score.time = RATIONAL{num, den};
    rred(&Score.time);
    set_staffscale(0);
}

}  // namespace

// A grace group inside a beam of eighths is not one of its groups; a rest
// under the beam counts only for the walkers that ask for rests.
TEST(Beamnav, WalkersPassGraceGroupsAndRests)
{
    std::deque<GRPSYL> store;
    auto g = voice(store, {{8, STARTITEM}, {8, NOITEM, NOTES, ZERO}, {8, INITEM},
                           {8, INITEM, REST}, {8, ENDITEM}});
    GRPSYL *after_p = nullptr;
    EXPECT_EQ(nextbmgrp(g[0], g[0], after_p), g[2]);
    EXPECT_EQ(nextbmgrp(g[2], g[0], after_p), g[4]);
    EXPECT_EQ(next_bm_grp_w_rests(g[2], g[0], after_p), g[3]);
    EXPECT_EQ(nextbmgrp(g[4], g[0], after_p), after_p);
    EXPECT_EQ(prevbmgrp(g[4], g[0]), g[2]);
    EXPECT_EQ(prev_bm_grp_w_rests(g[4], g[0]), g[3]);
    EXPECT_EQ(prevbmgrp(g[2], g[0]), g[0]);
}

// Sides of partial beams: the ends point inwards; an inner group goes to
// the neighbour with more beams, after a sub-beam break away from it, and
// with equal neighbours undecided by the metre to the one with more dots
// (a tie goes left).
TEST(Beamnav, PartialBeamSides)
{
    set_time(4, 4);
    struct CASE {
        const char *what;
        std::vector<G> groups;
        int index;
        int side;
    };
    const CASE cases[] = {
        {"start", {{16, STARTITEM}, {16, ENDITEM}}, 0, 1},
        {"end", {{16, STARTITEM}, {16, ENDITEM}}, 1, -1},
        {"more beams right", {{8, STARTITEM}, {16, INITEM}, {16, ENDITEM}}, 1, 1},
        {"more beams left", {{16, STARTITEM}, {16, INITEM}, {8, ENDITEM}}, 1, -1},
        {"own break", {{16, STARTITEM}, {16, INITEM, NOTES, NORMAL, 0, 1}, {16, INITEM}, {16, ENDITEM}},
         1, -1},
        {"break before", {{16, STARTITEM}, {16, INITEM, NOTES, NORMAL, 0, 1}, {16, INITEM}, {16, ENDITEM}},
         2, 1},
        // 1/32 + 1/16: begins at 1/32 and ends at 3/32, on no unit above 1/16.
        {"dots right", {{32, STARTITEM}, {16, INITEM}, {32, ENDITEM, NOTES, NORMAL, 1}}, 1, 1},
        {"dots tie left", {{32, STARTITEM}, {16, INITEM}, {32, ENDITEM}}, 1, -1},
    };
    for (const CASE &c : cases) {
        std::deque<GRPSYL> store;
        auto g = voice(store, c.groups);
        EXPECT_EQ(pbeamside(g[c.index], g[0]), c.side) << c.what;
    }
}

// The metre decides a partial beam by the largest unit above the group's
// length that its start (side right) or end (side left) falls on.
TEST(Beamnav, MetricGrouping)
{
    struct CASE {
        const char *what;
        int num, den;
        std::vector<RATIONAL> times;
        std::vector<int> tuploc;   // empty: no tuplet
        int tupcont;
        int index;
        int ret, side;
    };
    const CASE cases[] = {
        // 4/4: units 1/2, 1/4, 1/8 ...; 3/16..1/4 ends a beat.
        {"ends a beat", 4, 4, {{3, 16}, {1, 16}, {3, 16}, {1, 16}}, {}, 0, 1, YES, -1},
        // 1/4..5/16 starts a beat.
        {"starts a beat", 4, 4, {{1, 4}, {1, 16}, {1, 8}}, {}, 0, 1, YES, 1},
        // 6/8: units 3/8, 1/8, 1/16; 1/8..3/16 starts an eighth.
        {"6/8 eighth start", 6, 8, {{1, 8}, {1, 16}, {1, 16}}, {}, 0, 1, YES, 1},
        {"6/8 eighth end", 6, 8, {{1, 16}, {1, 16}, {1, 8}}, {}, 0, 1, YES, -1},
        // 5/4: units 1/4, then 1/8; 1/8..3/16 starts an eighth.
        {"5/4", 5, 4, {{1, 8}, {1, 16}, {1, 16}}, {}, 0, 1, YES, 1},
        // A quarter at 1/8: no unit above 1/4 holds its start or end.
        {"undecided", 4, 4, {{1, 8}, {1, 4}, {1, 8}}, {}, 0, 1, NO, 0},
        // Triplet 8 16 16 16 16 (1/12 + 4 x 1/24 = 1/4), unit 1/12.
        {"tuplet start", 4, 4, {{1, 12}, {1, 24}, {1, 24}, {1, 24}, {1, 24}},
         {STARTITEM, INITEM, INITEM, INITEM, ENDITEM}, 3, 1, YES, 1},
        {"tuplet end", 4, 4, {{1, 12}, {1, 24}, {1, 24}, {1, 24}, {1, 24}},
         {STARTITEM, INITEM, INITEM, INITEM, ENDITEM}, 3, 2, YES, -1},
        // A triplet right before does not lengthen this one: 1/4..1/2 is the
        // tuplet, unit 1/12, and the middle eighth 1/3..5/12 lies on none
        // above its length.
        {"tuplet after tuplet", 4, 4, {{1, 12}, {1, 12}, {1, 12}, {1, 12}, {1, 12}, {1, 12}},
         {STARTITEM, INITEM, ENDITEM, STARTITEM, INITEM, ENDITEM}, 3, 4, NO, 0},
    };
    for (const CASE &c : cases) {
        set_time(c.num, c.den);
        std::deque<GRPSYL> store;
        std::vector<G> shape(c.times.size(), G{8, INITEM});
        auto g = voice(store, shape);
        for (size_t i = 0; i < g.size(); i++) {
            g[i]->fulltime = c.times[i];
            g[i]->tuploc = static_cast<short>(c.tuploc.empty() ? NOITEM : c.tuploc[i]);
            g[i]->tupcont = static_cast<short>(c.tupcont);
        }
        int side = 0;
        EXPECT_EQ(chkgroupings(&side, g[c.index]), c.ret) << c.what;
        EXPECT_EQ(side, c.side) << c.what;
    }
    std::deque<GRPSYL> store;
    auto g = voice(store, {{8, STARTITEM}, {16, NOITEM, NOTES, ZERO}, {8, ENDITEM}});
    int side = 0;
    EXPECT_EQ(chkgroupings(&side, g[1]), NO) << "grace";
}

namespace {

// A cross-staff beam: on the upper staff the notes of `upper` and spaces
// where the lower staff's notes are, and the reverse below.  Returns the
// upper list; *lower_p gets the lower one.
std::vector<GRPSYL *> cross_beam(std::deque<GRPSYL> &store, const std::vector<int> &basictimes,
                                 const std::vector<bool> &on_upper, int upperdir, int lowerdir,
                                 std::vector<GRPSYL *> *lower_p)
{
    std::vector<G> up, low;
    for (size_t i = 0; i < basictimes.size(); i++) {
        int loc = i == 0 ? STARTITEM : i + 1 == basictimes.size() ? ENDITEM : INITEM;
        up.push_back(G{basictimes[i], loc, on_upper[i] ? NOTES : SPACE, NORMAL, 0, 0, upperdir});
        low.push_back(G{basictimes[i], loc, on_upper[i] ? SPACE : NOTES, NORMAL, 0, 0, lowerdir});
    }
    auto u = voice(store, up, 1, CS_BELOW);
    auto l = voice(store, low, 2, CS_ABOVE);
    for (size_t i = 0; i < u.size(); i++) {
        u[i]->gs_p = l[i];
    }
    *lower_p = l;
    return u;
}

}  // namespace

// In a cross-staff beam the walkers go from a space to the notes it stands
// for on the other staff.  A beam level at the end of a stem-down group is
// counted from the bottom of its column, at a stem-up group from the top,
// so the same level lies on opposite sides: one beam space (5/72 inch) down
// from a stem-up end, up from a stem-down end.  Asking about another beam
// replaces the kept mesh; asking again about the first rebuilds it.
TEST(Beamnav, CrossStaffBeamLevels)
{
    set_time(4, 4);
    std::deque<GRPSYL> store;
    std::vector<GRPSYL *> al, bl;
    // Beam A: 8 above, then 16 below, 16 above, 16 below (ends stem up).
    auto a = cross_beam(store, {8, 16, 16, 16}, {true, false, true, false}, DOWN, UP, &al);
    // Beam B: 16 above, 16 below, 16 above (its sixteenth run begins stem
    // down, so that level sits on top of its columns).
    auto b = cross_beam(store, {16, 16, 16}, {true, false, true}, DOWN, UP, &bl);

    EXPECT_EQ(nextbmgrp(a[0], a[0], nullptr), al[1]);
    EXPECT_EQ(nextbmgrp(al[1], a[0], nullptr), a[2]);
    EXPECT_EQ(nextbmgrp(a[2], a[0], nullptr), al[3]);
    EXPECT_EQ(prevbmgrp(a[2], a[0]), al[1]);

    const double space = 5.0 / 72.0;
    EXPECT_NEAR(end_bm_offset(a[0], al[3], 8), 0.0, 1e-9);
    EXPECT_NEAR(end_bm_offset(a[0], al[3], 16), -space, 1e-9);
    EXPECT_NEAR(end_bm_offset(b[0], b[2], 16), space, 1e-9);
    EXPECT_NEAR(end_bm_offset(b[0], b[2], 8), 0.0, 1e-9);
    EXPECT_NEAR(end_bm_offset(a[0], al[3], 16), -space, 1e-9);
}
