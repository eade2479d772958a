// Group placement, heads and dots inside groups, and accidental stacking.
// Every expected value is worked out by hand from the head and accidental
// sizes of music font 117 at 12 points: quarter head "4n" 0.112 wide and
// 0.091 high, half head "2n" 0.118, double whole 0.147; sharp 0.12 wide
// (ascent 0.143, descent 0.143), flat 0.104 (0.166, 0.070), natural 0.095
// (0.131, 0.132), double sharp 0.123 (0.061, 0.061), double flat 0.184
// (0.166, 0.070); the dot 0.062 wide.  ADJ = 7/720 = 0.0097222.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/accidentals.h"
#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/rectab.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "hlayout/accstack.h"
#include "hlayout/procbunch.h"
#include "hlayout/setgrps.h"
#include "text/charnames.h"
#include "text/fontdata.h"
#include "text/fonts.h"

namespace {

constexpr double EPS = 2e-6;
constexpr int QUARTER_HEAD = 38;  // "4n"
constexpr int HALF_HEAD = 37;     // "2n"
constexpr int DBLWHOLE_HEAD = 35;

void setup()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
    initstructs();
    Score.staffs = 1;
    Staff[0].strinfo = nullptr;
    set_staffscale(0);
    init_rectab();
}

// Groups and notes that stay where they are while a test runs.
struct Store {
    std::deque<GRPSYL> groups;
    std::deque<std::vector<NOTE>> notes;
    std::deque<std::vector<float>> coords;
};

// A group of staff 1 with notes on these steps (top down) under the
// treble clef (step 0 is b4); accs gives each note's standard accidental
// letter, or ' ' for none.
GRPSYL *group(Store &st, int vno, std::vector<int> steps, int stemdir, int basictime = 4,
              std::string accs = "")
{
    st.notes.emplace_back(steps.size());
    std::vector<NOTE> &notes = st.notes.back();
    for (size_t i = 0; i < steps.size(); i++) {
        st.coords.emplace_back(NUMCTYPE, 0.0f);
        NOTE &n = notes[i];
        n.c = st.coords.back().data();
        n.stepsup = (short)steps[i];
        int pos = steps[i] + 34;  // c of octave 0 is 0
        n.letter = "cdefgab"[(pos % 7 + 7) % 7];
        n.octave = pos >= 0 ? pos / 7 : -1;
        n.headfont = FONT_MUSIC0;
        n.headchar = basictime == 2 ? HALF_HEAD : basictime == 0 ? DBLWHOLE_HEAD : QUARTER_HEAD;
        n.c[RY] = steps[i] / 24.0f;
        n.c[RN] = n.c[RY] + 0.0455f;
        n.c[RS] = n.c[RY] - 0.0455f;
        if (i < accs.size() && accs[i] != ' ') {
            standard_to_acclist(accs[i], n.acclist);
        }
    }
    st.groups.emplace_back();
    GRPSYL *g = &st.groups.back();
    g->grpcont = NOTES;
    g->staffno = 1;
    g->vno = g->pvno = (short)vno;
    g->basictime = (short)basictime;
    g->fulltime = RATIONAL{1, basictime > 0 ? basictime : 1};
    g->stemdir = (short)stemdir;
    g->stemlen = -1;
    g->notelist = notes.data();
    g->nnotes = (short)steps.size();
    g->accs_placed = 1;
    return g;
}

// Places one group alone.
void place_alone(GRPSYL *g)
{
    proc1or2voices(nullptr, nullptr, g, nullptr, 0);
}

}  // namespace

TEST(Procbunch, HeadsOnTheWrongSideOfTheStem)
{
    // W/2 = 0.056.  Stem up: a wrong head's west is W/2 - ADJ = 0.0462778,
    // its x 0.0462778 + 0.056.  Stem down: its east is ADJ - W/2.
    struct Case {
        std::vector<int> steps;
        int stemdir;
        std::vector<double> rx;
    } cases[] = {
        {{3, 2, 1}, UP, {0, 0.1022778, 0}},          // c5 d5 e5: d5 right of the stem
        {{-2, -3}, DOWN, {0, -0.1022778}},           // a4 g4: g4 left of the stem
        {{3, 2}, UP, {0.1022778, 0}},                // e5 d5 up: the bottom is normal
        {{3, 2}, DOWN, {0, -0.1022778}},             // down: the top is normal
        {{4, 3, 2}, UP, {0, 0.1022778, 0}},          // a cluster alternates
        {{5, 1}, UP, {0, 0}},                        // a third: both normal
    };
    for (auto &c : cases) {
        setup();
        Store st;
        GRPSYL *g = group(st, 1, c.steps, c.stemdir);
        place_alone(g);
        for (size_t i = 0; i < c.rx.size(); i++) {
            EXPECT_NEAR(g->notelist[i].c[RX], c.rx[i], EPS) << "note " << i;
        }
    }
    // The wrong head's east on a down stem is ADJ - W/2 = -0.0462778.
    setup();
    Store st;
    GRPSYL *g = group(st, 1, {-2, -3}, DOWN);
    place_alone(g);
    EXPECT_NEAR(g->notelist[1].c[RE], -0.0462778, EPS);
    EXPECT_NEAR(g->stemx, -0.056, EPS);
}

TEST(Procbunch, DotsOfASecondGoBelowAndPastTheWrongHead)
{
    // d5 e5 dotted, stem up: e5 (step 3) keeps its space, d5 (step 2) takes
    // the space below, step 1.  e5 stands right of the stem (east 0.1582778,
    // beyond W/2) on its dot's step, so the dots move past it:
    // xdotr = 0.056 + 1/72 + 0.031 + (0.112 - ADJ) = 0.2031667.
    setup();
    Store st;
    GRPSYL *g = group(st, 1, {3, 2}, UP);
    g->dots = 1;
    place_alone(g);
    EXPECT_NEAR(g->notelist[0].ydotr, 3 / 24.0, EPS);
    EXPECT_NEAR(g->notelist[1].ydotr, 1 / 24.0, EPS);
    EXPECT_NEAR(g->xdotr, 0.2031667, EPS);

    // c5 e5 g5 (steps 1, 3, 5, all spaces): each dot beside its note, clear
    // of the heads: xdotr = 0.056 + 1/72 + 0.031 = 0.1008889.
    setup();
    Store st2;
    GRPSYL *g2 = group(st2, 1, {5, 3, 1}, UP);
    g2->dots = 1;
    place_alone(g2);
    EXPECT_NEAR(g2->notelist[0].ydotr, 5 / 24.0, EPS);
    EXPECT_NEAR(g2->notelist[2].ydotr, 1 / 24.0, EPS);
    EXPECT_NEAR(g2->xdotr, 0.1008889, EPS);
}

TEST(Setgrps, TwoVoicesAtOneX)
{
    struct Case {
        const char *what;
        int step1, bt1, step2, bt2;
        double rx1, rx2;
    } cases[] = {
        // g5 over c5, four steps apart: one x, no shift.
        {"apart", 5, 4, 1, 4, 0, 0},
        // e5 over d5, a second: pushed apart by W - ADJ = 0.1022778.
        {"a second", 3, 4, 2, 4, -0.0511389, 0.0511389},
        // a half a4 and a quarter a4 cannot share: unison heads side by side,
        // W = 0.118 (the half head): (ADJ - 0.118) / 2 = -0.0541389.
        {"unison", -1, 2, -1, 4, -0.0541389, 0.0541389},
        // Equal quarters on a4 share their head: one x, even though the
        // bottom of voice 1 is on the top of voice 2.
        {"shared", -1, 4, -1, 4, 0, 0},
    };
    for (auto &c : cases) {
        setup();
        Store st;
        GRPSYL *g1 = group(st, 1, {c.step1}, UP, c.bt1);
        GRPSYL *g2 = group(st, 2, {c.step2}, DOWN, c.bt2);
        proc1or2voices(nullptr, nullptr, g1, g2, 0);
        EXPECT_NEAR(g1->c[RX], c.rx1, EPS) << c.what;
        EXPECT_NEAR(g2->c[RX], c.rx2, EPS) << c.what;
    }
}

TEST(Setgrps, SharedHeadTakesTheLowerVoicesHead)
{
    setup();
    Store st;
    GRPSYL *g1 = group(st, 1, {3, -1}, UP);
    GRPSYL *g2 = group(st, 2, {-1, -4}, DOWN, 4, "# ");
    g2->notelist[0].headchar = 60;   // "xnote"
    g2->notelist[0].c[RN] = 0.25f;
    NOTETABLE rows;
    clear_rows(rows, 4);
    rows[0].first = &g1->notelist[0];
    rows[1].first = &g1->notelist[1];
    ASSERT_EQ(compat(rows, g1, g2), 1);
    EXPECT_EQ(rows[1].second, &g2->notelist[0]);   // shared row
    EXPECT_EQ(rows[2].second, &g2->notelist[1]);   // below the shared run
    EXPECT_EQ(rows_used(rows), 3);
    EXPECT_EQ(g1->notelist[1].headchar, 60);
    EXPECT_EQ(g1->notelist[1].c[RN], 0.25f);
    EXPECT_EQ(standard_acc(g1->notelist[1].acclist), '#');  // took the other's list

    // Not shared: a whole note, unequal dots, notes that do not line up, or
    // different accidentals on the shared pitch.
    struct Case {
        const char *what;
        std::vector<int> s1, s2;
        int bt2, dots2;
        std::string acc1, acc2;
    } refused[] = {
        {"whole", {-1}, {-1}, 1, 0, "", ""},
        {"dots", {-1}, {-1}, 4, 1, "", ""},
        {"half and quarter", {-1}, {-1}, 2, 0, "", ""},
        {"no common top", {3}, {-1}, 4, 0, "", ""},
        {"run differs", {3, -1, -3}, {-1, -4}, 4, 0, "", ""},
        {"accidentals", {-1}, {-1}, 4, 0, "#", "&"},
    };
    for (auto &c : refused) {
        setup();
        Store s;
        GRPSYL *a = group(s, 1, c.s1, UP, 4, c.acc1);
        GRPSYL *b = group(s, 2, c.s2, DOWN, c.bt2, c.acc2);
        b->dots = (short)c.dots2;
        NOTETABLE t;
        clear_rows(t, a->nnotes + b->nnotes);
        EXPECT_EQ(compat(t, a, b), 0) << c.what;
    }
}

TEST(Setgrps, CrossedVoicesShiftOrStandSideBySide)
{
    // Voice 1 (stem up) two steps below voice 2 (stem down).  Alone, each
    // quarter spans -0.056 - 1/72 = -0.0698889 to 0.0698889.
    struct Case {
        const char *what;
        int bt;
        bool small2;
        double rx1;
    } cases[] = {
        {"both normal: 1/48", 4, false, 1.0 / 48},
        {"one cue size: 1/32", 4, true, 1.0 / 32},
        // A double whole note needs three steps: side by side, the first on
        // the left, s = (-0.0873889 - 0.0873889) / 2 (head 0.147 wide).
        {"double whole", 0, false, -0.0873889},
    };
    for (auto &c : cases) {
        setup();
        Store st;
        GRPSYL *g1 = group(st, 1, {-2}, UP, c.bt);
        GRPSYL *g2 = group(st, 2, {0}, DOWN, c.bt);
        if (c.small2) {
            g2->notelist[0].notesize = SMALL;
        }
        proc1or2voices(nullptr, nullptr, g1, g2, 0);
        EXPECT_NEAR(g1->c[RX], c.rx1, EPS) << c.what;
        EXPECT_NEAR(g2->c[RX], -c.rx1, EPS) << c.what;
        EXPECT_EQ(g1->accs_placed, 0) << c.what;   // left to applyaccs
    }
}

TEST(Setgrps, RollsOfTwoVoicesJoinAndTakeRoom)
{
    setup();
    Store st;
    GRPSYL *g1 = group(st, 1, {3}, UP);
    GRPSYL *g2 = group(st, 2, {1}, DOWN);
    g1->roll = LONEITEM;
    g2->roll = LONEITEM;
    proc1or2voices(nullptr, nullptr, g1, g2, 0);
    EXPECT_EQ(g1->roll, STARTITEM);
    EXPECT_EQ(g2->roll, ENDITEM);
    // Both get 5/36 of room; the joined roll gives both the one west.
    EXPECT_NEAR(g1->c[RW], -0.0698889 - 5.0 / 36, EPS);
    EXPECT_NEAR(g2->c[RW], -0.0698889 - 5.0 / 36, EPS);
}

namespace {

// A measure of one staff whose voices start these groups at one chord.
struct Chord {
    STAFF staff;
    MAINLL mll;
    explicit Chord(std::vector<GRPSYL *> groups)
    {
        mll.str = S_STAFF;
        mll.u.staff_p = &staff;
        staff.staffno = 1;
        staff.visible = 1;
        for (size_t i = 0; i < groups.size(); i++) {
            staff.groups_p[groups[i]->vno - 1] = groups[i];
            groups[i]->gs_p = i + 1 < groups.size() ? groups[i + 1] : nullptr;
        }
    }
};

}  // namespace

TEST(Setgrps, GroupsWithOffsetsArePlacedAlone)
{
    // With a horizontal offset the two voices are not placed together, but
    // each still gets its heads and extents.
    for (int ho : {HO_LEFT, HO_RIGHT, HO_VALUE}) {
        setup();
        Store st;
        GRPSYL *g1 = group(st, 1, {3}, UP);
        GRPSYL *g2 = group(st, 2, {-3}, DOWN);
        g1->ho_usage = (short)ho;
        Chord ch({g1, g2});
        EXPECT_EQ(procallvoices(&ch.mll, g1), nullptr);
        for (GRPSYL *g : {g1, g2}) {
            EXPECT_NEAR(g->c[RW], -0.0698889, EPS) << ho;
            EXPECT_NEAR(g->c[RE], 0.0698889, EPS) << ho;
            EXPECT_NEAR(g->notelist[0].c[RE], 0.056, EPS) << ho;
        }
        EXPECT_EQ(g1->accs_placed, 0);   // placed with the other voice later
    }
}

TEST(Setgrps, VoiceThreeBesideARestAndPseudoVoices)
{
    setup();
    Store st;
    GRPSYL *rest = group(st, 1, {}, UP);
    rest->grpcont = REST;
    GRPSYL *v3 = group(st, 3, {-4}, DOWN);
    Chord ch({rest, v3});
    procallvoices(&ch.mll, rest);
    EXPECT_EQ(v3->pvno, 2);

    // Voice 1 stem up and voice 3 stem down pair as upper and lower.
    setup();
    Store st2;
    GRPSYL *a = group(st2, 1, {5}, UP);
    GRPSYL *b = group(st2, 3, {-5}, DOWN);
    Chord ch2({a, b});
    procallvoices(&ch2.mll, a);
    EXPECT_EQ(b->pvno, 2);
    EXPECT_NEAR(a->c[RX], 0, EPS);
    EXPECT_NEAR(b->c[RX], 0, EPS);
}

TEST(Setgrps, ThreeVoicesLeaveAccidentalsForLater)
{
    setup();
    Store st;
    GRPSYL *a = group(st, 1, {5}, UP, 4, "#");
    GRPSYL *b = group(st, 2, {-5}, DOWN);
    GRPSYL *c = group(st, 3, {0}, DOWN);
    Chord ch({a, b, c});
    procallvoices(&ch.mll, a);
    EXPECT_EQ(a->accs_placed, 0);
    EXPECT_EQ(c->accs_placed, 0);
    // Contradicting accidentals on one pitch are placed with the heads.
    setup();
    Store st2;
    GRPSYL *d = group(st2, 1, {0}, UP, 4, "#");
    GRPSYL *e = group(st2, 2, {0}, DOWN, 4, "&");
    GRPSYL *f = group(st2, 3, {-6}, DOWN);
    Chord ch2({d, e, f});
    EXPECT_EQ(contra_accs(d), 1);
    procallvoices(&ch2.mll, d);
    EXPECT_EQ(d->accs_placed, 1);
}

TEST(Setgrps, TableHoldsChordsOfAnySize)
{
    // Two chords of 60 notes each: 120 rows, more than a fixed table of 71
    // would hold; every note gets its head and every accidental a place, on
    // more rectangles than the table starts with.
    setup();
    Store st;
    std::vector<int> s1, s2;
    std::string a1, a2;
    for (int i = 0; i < 60; i++) {
        s1.push_back(300 - 4 * i);   // 300 .. 64
        s2.push_back(60 - 4 * i);    // 60 .. -176
        a1 += '#';
        a2 += '&';
    }
    GRPSYL *g1 = group(st, 1, s1, UP, 4, a1);
    GRPSYL *g2 = group(st, 2, s2, DOWN, 4, a2);
    proc1or2voices(nullptr, nullptr, g1, g2, 1);
    for (GRPSYL *g : {g1, g2}) {
        for (int n = 0; n < g->nnotes; n++) {
            EXPECT_NEAR(g->notelist[n].c[RE], 0.056, EPS) << n;
            EXPECT_LT(g->notelist[n].accwest, -0.0698889 - 0.1) << n;
        }
    }
    EXPECT_GE(Rectabsize, 200);
}

TEST(Accstack, SixNoteChordWithEveryAccidental)
{
    // e6 c6 a5 f5 d5 b4 (steps 10 to 0, thirds), stem up, with a sharp,
    // flat, natural, double sharp, double flat and sharp.  No head is on
    // the wrong side, so the table starts empty; every item starts at
    // xlimit = -0.056 - 1/72 = -0.0698889.  Order: top, bottom, then the
    // rest top down.
    //  e6 #: free at xlimit: west -0.1898889 (rect A, y 0.2736667..0.5596667)
    //  b4 #: below A, free: west -0.1898889 (B, -0.143..0.143)
    //  c6 &: hits A, steps to A's west -0.1898889: west -0.2938889; its low
    //        part still overlaps A, no tuck (C, 0.2633333..0.4993333)
    //  a5 n: hits A, B, then C: x = -0.2938889, west -0.3888889; the
    //        low part touches C, no tuck; two rectangles, the low left
    //        corner (west of -0.3305556, below 0.1846667) free
    //  f5 x: hits B, the natural's upper rectangle, then its lower one:
    //        x = -0.3888889, west -0.5118889 (E, 0.1056667..0.2276667)
    //  d5 B: hits B, the natural, then E: x = -0.5118889, west -0.6958889;
    //        its low part meets E, no tuck
    setup();
    Store st;
    GRPSYL *g = group(st, 1, {10, 8, 6, 4, 2, 0}, UP, 4, "#&nxB#");
    place_alone(g);
    double want[] = {-0.1898889, -0.2938889, -0.3888889, -0.5118889, -0.6958889, -0.1898889};
    for (int n = 0; n < 6; n++) {
        EXPECT_NEAR(g->notelist[n].accwest, want[n], EPS) << n;
    }
    EXPECT_NEAR(g->c[RW], -0.6958889, EPS);
}

TEST(Accstack, FlatTucksUnderAShortAccidental)
{
    // d5 double sharp (step 2: 0.0223333..0.1443333) over a4 flat (step -1:
    // -0.1116667..0.1243333).  The flat steps left to -0.1928889; its part
    // below 0.1243333 - 7/60 = 0.0076667 is free there, so it tucks 0.0625
    // to the right: west -0.2968889 + 0.0625 = -0.2343889.
    setup();
    Store st;
    GRPSYL *g = group(st, 1, {2, -1}, UP, 4, "x&");
    place_alone(g);
    EXPECT_NEAR(g->notelist[0].accwest, -0.1928889, EPS);
    EXPECT_NEAR(g->notelist[1].accwest, -0.2343889, EPS);
}

TEST(Accstack, NextRowAndStepOrder)
{
    std::vector<int> has = {1, 0, 1, 1, 0, 1, 1};
    std::vector<int> order;
    for (int i = 0;; i++) {
        int s = nextacc(has, i);
        if (s < 0) {
            break;
        }
        order.push_back(s);
    }
    EXPECT_EQ(order, (std::vector<int>{6, 0, 5, 3, 2}));
    EXPECT_EQ(nextacc(std::vector<int>(5, 0), 0), -1);
    EXPECT_EQ(nextacc(std::vector<int>{0, 1, 0}, 1), -1);
}

TEST(Accstack, ApplyaccsOneAccidentalServesAllVoices)
{
    // Voice 1 b4# at x 0 and a cue-size voice 2 b4# at x 0.1, placed later:
    // the normal note gives xlimit -0.056 - 1/72 and keeps its sharp (west
    // -0.1898889); the cue note loses its own.  Both groups reach that far.
    setup();
    Store st;
    GRPSYL *a = group(st, 1, {0}, UP, 4, "#");
    GRPSYL *b = group(st, 2, {0}, DOWN, 4, "#");
    for (GRPSYL *g : {a, b}) {
        g->accs_placed = 0;
        g->stemlen = 0;
    }
    b->notelist[0].notesize = SMALL;
    place_alone(a);
    place_alone(b);
    shiftgs(b, 0.1);
    GRPSYL *groups[] = {a, b};
    ASSERT_EQ(applyaccs(groups, 2), 1);
    EXPECT_NEAR(a->notelist[0].accwest, -0.1898889, EPS);
    EXPECT_EQ(has_accs(b->notelist[0].acclist), NO);
    EXPECT_NEAR(a->c[RW], -0.1898889, EPS);
    EXPECT_NEAR(b->c[RW], -0.1898889, EPS);
    // Placed with the heads already: nothing to do.
    a->accs_placed = 1;
    EXPECT_EQ(applyaccs(groups, 2), 0);
}

TEST(Accstack, RightParenthesisStartsBeyondTheDots)
{
    // A dotted b4 with a note parenthesis: its dot (step 1, xdotr 0.1008889)
    // takes 0.1008889 + 0.062 + 1/36 = 0.1906667 east; the ")" (12 points,
    // centred on the note's y) reaches up to the dot, so it starts there.
    setup();
    Store st;
    GRPSYL *g = group(st, 1, {0}, UP);
    g->dots = 1;
    g->notelist[0].note_paren = 1;
    place_alone(g);
    double pw = width(FONT_TR, 12, ')');
    EXPECT_NEAR(g->notelist[0].rpareneast, 0.1906667 + pw, EPS);
    // Its left parenthesis stands at xlimit: -0.0698889 - width of "(".
    EXPECT_NEAR(g->notelist[0].lparenwest, -0.0698889 - width(FONT_TR, 12, '('), EPS);
}

TEST(Procbunch, WithListSide)
{
    struct Case {
        const char *what;
        int vscheme, pvno, stemdir, stemto;
        bool other_space;
        int want;
    } cases[] = {
        {"one voice", V_1, 1, UP, CS_SAME, false, 1},
        {"2o upper, stem up: stem side", V_2OPSTEM, 1, UP, CS_SAME, false, 0},
        {"2o upper, stem down: head side", V_2OPSTEM, 1, DOWN, CS_SAME, false, 1},
        {"2o lower, stem down", V_2OPSTEM, 2, DOWN, CS_SAME, false, 0},
        {"3o voice 3 as one voice", V_3OPSTEM, 3, UP, CS_SAME, false, 1},
        {"2f beside notes as 2o", V_2FREESTEM, 1, UP, CS_SAME, false, 0},
        {"2f beside space as one voice", V_2FREESTEM, 1, UP, CS_SAME, true, 1},
        {"cross-staff above, stem up", V_2OPSTEM, 1, UP, CS_ABOVE, false, 1},
        {"cross-staff below, stem up", V_2OPSTEM, 1, UP, CS_BELOW, false, 0},
    };
    for (auto &c : cases) {
        setup();
        Score.vscheme = (short)c.vscheme;
        Store st;
        GRPSYL *g = group(st, c.pvno == 3 ? 3 : c.pvno, {0}, c.stemdir);
        g->pvno = (short)c.pvno;
        g->stemto = (short)c.stemto;
        GRPSYL *other = group(st, 2, {-4}, DOWN);
        if (c.other_space) {
            other->grpcont = SPACE;
        }
        setwithside(g, other, nullptr);
        EXPECT_EQ(g->normwith, c.want) << c.what;
    }
}

TEST(Accstack, ApplyaccsSkipsPitchesOutsideItsStepTable)
{
    // The step table covers octaves 0 to 9; a note beyond it is left out
    // instead of indexing past the table.
    setup();
    Store st;
    GRPSYL *a = group(st, 1, {0}, UP, 4, "#");
    GRPSYL *b = group(st, 2, {-2}, DOWN, 4, "#");
    a->accs_placed = b->accs_placed = 0;
    a->notelist[0].octave = 12;
    b->notelist[0].octave = -3;
    place_alone(a);
    place_alone(b);
    GRPSYL *groups[] = {a, b};
    EXPECT_EQ(applyaccs(groups, 2), 0);
}
