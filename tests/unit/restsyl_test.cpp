// Spaces and the staff scale of the rest and syllable pass.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/symtbl.h"
#include "hlayout/finalgroup.h"
#include "hlayout/relxchord.h"
#include "hlayout/restsyl.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

class Restsyl : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
            init_symtbl();
        }
        initstructs();
        Mainllhc_p = Mainlltc_p = nullptr;
    }
    void TearDown() override
    {
        Mainllhc_p = Mainlltc_p = nullptr;
        Ignore_staffscale = 0;
        initstructs();
    }
    static MAINLL *append(int type)
    {
        MAINLL *m_p = newMAINLLstruct(type, 1);
        insertMAINLL(m_p, Mainlltc_p);
        return m_p;
    }
};

GRPSYL space(int uncompressible, float west, float padding)
{
    GRPSYL g;
    g.grpcont = SPACE;
    g.staffno = 1;
    g.vno = 1;
    g.uncompressible = static_cast<short>(uncompressible);
    g.c[RW] = west;
    g.padding = padding;
    return g;
}

// An uncompressible space is as wide as its own rule makes it, unless
// grace groups or a clef in front already took its west further out: that
// wider west stays.  Every space then loses its padding from the west.
TEST_F(Restsyl, SpacesKeepAWiderWest)
{
    GRPSYL plain = space(1, 0.0f, 0.0f);
    procspaces(&plain);
    const float half = plain.c[RE];
    EXPECT_GT(half, 0.0f);
    EXPECT_FLOAT_EQ(plain.c[RW], -half);

    struct CASE {
        const char *what;
        int uncompressible;
        float west, padding;
        float east_expected, west_expected;
    };
    const CASE cases[] = {
        {"widened by grace groups", 1, -0.5f, 0.0f, half, -0.5f},
        {"narrower west is replaced", 1, -0.001f, 0.0f, half, -half},
        {"padding after the widening", 1, -0.5f, 0.1f, half, -0.6f},
        {"compressible: only its padding", 0, 0.0f, 0.1f, 0.0f, -0.1f},
        {"compressible keeps its west", 0, -0.3f, 0.0f, 0.0f, -0.3f},
    };
    for (const CASE &c : cases) {
        GRPSYL g = space(c.uncompressible, c.west, c.padding);
        procspaces(&g);
        EXPECT_FLOAT_EQ(g.c[RE], c.east_expected) << c.what;
        EXPECT_FLOAT_EQ(g.c[RW], c.west_expected) << c.what;
    }
}

// Staff scale 0.5 on staff 1: a measure repeat keeps its fixed extent
// (a group of the same extent that is not one is scaled), and the
// cross-staff mark of 140 steps is taken off only on a visible staff,
// where the note steps were computed.
TEST_F(Restsyl, StaffScaleHalvesAndRemovesTheMark)
{
    MAINLL *ssv_m = append(S_SSV);
    ssv_m->u.ssv_p->context = C_STAFF;
    ssv_m->u.ssv_p->staffno = 1;
    ssv_m->u.ssv_p->staffscale = 0.5f;
    ssv_m->u.ssv_p->used[STAFFSCALE] = 1;

    auto measure = [](int visible, GRPSYL *first, GRPSYL *second) {
        MAINLL *m = append(S_STAFF);
        m->u.staff_p->staffno = 1;
        m->u.staff_p->visible = static_cast<short>(visible);
        m->u.staff_p->groups_p[0] = first;
        first->next = second;
        second->prev = first;
    };
    auto mrpt = [] {
        GRPSYL *g = new GRPSYL{};
        g->grpcont = NOTES;
        g->is_meas = 1;
        g->c[RE] = 0.01f;
        g->c[RW] = -0.01f;
        return g;
    };
    auto css = [](float east) {
        GRPSYL *g = new GRPSYL{};
        g->grpcont = NOTES;
        g->stemto = CS_ABOVE;
        g->stemto_idx = 0;
        g->nnotes = 2;
        g->notelist = new NOTE[2]{};
        g->notelist[0].stepsup = 145;
        g->notelist[0].ydotr = static_cast<float>(145.0 / 24.0);
        g->notelist[1].stepsup = 2;
        g->c[RE] = east;
        g->c[RW] = -east;
        return g;
    };
    GRPSYL *vis_mrpt = mrpt();
    GRPSYL *vis_css = css(0.01f);
    GRPSYL *invis_mrpt = mrpt();
    GRPSYL *invis_css = css(0.2f);
    measure(1, vis_mrpt, vis_css);
    measure(0, invis_mrpt, invis_css);

    Ignore_staffscale = 1;
    apply_staffscale();

    EXPECT_EQ(Ignore_staffscale, 0);
    EXPECT_FLOAT_EQ(vis_mrpt->c[RE], 0.01f);
    EXPECT_FLOAT_EQ(vis_mrpt->c[RW], -0.01f);
    EXPECT_FLOAT_EQ(invis_mrpt->c[RE], 0.01f);
    // Not a measure repeat, though it is as wide: halved.
    EXPECT_FLOAT_EQ(vis_css->c[RE], 0.005f);
    EXPECT_FLOAT_EQ(invis_css->c[RW], -0.1f);
    // Visible: the mark goes, ydotr (halved to 145/48) loses 0.5 x 140/24.
    EXPECT_EQ(vis_css->notelist[0].stepsup, 5);
    EXPECT_NEAR(vis_css->notelist[0].ydotr, 5.0 / 48.0, 1e-5);
    EXPECT_EQ(vis_css->notelist[1].stepsup, 2);
    // Invisible: no mark was added, none is taken off.
    EXPECT_EQ(invis_css->notelist[0].stepsup, 145);
    EXPECT_NEAR(invis_css->notelist[0].ydotr, 145.0 / 48.0, 1e-5);
}

}  // namespace

namespace {

// Two groups of one staff, left in an earlier chord: the left one reaches
// up to a step above its top note on the stem-down side, the right one
// down to a step below its bottom note on the stem-up side.
TEST_F(Restsyl, CollisionDanger)
{
    auto group = [](int vno, int stemdir, int top, int bottom) {
        GRPSYL *g = new GRPSYL{};
        g->staffno = 1;
        g->vno = static_cast<short>(vno);
        g->grpcont = NOTES;
        g->stemdir = static_cast<short>(stemdir);
        g->nnotes = 2;
        g->notelist = new NOTE[2]{};
        g->notelist[0].stepsup = static_cast<short>(top);
        g->notelist[1].stepsup = static_cast<short>(bottom);
        return g;
    };
    struct CASE {
        const char *what;
        GRPSYL *left;
        GRPSYL *right;
        int expected;
    };
    GRPSYL *space_p = group(2, UP, 0, 0);
    space_p->grpcont = SPACE;
    GRPSYL *mrpt_p = group(2, UP, 0, 0);
    mrpt_p->nnotes = 0;
    mrpt_p->is_meas = 1;
    GRPSYL *rest_p = group(2, UP, 0, 0);
    rest_p->grpcont = REST;
    rest_p->c[RN] = -0.2f;
    rest_p->c[RS] = -0.3f;
    const CASE cases[] = {
        {"up to -3 steps against down to -1 step", group(1, DOWN, -4, -6), group(2, UP, 2, 0), 0},
        {"up to -3 steps against down to -4 steps", group(1, DOWN, -4, -6), group(2, UP, 2, -3),
         1},
        {"the same voice always", group(1, DOWN, -10, -12), group(1, UP, 10, 8), 1},
        {"a space never", group(1, DOWN, 0, 0), space_p, 0},
        {"a measure repeat never", group(1, DOWN, 0, 0), mrpt_p, 0},
        {"a rest below the left group's reach", group(1, UP, 0, -2), rest_p, 0},
        {"a rest within the stem side", group(1, DOWN, 0, -2), rest_p, 1},
    };
    for (const CASE &c : cases) {
        EXPECT_EQ(collision_danger(c.left, c.right), c.expected) << c.what;
    }
}

// In 4/4 a count between two chords goes to the nearer one, a tie to the
// earlier; a count of 1 or less is the first chord.
TEST_F(Restsyl, ClosestChord)
{
    CHORD chords[3];
    chords[0].starttime = RATIONAL{0, 1};
    chords[1].starttime = RATIONAL{1, 4};
    chords[2].starttime = RATIONAL{1, 2};
    chords[0].ch_p = &chords[1];
    chords[1].ch_p = &chords[2];
    const struct {
        double count;
        int expected;
    } cases[] = {{0.5, 0}, {1.0, 0}, {1.4, 0}, {1.6, 1}, {2.5, 1}, {2.6, 2}, {3.0, 2}, {4.9, 2}};
    for (const auto &c : cases) {
        EXPECT_EQ(closestchord(c.count, &chords[0]), &chords[c.expected]) << c.count;
    }
}

}  // namespace
