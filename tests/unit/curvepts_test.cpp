// End points and shapes of ties, slurs, phrase marks, bends and slides on
// small hand-built measures.  Staff scale 1: a step is 1/24 inch, the
// standard pad 1/72 inch.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "vlayout/bendcurve.h"
#include "vlayout/curvepts.h"
#include "vlayout/curveshape.h"

namespace {

constexpr double STEP = 1.0 / 24.0;
constexpr double SPAD = 1.0 / 72.0;
constexpr double EPS = 1e-4;

// One measure of staff 1: groups of voice 1 (and optionally voice 2), each
// note with its own coordinate array.  Notes are laid out 0.05 inch to each
// side of the group's x unless a test moves them.
struct Measure {
    std::deque<std::array<float, NUMCTYPE>> coords;
    std::deque<std::vector<NOTE>> notes;
    std::deque<GRPSYL> groups;
    std::deque<SLURTO> slurs;
    STAFF staff;
    MAINLL node;
    std::vector<STUFF *> items;

    explicit Measure(bool tab = false)
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        initstructs();
        Score.staffs = 1;
        Score.scale = 1.0f;
        Score.pagewidth = 8.5f;
        Score.rightmargin = 0.5f;
        Staff[0].strinfo = nullptr;
        if (tab) {
            Staff[0].used[STAFFLINES] = 1;
            Staff[0].stafflines = 6;
            Staff[0].strinfo = const_cast<STRINGINFO *>(Guitar);
        }
        set_staffscale(1);
        staff.staffno = 1;
        node.str = S_STAFF;
        node.u.staff_p = &staff;
    }
    ~Measure()
    {
        for (STUFF *st_p : items) {
            free_crvlist(st_p->crvlist_p);
            delete st_p;
        }
        Staff[0].strinfo = nullptr;
        Staff[0].used[STAFFLINES] = 0;
    }

    // A group of voice v at x with notes at the given steps (top down).
    GRPSYL *add(double x, std::vector<int> steps, int stemdir, int v = 1, int basictime = 4)
    {
        groups.emplace_back();
        GRPSYL *g_p = &groups.back();
        g_p->grpcont = steps.empty() ? SPACE : NOTES;
        g_p->staffno = 1;
        g_p->vno = static_cast<short>(v);
        g_p->basictime = static_cast<short>(basictime);
        g_p->fulltime = RATIONAL{1, basictime};
        g_p->stemdir = static_cast<short>(stemdir);
        g_p->c[AX] = static_cast<float>(x);
        g_p->c[AW] = static_cast<float>(x - 0.05);
        g_p->c[AE] = static_cast<float>(x + 0.05);
        notes.emplace_back(steps.size());
        std::vector<NOTE> &ns = notes.back();
        for (size_t i = 0; i < steps.size(); i++) {
            coords.emplace_back();
            float *c = coords.back().data();
            c[RY] = static_cast<float>(steps[i] * STEP);
            c[RW] = -0.05f;
            c[RE] = 0.05f;
            c[AX] = static_cast<float>(x);
            c[AW] = static_cast<float>(x - 0.05);
            c[AE] = static_cast<float>(x + 0.05);
            ns[i].c = c;
            ns[i].stepsup = static_cast<short>(steps[i]);
            ns[i].letter = 'c';
            ns[i].octave = 4 + static_cast<int>(i);
        }
        g_p->nnotes = static_cast<short>(ns.size());
        g_p->notelist = ns.empty() ? nullptr : ns.data();
        if (!steps.empty()) {
            g_p->c[RN] = static_cast<float>(steps.front() * STEP + 0.05);
            g_p->c[RS] = static_cast<float>(steps.back() * STEP - 0.05);
        }
        GRPSYL *&head_p = staff.groups_p[v - 1];
        if (head_p == nullptr) {
            head_p = g_p;
        } else {
            GRPSYL *t_p = head_p;
            while (t_p->next != nullptr) {
                t_p = t_p->next;
            }
            t_p->next = g_p;
            g_p->prev = t_p;
        }
        return g_p;
    }

    STUFF *item(int type, GRPSYL *beg_p, GRPSYL *end_p, int note, int curveno)
    {
        auto *st_p = new STUFF{};
        st_p->stuff_type = static_cast<short>(type);
        st_p->beggrp_p = beg_p;
        st_p->endgrp_p = end_p;
        st_p->begnote_p = note >= 0 ? &beg_p->notelist[note] : nullptr;
        st_p->curveno = static_cast<short>(curveno);
        st_p->inputlineno = 7;
        st_p->next = staff.stuff_p;
        staff.stuff_p = st_p;
        items.push_back(st_p);
        return st_p;
    }

    // A slur target on note n of group g.
    void slur_to(GRPSYL *g_p, int n, char letter, int octave)
    {
        slurs.emplace_back();
        SLURTO *s_p = &slurs.back();
        s_p->letter = letter;
        s_p->octave = static_cast<short>(octave);
        g_p->notelist[n].slurtolist = s_p;
        g_p->notelist[n].nslurto = 1;
    }
};

// Links the last measure of one score, its bar, and the clefs of the next
// score (with their pseudo bar ending at bar_east) before the new measure,
// as the head of the main list.
struct ScoreStart {
    MAINLL bar_node, clef_node;
    BAR bar, pseudo;
    CLEFSIG cs;
    MAINLL *new_p;
    ScoreStart(MAINLL *old_p, MAINLL *new_staff_p, double bar_east) : new_p(new_staff_p)
    {
        bar_node.str = S_BAR;
        bar_node.u.bar_p = &bar;
        pseudo.c[AE] = static_cast<float>(bar_east);
        cs.bar_p = &pseudo;
        clef_node.str = S_CLEFSIG;
        clef_node.u.clefsig_p = &cs;
        old_p->next = &bar_node;
        bar_node.prev = old_p;
        bar_node.next = &clef_node;
        clef_node.prev = &bar_node;
        clef_node.next = new_p;
        new_p->prev = &clef_node;
        Mainllhc_p = old_p;
        Mainlltc_p = new_p;
    }
    ~ScoreStart()
    {
        new_p->prev = nullptr;
        Mainllhc_p = nullptr;
        Mainlltc_p = nullptr;
    }
};

std::vector<std::pair<double, double>> points(const STUFF *st_p)
{
    std::vector<std::pair<double, double>> v;
    for (const CRVLIST *p_p = st_p->crvlist_p; p_p != nullptr; p_p = p_p->next) {
        v.emplace_back(p_p->x, p_p->y);
    }
    return v;
}

// Every x strictly right of the one before, every value finite, the
// back links right.
void expect_sane(const STUFF *st_p)
{
    const CRVLIST *prev_p = nullptr;
    for (const CRVLIST *p_p = st_p->crvlist_p; p_p != nullptr; p_p = p_p->next) {
        EXPECT_TRUE(std::isfinite(p_p->x) && std::isfinite(p_p->y));
        EXPECT_EQ(p_p->prev, prev_p);
        if (prev_p != nullptr) {
            EXPECT_GT(p_p->x, prev_p->x);
        }
        prev_p = p_p;
    }
}

} // namespace

// A tie between two stem-down quarters, below: it starts at the group's x
// 1.7 steps under the note, and ends before the next head 1.7 steps under.
TEST(CurvePoints, TieBelowStemDown)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {-2}, DOWN);
    GRPSYL *g1 = m.add(2.0, {-2}, DOWN);
    g0->notelist[0].tiedir = DOWN;
    g0->c[RS] = -0.1f;
    STUFF *st_p = m.item(ST_TIESLUR, g0, g1, 0, -1);
    tieslur_points(&m.node, st_p);
    EXPECT_EQ(st_p->place, PL_BELOW);
    auto p = points(st_p);
    ASSERT_EQ(p.size(), 3u);
    // First: group x; y = -2 steps - 1.7 steps.
    EXPECT_NEAR(p[0].first, 1.0, EPS);
    EXPECT_NEAR(p[0].second, -3.7 * STEP, EPS);
    // Last: group x + the head's west (-0.05) - pad, less 2 pads; both
    // stems down, both notes last: 1.7 steps under the note too.
    EXPECT_NEAR(p[2].first, 2.0 - 0.05 - 3 * SPAD, EPS);
    EXPECT_NEAR(p[2].second, -3.7 * STEP, EPS);
    // Chord 0.908333 inch = 21.8 steps, level; the first bulge tried is
    // L x (3 - 1)/24 = 0.0756944 below the chord's middle.
    double len = 1.0 - 0.05 - 3 * SPAD;
    EXPECT_NEAR(p[1].first, 1.0 + len / 2.0, EPS);
    EXPECT_NEAR(p[1].second, -3.7 * STEP - len / 12.0, EPS);
    // The start group lies above the curve's start (-0.1 > -0.154167): its
    // clearance is -(-0.1 + 0.154167 + 1 step).
    EXPECT_NEAR(g0->c[AS], -(-0.1 + 3.7 * STEP + STEP), EPS);
    EXPECT_EQ(g0->curveflags, 1);
    EXPECT_EQ(g1->curveflags, 2);
    expect_sane(st_p);
}

// A tie between two stem-up notes bends down (opposite the stem), and from
// the last note of a stem-up group it starts 2 pads right of the head's
// middle, 1.7 steps under it.
TEST(CurvePoints, TieUpStemsBendsDown)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {3}, UP);
    GRPSYL *g1 = m.add(1.5, {3}, UP);
    STUFF *st_p = m.item(ST_TIESLUR, g0, g1, 0, -1);
    tieslur_points(&m.node, st_p);
    EXPECT_EQ(st_p->place, PL_BELOW);
    auto p = points(st_p);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_NEAR(p[0].first, 1.0 + 2 * SPAD, EPS);
    EXPECT_NEAR(p[0].second, 1.3 * STEP, EPS);
    // End note the last of a stem-up group, below: 2 pads left of its x,
    // 1.7 steps down.
    EXPECT_NEAR(p[2].first, 1.5 - 2 * SPAD, EPS);
    EXPECT_NEAR(p[2].second, 1.3 * STEP, EPS);
}

// A tie given "up" between stem-down notes starts beside the head's top.
TEST(CurvePoints, TieAboveStemDown)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    GRPSYL *g1 = m.add(1.5, {0}, DOWN);
    g0->notelist[0].tiedir = UP;
    STUFF *st_p = m.item(ST_TIESLUR, g0, g1, 0, -1);
    tieslur_points(&m.node, st_p);
    EXPECT_EQ(st_p->place, PL_ABOVE);
    auto p = points(st_p);
    // Case: stem down, above, first note: x + 2 pads, 1.7 steps up; the end
    // likewise 2 pads left of the end note.
    EXPECT_NEAR(p[0].first, 1.0 + 2 * SPAD, EPS);
    EXPECT_NEAR(p[0].second, 1.7 * STEP, EPS);
    EXPECT_NEAR(p[2].first, 1.5 - 2 * SPAD, EPS);
    EXPECT_NEAR(p[2].second, 1.7 * STEP, EPS);
    EXPECT_GT(p[1].second, 1.7 * STEP);
}

// A slur over a wide leap is steep: whatever the search does, the points
// run left to right, the middle lies between the ends, and the curve
// clears its ends outward.
TEST(CurvePoints, SlurOverLeapBends)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {-6}, UP);
    GRPSYL *g1 = m.add(1.3, {10}, DOWN);
    m.slur_to(g0, 0, 'c', 6);
    g1->notelist[0].octave = 6;
    STUFF *st_p = m.item(ST_TIESLUR, g0, g1, 0, 0);
    tieslur_points(&m.node, st_p);
    // A one-note stem-up group: bends down, below.
    EXPECT_EQ(st_p->place, PL_BELOW);
    auto p = points(st_p);
    ASSERT_EQ(p.size(), 3u);
    expect_sane(st_p);
    // First: stem up, below, last note: x + 2 pads, 1.7 steps under.
    EXPECT_NEAR(p[0].first, 1.0 + 2 * SPAD, EPS);
    // The chord rises 16 steps over about 0.27 inch, sine above 0.4: the
    // curve was bent below the chord (every middle point of the tries lies
    // on the curve's side).
    double t = (p[1].first - p[0].first) / (p[2].first - p[0].first);
    double chord_y = p[0].second + t * (p[2].second - p[0].second);
    EXPECT_LT(p[1].second, chord_y);
}

// A phrase mark above four groups with a high note in the middle: the ends
// sit 2 pads above the end groups, and the curve clears the high group.
TEST(CurvePoints, PhraseOverSeveralGroups)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    GRPSYL *g1 = m.add(1.4, {12}, DOWN);
    GRPSYL *g2 = m.add(1.8, {2}, DOWN);
    GRPSYL *g3 = m.add(2.2, {0}, DOWN);
    STUFF *st_p = m.item(ST_PHRASE, g0, g3, -1, 0);
    st_p->place = PL_ABOVE;
    phrase_points(&m.node, st_p);
    auto p = points(st_p);
    ASSERT_GE(p.size(), 3u);
    expect_sane(st_p);
    // First: c[RN] (0.05) + 2 pads, at x + 0.75 pad; last at x - 0.75 pad.
    // The ends may have moved up a whole number of steps (or a quarter).
    EXPECT_NEAR(p.front().first, 1.0 + 0.75 * SPAD, EPS);
    EXPECT_NEAR(p.back().first, 2.2 - 0.75 * SPAD, EPS);
    EXPECT_GE(p.front().second, 0.05 + 2 * SPAD - EPS);
    // The high group's top: 12 steps + 0.05; the curve passes 3 pads
    // above it at both of its sample points.
    CURVETRY ct;
    ct.mll_p = &m.node;
    ct.begin_p = g0;
    ct.end_p = g3;
    ct.place = PL_ABOVE;
    ct.first_p = st_p->crvlist_p;
    CRVLIST *last_p = st_p->crvlist_p;
    while (last_p->next != nullptr) {
        last_p = last_p->next;
    }
    ct.last_p = last_p;
    set_values(&ct);
    // Clearances are now on the groups; take them off to test the shape
    // against the groups alone.
    for (GRPSYL *g : {g1, g2}) {
        g->c[AN] = 0;
    }
    EXPECT_LE(stick_out(&ct), 0.0);
    EXPECT_EQ(g0->curveflags, 1);
    EXPECT_EQ(g1->curveflags, 3);
    EXPECT_EQ(g2->curveflags, 3);
    EXPECT_EQ(g3->curveflags, 2);
}

// A phrase starting at a space group starts halfstaffhi + 3 steps up,
// whatever the notes.
TEST(CurvePoints, PhraseFromSpace)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {}, UP);
    GRPSYL *g1 = m.add(1.5, {0}, DOWN);
    STUFF *st_p = m.item(ST_PHRASE, g0, g1, -1, 0);
    st_p->place = PL_ABOVE;
    phrase_points(&m.node, st_p);
    // Five lines: half staff 4/24 inch, and 3 steps.
    EXPECT_NEAR(st_p->crvlist_p->y, 7 * STEP, EPS);
}

// A long flat phrase becomes five points, the inner ones a fifth of the
// length in from the ends, at most 12 steps.
TEST(CurvePoints, LongCurvesFlatten)
{
    struct Case {
        double steps;   // length of the chord
        double inset;   // steps
    } cases[] = {{26, 5.2}, {70, 12}};
    for (const Case &c : cases) {
        Measure m;
        GRPSYL *g0 = m.add(1.0, {0}, DOWN);
        GRPSYL *g1 = m.add(1.0 + c.steps * STEP + 1.5 * SPAD, {0}, DOWN);
        STUFF *st_p = m.item(ST_PHRASE, g0, g1, -1, 0);
        st_p->place = PL_ABOVE;
        phrase_points(&m.node, st_p);
        auto p = points(st_p);
        ASSERT_EQ(p.size(), 5u) << c.steps;
        EXPECT_NEAR(p[1].first - p[0].first, c.inset * STEP, EPS) << c.steps;
        EXPECT_NEAR(p[4].first - p[3].first, c.inset * STEP, EPS) << c.steps;
        EXPECT_NEAR(p[1].second, p[3].second, EPS);
        expect_sane(st_p);
    }
}

TEST(CurveShape, BulgeValue)
{
    initstructs();
    set_staffscale(0);
    // Below 12 steps the low value, above 36 the high one, a line between.
    EXPECT_NEAR(bulge_value(6 * STEP, 12, 1, 36, 3), 1 * STEP, 1e-7);
    EXPECT_NEAR(bulge_value(40 * STEP, 12, 1, 36, 3), 3 * STEP, 1e-7);
    EXPECT_NEAR(bulge_value(24 * STEP, 12, 1, 36, 3), 2 * STEP, 1e-7);
}

// Guarded divisions: a chord of no length is level; a protrusion on a
// chord with no cosine is still recorded.
TEST(CurveShape, ZeroChord)
{
    initstructs();
    set_staffscale(0);
    GRPSYL g;
    CRVLIST a, b;
    a.x = b.x = 1.0f;
    a.y = b.y = 0.5f;
    a.next = &b;
    b.prev = &a;
    CURVETRY ct;
    ct.begin_p = &g;
    ct.first_p = &a;
    ct.last_p = &b;
    set_values(&ct);
    EXPECT_EQ(ct.length, 0.0);
    EXPECT_EQ(ct.sine, 0.0);
    EXPECT_EQ(ct.cosine, 1.0);
    ct.cosine = 0.0;
    g.c[AX] = 1.0f;
    set_protrusion(&ct, 1.0, 0.2);
    EXPECT_TRUE(std::isfinite(ct.left_protrusion));
    EXPECT_NEAR(ct.left_protrusion, 0.2, 1e-6);
}

// Points closer than 0.01 inch merge, but never below three points.
TEST(CurveShape, MergeKeepsThreePoints)
{
    struct Case {
        std::vector<double> xs;
        size_t want;
    } cases[] = {
        {{1.0, 1.005, 2.0}, 3},
        {{1.0, 1.5, 1.505, 2.0}, 3},
        {{1.0, 1.005, 1.5, 1.505, 2.0}, 3},
        {{1.0, 1.3, 1.5, 1.505, 2.0}, 4},
    };
    for (const Case &c : cases) {
        Measure m;
        GRPSYL *g0 = m.add(1.0, {0}, DOWN);
        std::vector<CRVLIST *> pts;
        for (double x : c.xs) {
            auto *p_p = new CRVLIST{};
            p_p->x = static_cast<float>(x);
            p_p->y = 0.3f;
            if (!pts.empty()) {
                pts.back()->next = p_p;
                p_p->prev = pts.back();
            }
            pts.push_back(p_p);
        }
        final_touches(&m.node, g0, g0, pts[0], PL_ABOVE);
        size_t n = 0;
        for (CRVLIST *p_p = pts[0]; p_p != nullptr; p_p = p_p->next) {
            n++;
        }
        EXPECT_EQ(n, c.want) << c.xs.size();
        free_crvlist(pts[0]);
    }
}

// A steep three-point curve whose middle goes left of its start is put back
// between its ends by the search; and redo_steep leaves both ends outward.
TEST(CurveShape, RedoSteep)
{
    initstructs();
    set_staffscale(0);
    CRVLIST a, mid, b;
    a.x = 1.0f;
    a.y = 0.0f;
    b.x = 1.2f;
    b.y = 0.5f;
    mid.x = 1.1f;
    mid.y = 0.25f;
    a.next = &mid;
    mid.prev = &a;
    mid.next = &b;
    b.prev = &mid;
    redo_steep(&a, &b, PL_ABOVE);
    // w = 0.1, h = 0.5: t solves 4t^3 - 1.5t^2 - 0.04t + 0.005 = 0 in
    // [0, 0.25]: t = 0.0523; the middle goes to (1.1, 0.5 - t).
    double t = mid.y;
    t = 0.5 - t;
    EXPECT_NEAR(4 * t * t * t - 1.5 * t * t - 0.04 * t + 0.005, 0.0, 2e-3);
    EXPECT_NEAR(mid.x, 1.1, EPS);
}

// The middle point of a big bulge on a steep chord stays between the ends,
// so the curve can always be read as a height over x.
TEST(CurveShape, MiddleStaysBetweenEnds)
{
    initstructs();
    set_staffscale(0);
    GRPSYL g;
    CRVLIST a, mid, b;
    a.x = 1.0f;
    b.x = 1.1f;
    b.y = 1.0f;
    a.next = &mid;
    mid.prev = &a;
    mid.next = &b;
    b.prev = &mid;
    CURVETRY ct;
    ct.begin_p = ct.end_p = &g;   // nothing under the curve: the first bulge fits
    ct.first_p = &a;
    ct.last_p = &b;
    set_values(&ct);
    ct.minbulge = ct.maxbulge = 0.5;
    ASSERT_EQ(try_bulge(&ct), 1);
    // Square to the chord the point would be at x = 1.05 - 0.5 x 0.995.
    EXPECT_GT(mid.x, a.x);
    EXPECT_LT(mid.x, b.x);
    EXPECT_NEAR(mid.x, 1.0 + 0.05 * 0.1, 1e-6);
}

// Where nothing clears within the bound on tries, the least protruding
// shape is used, with a debug note, and the run goes on.
TEST(CurveShape, NoShapeClears)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    GRPSYL *g1 = m.add(1.5, {0}, DOWN);
    GRPSYL *g2 = m.add(2.0, {0}, DOWN);
    g1->c[RN] = 50.0f;   // far above anything 200 steps can reach
    STUFF *st_p = m.item(ST_PHRASE, g0, g2, -1, 0);
    st_p->place = PL_ABOVE;
    int saved = Debuglevel;
    Debuglevel = 32;
    testing::internal::CaptureStderr();
    phrase_points(&m.node, st_p);
    std::string err = testing::internal::GetCapturedStderr();
    Debuglevel = saved;
    EXPECT_NE(err.find("clears the notes in no shape tried"), std::string::npos) << err;
    ASSERT_NE(st_p->crvlist_p, nullptr);
    expect_sane(st_p);
}

// Coordinates that are not numbers never reach the point list.
TEST(CurveShape, NoNanReachesPoints)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    GRPSYL *g1 = m.add(1.5, {0}, DOWN);
    g1->c[RN] = NAN;
    g1->c[AX] = NAN;
    STUFF *st_p = m.item(ST_PHRASE, g0, g1, -1, 0);
    st_p->place = PL_ABOVE;
    phrase_points(&m.node, st_p);
    expect_sane(st_p);
}

// A phrase over 64 notes leaping up and down two octaves finishes quickly.
TEST(CurveShape, LongPhraseOverLeapsIsBounded)
{
    Measure m;
    std::vector<GRPSYL *> gs;
    for (int i = 0; i < 64; i++) {
        gs.push_back(m.add(0.5 + i * 0.1, {i % 2 == 0 ? -8 : 14}, i % 2 == 0 ? UP : DOWN, 1, 16));
    }
    STUFF *st_p = m.item(ST_PHRASE, gs.front(), gs.back(), -1, 0);
    st_p->place = PL_ABOVE;
    auto start = std::chrono::steady_clock::now();
    phrase_points(&m.node, st_p);
    auto secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(secs, 5.0);
    expect_sane(st_p);
}

// A carried-in tie whose group's west lies left of where the piece starts
// still ends a step right of its start.
TEST(CurvePoints, CarriedInEndsRightOfStart)
{
    Measure m;
    // The previous score's measure, with the piece that is continued; its
    // bar; the new score's clefs with a pseudo bar far right.
    Measure before;
    GRPSYL *p0 = before.add(0.5, {0}, DOWN);
    STUFF *co_p = before.item(ST_TIESLUR, p0, nullptr, 0, -1);
    ScoreStart start(&before.node, &m.node, 3.0);

    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    STUFF *st_p = m.item(ST_TIESLUR, g0, nullptr, 0, -1);
    st_p->carryin = YES;
    st_p->costuff_p = co_p;
    tieslur_points(&m.node, st_p);
    auto p = points(st_p);
    ASSERT_EQ(p.size(), 3u);
    // The pseudo bar is right of the group: the start is at most 5 steps
    // left of the group's west, 0.95 - 5 steps; it is capped there only
    // when the bar is further left, so here it is 3.0 - 0.12.
    EXPECT_NEAR(p[0].first, 3.0 - 0.12, EPS);
    EXPECT_NEAR(p[2].first, p[0].first + STEP, EPS);
    expect_sane(st_p);
}

// A carried-in tie above the first note of its group ends at the note's x.
TEST(CurvePoints, CarriedInTieAtNote)
{
    Measure m;
    Measure before;
    GRPSYL *p0 = before.add(0.5, {0}, DOWN);
    STUFF *co_p = before.item(ST_TIESLUR, p0, nullptr, 0, -1);
    p0->notelist[0].tiedir = UP;
    ScoreStart start(&before.node, &m.node, 0.7);

    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    STUFF *st_p = m.item(ST_TIESLUR, g0, nullptr, 0, -1);
    st_p->carryin = YES;
    st_p->costuff_p = co_p;
    tieslur_points(&m.node, st_p);
    EXPECT_EQ(st_p->place, PL_ABOVE);
    auto p = points(st_p);
    // Start: 0.7 - 0.12 = 0.58, not left of 0.95 - 5 steps = 0.741667.
    EXPECT_NEAR(p[0].first, 0.95 - 5 * STEP, EPS);
    // Stem down, above, first note: 1.7 steps above the note.
    EXPECT_NEAR(p[0].second, 1.7 * STEP, EPS);
    EXPECT_NEAR(p[2].first, 1.0, EPS);
}

TEST(CurvePoints, BulgeDirection)
{
    struct Case {
        std::vector<int> steps;
        int stemdir, note, tiedir, grace_next, other_voice;
        int want;
        const char *what;
    } cases[] = {
        {{0}, UP, 0, DOWN, 0, 0, DOWN, "given direction"},
        {{0}, UP, 0, UNKNOWN, 0, 0, DOWN, "one note: opposite the stem"},
        {{0}, DOWN, 0, UNKNOWN, 0, 0, UP, "one note stem down"},
        {{0}, UP, 0, UNKNOWN, 0, 1, UP, "other voice sounding: the stem's"},
        {{4, 2, 0}, UP, 0, UNKNOWN, 0, 0, UP, "top note of a stem-up chord"},
        {{4, 2, 0}, UP, 2, UNKNOWN, 0, 0, DOWN, "bottom note of a stem-up chord"},
        {{4, 2, 0}, DOWN, 2, UNKNOWN, 0, 0, DOWN, "bottom note of a stem-down chord"},
        {{4, 2, 0}, DOWN, 1, UNKNOWN, 0, 0, UP, "inner note of a stem-down chord"},
        {{0}, UP, 0, UNKNOWN, 1, 0, UP, "grace before a stem-down group"},
    };
    for (const Case &c : cases) {
        Measure m;
        GRPSYL *g0 = m.add(1.0, c.steps, c.stemdir, 1, 4);
        if (c.grace_next) {
            g0->grpvalue = ZERO;
            g0->fulltime = Zero;
            m.add(1.5, {0}, DOWN);
        }
        if (c.other_voice) {
            m.add(1.0, {-4}, DOWN, 2);
        }
        g0->notelist[c.note].tiedir = static_cast<short>(c.tiedir);
        EXPECT_EQ(bulge_direction(&m.node, g0, c.note, -1), c.want) << c.what;
    }
}

// Which accidentals of the chord stop a curve ending at the note at step 0.
TEST(CurvePoints, TieslurxAccidentals)
{
    struct Case {
        int k;          // step of the other note above the end note
        int acc;        // code of its accidental in font 117
        int place;
        bool blocks;
    } cases[] = {
        {1, 56, PL_ABOVE, true},    {2, 57, PL_ABOVE, true},  {3, 56, PL_ABOVE, true},
        {3, 57, PL_ABOVE, false},   {4, 56, PL_ABOVE, false}, {-1, 57, PL_ABOVE, true},
        {-1, 56, PL_BELOW, true},   {-3, 59, PL_BELOW, true}, {-5, 56, PL_BELOW, false},
        {-2, 56, PL_ABOVE, false},  {1, 55, PL_ABOVE, false}, {-2, 58, PL_BELOW, false},
    };
    for (const Case &c : cases) {
        Measure m;
        std::vector<int> steps = c.k > 0 ? std::vector<int>{c.k, 0} : std::vector<int>{0, c.k};
        GRPSYL *g = m.add(2.0, steps, DOWN);
        g->padding = 0.01f;
        NOTE *end_p = c.k > 0 ? &g->notelist[1] : &g->notelist[0];
        NOTE *other_p = c.k > 0 ? &g->notelist[0] : &g->notelist[1];
        other_p->acclist[0] = static_cast<char>(117);
        other_p->acclist[1] = static_cast<char>(c.acc);
        double pad = vvpath(1, 1, PAD)->pad;
        double want = c.blocks ? 1.95 + 0.01 + pad : 2.0 - 0.05 - SPAD;
        EXPECT_NEAR(tieslurx(g, end_p, c.place), want, EPS) << c.k << " " << c.acc;
    }
}

TEST(CurvePoints, InnerAdj)
{
    struct Case {
        std::vector<int> steps;
        int note, place;
        double want;
    } cases[] = {
        {{4, 0}, 1, PL_BELOW, 0.0},          // two notes: never
        {{4, 2, 0}, 0, PL_ABOVE, 0.0},       // outer note
        {{4, 2, 0}, 1, PL_ABOVE, 0.1},       // room above
        {{4, 2, 0}, 1, PL_BELOW, -0.1},      // room below
        {{4, 1, 0}, 1, PL_BELOW, 0.0},       // a step below: no room
        {{2, 1, -3}, 1, PL_ABOVE, 0.0},      // a step above: no room
    };
    for (const Case &c : cases) {
        Measure m;
        GRPSYL *g = m.add(1.0, c.steps, DOWN);
        EXPECT_NEAR(inner_adj(g, &g->notelist[c.note], 0.1, c.place), c.want, 1e-9);
    }
}

// A bend 5 steps wide is 0.35 x 2.7 steps high; one 10 steps wide 2.7.
TEST(BendPoints, HeightByWidth)
{
    struct Case {
        double width;   // steps between the ends
        double height;  // steps
    } cases[] = {{5, 0.35 * 2.7}, {7, 0.65 * 2.7}, {10, 2.7}};
    for (const Case &c : cases) {
        Measure m(true);
        GRPSYL *g0 = m.add(1.0, {0}, DOWN);
        // Stem down, above, first note: ends 2 pads inside the heads.
        GRPSYL *g1 = m.add(1.0 + 4 * SPAD + c.width * STEP, {0}, DOWN);
        g0->notelist[0].letter = 0;
        g1->notelist[0].letter = 0;
        m.slur_to(g0, 0, 0, 0);
        STUFF *st_p = m.item(ST_BEND, g0, g1, 0, 0);
        bend_points(&m.node, st_p);
        auto p = points(st_p);
        ASSERT_EQ(p.size(), 3u);
        EXPECT_EQ(st_p->place, PL_ABOVE);
        EXPECT_NEAR(p[2].first - p[0].first, c.width * STEP, EPS);
        EXPECT_NEAR(p[1].second - p[0].second, c.height * STEP, EPS) << c.width;
        EXPECT_NEAR(p[1].first, (p[0].first + p[2].first) / 2, EPS);
    }
}

// A bend whose ends differ in height peaks square to the chord.
TEST(BendPoints, PeakSquareToChord)
{
    Measure m(true);
    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    GRPSYL *g1 = m.add(1.5, {4}, DOWN);
    g0->notelist[0].letter = 0;
    g1->notelist[0].letter = 0;
    m.slur_to(g0, 0, 0, 0);
    STUFF *st_p = m.item(ST_BEND, g0, g1, 0, 0);
    bend_points(&m.node, st_p);
    auto p = points(st_p);
    ASSERT_EQ(p.size(), 3u);
    double mx = (p[0].first + p[2].first) / 2, my = (p[0].second + p[2].second) / 2;
    double cx = p[2].first - p[0].first, cy = p[2].second - p[0].second;
    double ox = p[1].first - mx, oy = p[1].second - my;
    EXPECT_NEAR(ox * cx + oy * cy, 0.0, 1e-5);
    // Width about 0.5 inch, over 3.5 x 2.7 steps: 2.7 steps from the middle.
    EXPECT_NEAR(std::hypot(ox, oy), 2.7 * STEP, 1e-4);
    EXPECT_GT(oy, 0.0);
}

// On a tablature string, a slide from fret 5 to fret 3 falls two steps,
// from 3 to 5 it rises.
TEST(TabslurPoints, FretSlant)
{
    for (int up = 0; up < 2; up++) {
        Measure m(true);
        GRPSYL *g0 = m.add(1.0, {0}, DOWN);
        GRPSYL *g1 = m.add(1.5, {0}, DOWN);
        g0->notelist[0].letter = 1;
        g1->notelist[0].letter = 1;
        g0->notelist[0].acclist[0] = static_cast<char>(up ? 3 : 5);
        g1->notelist[0].acclist[0] = static_cast<char>(up ? 5 : 3);
        m.slur_to(g0, 0, 1, 0);
        STUFF *st_p = m.item(ST_TABSLUR, g0, g1, 0, 0);
        tabslur_points(&m.node, st_p);
        auto p = points(st_p);
        ASSERT_EQ(p.size(), 2u);
        // From the head's east + pad to the next head's west (-0.05 - pad,
        // tablature) less a pad.
        EXPECT_NEAR(p[0].first, 1.05 + SPAD, EPS);
        EXPECT_NEAR(p[1].first, 1.5 - 0.05 - 2 * SPAD, EPS);
        EXPECT_NEAR(p[1].second - p[0].second, up ? 2 * STEP : -2 * STEP, EPS);
        EXPECT_EQ(st_p->place, PL_ABOVE);
    }
}

// A slide from a note to the same note is refused.
TEST(TabslurPoints, SameNoteRefused)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    GRPSYL *g1 = m.add(1.5, {0}, DOWN);
    g1->inputfile = "slide.qev";
    g1->inputlineno = 4;
    m.slur_to(g0, 0, 'c', 4);
    STUFF *st_p = m.item(ST_TABSLUR, g0, g1, 0, 0);
    EXPECT_EXIT(tabslur_points(&m.node, st_p), testing::ExitedWithCode(1),
                "can't slide to the same note");
}

// Slides in from and out to no note: 1/8 inch beside the head, a step of
// rise, Stdpad higher or lower beside a displaced neighbour.
TEST(NowhereSlide, Table)
{
    struct Case {
        int octave;
        bool neighbour;     // the second's other note displaced that way
        double y1, y2;      // steps from the note
        bool west;
    } cases[] = {
        {IN_UPWARD, false, -1, 0, true},
        {IN_UPWARD, true, -1 + 1.0 / 3, 1.0 / 3, true},
        {IN_DOWNWARD, false, 1, 0, true},
        {OUT_UPWARD, false, 0, 1, false},
        {OUT_DOWNWARD, false, 0, -1, false},
        {OUT_DOWNWARD, true, 1.0 / 3, -1 + 1.0 / 3, false},
    };
    for (const Case &c : cases) {
        Measure m;
        bool below = c.octave == IN_UPWARD || c.octave == OUT_DOWNWARD;
        GRPSYL *g = m.add(1.0, below ? std::vector<int>{1, 0} : std::vector<int>{2, 1}, UP);
        int n = below ? 0 : 1;
        NOTE *other_p = &g->notelist[below ? 1 : 0];
        if (c.neighbour) {
            // Left of the note for slides in, right for slides out.
            other_p->c[RX] = c.west ? -0.1f : 0.1f;
        }
        m.slur_to(g, n, 0, c.octave);
        STUFF *st_p = m.item(ST_TIESLUR, g, nullptr, n, 0);
        tieslur_points(&m.node, st_p);
        auto p = points(st_p);
        ASSERT_EQ(p.size(), 2u);
        double ny = g->notelist[n].c[RY];
        // notehorz: the head's edge -0.05 / +0.05, a pad, and 10/72 more.
        double edge = c.west ? 1.0 - 0.05 - SPAD - 10 * SPAD : 1.0 + 0.05 + SPAD + 10 * SPAD;
        EXPECT_NEAR(c.west ? p[0].first : p[1].first, edge, EPS) << c.octave;
        EXPECT_NEAR(p[1].first - p[0].first, 0.125, EPS);
        EXPECT_NEAR(p[0].second, ny + c.y1 * STEP, EPS) << c.octave << c.neighbour;
        EXPECT_NEAR(p[1].second, ny + c.y2 * STEP, EPS) << c.octave << c.neighbour;
        EXPECT_EQ(st_p->place, PL_ABOVE);
    }
}

TEST(CurvePoints, InternalErrors)
{
    Measure m;
    GRPSYL *g0 = m.add(1.0, {0}, DOWN);
    STUFF *ph_p = m.item(ST_PHRASE, g0, nullptr, -1, 0);
    EXPECT_DEATH(phrase_points(&m.node, ph_p), "no group associated with phrase");
    STUFF *ts_p = m.item(ST_TIESLUR, nullptr, nullptr, -1, -1);
    EXPECT_DEATH(tieslur_points(&m.node, ts_p), "no group associated with tie/slur");
    // A carried-in piece with no clefs before it.
    STUFF *ci_p = m.item(ST_TIESLUR, g0, nullptr, 0, -1);
    ci_p->carryin = YES;
    g0->notelist[0].tiedir = UP;
    EXPECT_DEATH(tieslur_points(&m.node, ci_p), "failed to find costaff_p's mainll");
}
