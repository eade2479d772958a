// The PostScript of a staff's groups: heads, stems, flags, slashes,
// alternation beams, with items, rolls, syllable joins, stuff text and the
// line types of ties and slurs, from records placed by hand.  Expected
// coordinates are worked out from the placing rules in each comment (one
// step is 1/24 inch, the standard pad 1/72, a point 1/72; coordinates are
// written in points).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/pending.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/stuff.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prroll.h"
#include "postscript/prstaff.h"
#include "postscript/prstems.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

int code(const char *name)
{
    int font = FONT_MUSIC0;
    int small = 0;
    return find_char(name, &font, &small, 0);
}

class PrStaff : public ::testing::Test {
protected:
    std::string out;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        if (Nhead_map[0][code("4n") - 32] == nullptr) {
            init_heads_and_shapes();
        }
        vis_staffs(nullptr);
        initstructs();
        Score.staffs = 1;
        set_staffscale(1);
        Staffs_y[1] = 5.0f;
        Mainllhc_p = Mainlltc_p = nullptr;
        Printflag = YES;
        Last_linetype = -1;
        Doing_dotted = NO;
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Mainllhc_p = Mainlltc_p = nullptr;
        initstructs();
    }
    std::string take()
    {
        std::string s = out;
        out.clear();
        Last_linetype = -1;
        ps::Curr_font = 0;
        return s;
    }
};

// Records hung on a main list live until exit, as the program's do, so no
// address is ever reused by a later test.
NOTE note_at(float x, float y, const char *head)
{
    NOTE n;
    n.c = new float[NUMCTYPE]{};
    n.c[AX] = x;
    n.c[AY] = y;
    n.c[AN] = y + 1.0f / 24.0f;
    n.c[AS] = y - 1.0f / 24.0f;
    n.c[AE] = x + 0.056f;
    n.c[AW] = x - 0.056f;
    n.headchar = static_cast<unsigned char>(code(head));
    n.headfont = FONT_MUSIC0;
    return n;
}

// A group of notes on staff 1 at x, heads at the ys (top first), its stem
// 0.05 inch right of x for UP and left for DOWN, 7 steps long.
GRPSYL *notes_group(int basictime, int stemdir, float x, std::vector<float> ys,
                    const char *head = "4n")
{
    GRPSYL *g = new GRPSYL{};
    g->grpsyl = GROUP;
    g->grpcont = NOTES;
    g->staffno = 1;
    g->vno = 1;
    g->clef = NOCLEF;
    g->basictime = static_cast<short>(basictime);
    g->fulltime = RATIONAL{1, basictime > 0 ? basictime : 1};
    g->stemdir = static_cast<short>(stemdir);
    g->c[AX] = x;
    g->c[AY] = ys[0];
    g->c[AW] = x - 0.06f;
    g->c[AE] = x + 0.06f;
    g->stemx = stemdir == UP ? 0.05f : -0.05f;
    g->stemlen = basictime > 1 ? 7.0f / 24.0f : 0.0f;
    g->notelist = new NOTE[ys.size()];
    g->nnotes = static_cast<short>(ys.size());
    for (size_t i = 0; i < ys.size(); i++) {
        g->notelist[i] = note_at(x, ys[i], head);
    }
    return g;
}

void link(std::vector<GRPSYL *> groups)
{
    for (size_t i = 0; i + 1 < groups.size(); i++) {
        groups[i]->next = groups[i + 1];
        groups[i + 1]->prev = groups[i];
    }
}

// An internal string of Times-Roman 12 text.
char *text(const std::string &t)
{
    std::string s = std::string("\x01\x0c") + t;
    char *p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A with item of one music character.
char *sym(const char *name)
{
    return text(std::string("\xd0\x0c") + static_cast<char>(code(name)));
}

// The line of the music character call `name`, or "" when there is none.
std::string call_of(const std::string &ps, const char *name)
{
    std::string want = std::string(" ") + name + "\n";
    size_t end = ps.find(want);
    if (end == std::string::npos) {
        return "";
    }
    size_t begin = ps.rfind('\n', end);
    begin = begin == std::string::npos ? 0 : begin + 1;
    return ps.substr(begin, end + want.size() - begin);
}

MAINLL *append(int str)
{
    MAINLL *m = new MAINLL{};
    m->str = static_cast<short>(str);
    m->prev = Mainlltc_p;
    if (Mainlltc_p != nullptr) {
        Mainlltc_p->next = m;
    } else {
        Mainllhc_p = m;
    }
    Mainlltc_p = m;
    return m;
}

// A main list of a score record, staff 1's STAFF and a bar.
MAINLL *one_measure(STAFF **staff_pp, BAR **bar_pp)
{
    MAINLL *ssv = append(S_SSV);
    ssv->u.ssv_p = new SSV{};
    ssv->u.ssv_p->context = C_SCORE;
    ssv->u.ssv_p->used[STAFFS] = 1;
    ssv->u.ssv_p->staffs = 1;
    MAINLL *staff = append(S_STAFF);
    staff->u.staff_p = new STAFF{};
    staff->u.staff_p->staffno = 1;
    staff->u.staff_p->visible = YES;
    MAINLL *bar = append(S_BAR);
    bar->u.bar_p = new BAR{};
    *staff_pp = staff->u.staff_p;
    *bar_pp = bar->u.bar_p;
    return staff;
}

TIMEDSSV *stafflines_change(int lines, RATIONAL when)
{
    TIMEDSSV *t = new TIMEDSSV{};
    t->ssv.context = C_STAFF;
    t->ssv.staffno = 1;
    t->ssv.used[STAFFLINES] = 1;
    t->ssv.stafflines = static_cast<short>(lines);
    t->time_off = when;
    return t;
}

} // namespace

// The stem runs from the head farthest from its end, moved by the head's
// stem offset (a quarter head: +1/4 step up, -1/4 down), to the end
// stemlen beyond the last head, at the group's x + stemx -/+ 7/1440.
// Up at 2.0 + 0.05 - 0.0048611 = 2.0451389 (147.25), from 5.0104167
// (360.75) to 5 + 7/24 (381.00); down at 1.9548611 (140.75) from 4.9895833
// (359.25) to 4.7083333 (339.00).  An unbeamed flag's left edge is on the
// stem: its centre is half its width (0.084 at 12 points) right, 150.27 and
// 143.77; flags stack 0.0666667 inch (0.0433333 small) towards the heads.
// A small group's stem offset is 0.65 as far (360.49), its flags at 7
// points are 0.049 wide (centre 149.01, scale 7/12).
TEST_F(PrStaff, StemsAndFlags)
{
    const std::string up = "0.70 setlinewidth\n147.25 360.75 moveto\n147.25 381.00 lineto stroke\n";
    const std::string down =
        "0.70 setlinewidth\n140.75 359.25 moveto\n140.75 339.00 lineto stroke\n";
    struct Case {
        int basictime;
        int stemdir;
        int beamloc;
        int small;
        std::string want;
    };
    const std::vector<Case> cases = {
        {4, UP, NOITEM, 0, up},
        {4, DOWN, NOITEM, 0, down},
        {2, UP, NOITEM, 0, up},
        {8, UP, NOITEM, 0, up + "150.27 381.00 1.000000 dnflag\n"},
        {8, DOWN, NOITEM, 0, down + "143.77 339.00 1.000000 upflag\n"},
        {16, UP, NOITEM, 0,
         up + "150.27 376.20 1.000000 dnflag\n150.27 381.00 1.000000 dnflag\n"},
        {16, DOWN, NOITEM, 0,
         down + "143.77 343.80 1.000000 upflag\n143.77 339.00 1.000000 upflag\n"},
        {16, UP, NOITEM, 1,
         "0.70 setlinewidth\n147.25 360.49 moveto\n147.25 381.00 lineto stroke\n"
         "149.01 377.88 0.583333 dnflag\n149.01 381.00 0.583333 dnflag\n"},
        {8, UP, STARTITEM, 0, up},
        {16, DOWN, INITEM, 0, down},
        {1, UP, NOITEM, 0, ""},
    };
    for (const Case &c : cases) {
        GRPSYL *g = notes_group(c.basictime, c.stemdir, 2.0f, {5.0f},
                                c.basictime == 1 ? "1n" : (c.basictime == 2 ? "2n" : "4n"));
        g->beamloc = static_cast<short>(c.beamloc);
        if (c.small) {
            g->grpsize = SMALL;
            g->notelist[0].notesize = SMALL;
        }
        pr_stems(g);
        EXPECT_EQ(take(), c.want) << c.basictime << " " << c.stemdir << " " << c.beamloc;
    }
    // No stem length, no slashes: nothing at all.
    GRPSYL *g = notes_group(4, UP, 2.0f, {5.0f});
    g->stemlen = 0.0f;
    pr_stems(g);
    EXPECT_EQ(take(), "");
}

// A chord's stem starts at the bottom note for UP and the top note for DOWN.
TEST_F(PrStaff, ChordStemStartsAtTheFarHead)
{
    // The layout's stem length counts from the far head.
    GRPSYL *g = notes_group(4, UP, 2.0f, {5.25f, 5.0f});
    g->stemlen = 7.0f / 24.0f + 0.25f;
    pr_stems(g);
    // From 5.0104167 (360.75) to the top note + 7/24 = 5.5416667 (399.00).
    EXPECT_EQ(take(), "0.70 setlinewidth\n147.25 360.75 moveto\n147.25 399.00 lineto stroke\n");
    g = notes_group(4, DOWN, 2.0f, {5.25f, 5.0f});
    g->stemlen = 7.0f / 24.0f + 0.25f;
    pr_stems(g);
    // From 5.25 - 1/96 = 5.2395833 (377.25) to 5.25 - 0.5416667 (339.00).
    EXPECT_EQ(take(), "0.70 setlinewidth\n140.75 377.25 moveto\n140.75 339.00 lineto stroke\n");
}

// A whole note (no stem) with two slashes, stem UP: the slashes need
// 2 x 5/72 + 2 steps = 0.2222222 of stem and have none, so they start that
// much further out.  Centres 5 + 2/24 = 5.0833333 and 5.1527778, each
// slash 2 x 1.6666667 steps wide (x 1.9305556 to 2.0694444: 139.00 to
// 149.00), rising 2.2/72 over each half, 3 points thick.
TEST_F(PrStaff, WholeNoteSlashesStartBeyondTheStemEnd)
{
    GRPSYL *g = notes_group(1, UP, 2.0f, {5.0f}, "1n");
    g->slash_alt = 2;
    pr_stems(g);
    EXPECT_EQ(take(),
              "newpath\n139.00 365.30 moveto\n149.00 369.70 lineto\n149.00 366.70 lineto\n"
              "139.00 362.30 lineto\nclosepath\nfill\n"
              "newpath\n139.00 370.30 moveto\n149.00 374.70 lineto\n149.00 371.70 lineto\n"
              "139.00 367.30 lineto\nclosepath\nfill\n");
}

// A beamed eighth with one slash: the slash is one 5/72 space in from the
// stem end (5.2222222) and slants with the beam, here from the stem end
// 5.2916667 at x 2.0451389 to 5.3916667 at 2.5451389: slope 0.2, so it
// rises 0.2 x 1.6666667 steps over each half.
TEST_F(PrStaff, BeamedSlashFollowsTheBeam)
{
    GRPSYL *a = notes_group(8, UP, 2.0f, {5.0f});
    GRPSYL *b = notes_group(8, UP, 2.5f, {5.1f});
    link({a, b});
    a->beamloc = STARTITEM;
    b->beamloc = ENDITEM;
    a->slash_alt = 1;
    pr_stems(a);
    EXPECT_EQ(take(), "0.70 setlinewidth\n147.25 360.75 moveto\n147.25 381.00 lineto stroke\n"
                      "newpath\n142.25 376.50 moveto\n152.25 378.50 lineto\n"
                      "152.25 375.50 lineto\n142.25 373.50 lineto\nclosepath\nfill\n");
}

// An alternation pair of beamed eighths with two alternation beams: they
// run from 6/72 right of the first stem (2.1284722: 153.25) to 6/72 left of
// the second (2.4618056: 177.25), beyond the groups' own beam: offsets of
// 2 and 1 spaces of 5/72 below the stem end 5.2916667, 3 points thick.
TEST_F(PrStaff, AlternationPairBeams)
{
    GRPSYL *a = notes_group(8, UP, 2.0f, {5.0f});
    GRPSYL *b = notes_group(8, UP, 2.5f, {5.0f});
    link({a, b});
    a->beamloc = STARTITEM;
    b->beamloc = ENDITEM;
    a->slash_alt = -2;
    b->slash_alt = -2;
    pr_stems(a);
    EXPECT_EQ(take(), "0.70 setlinewidth\n147.25 360.75 moveto\n147.25 381.00 lineto stroke\n"
                      "newpath\n153.25 369.50 moveto\n153.25 372.50 lineto\n"
                      "177.25 372.50 lineto\n177.25 369.50 lineto\nclosepath\nfill\n"
                      "newpath\n153.25 374.50 moveto\n153.25 377.50 lineto\n"
                      "177.25 377.50 lineto\n177.25 374.50 lineto\nclosepath\nfill\n");
    // The second group draws nothing of its own.
    EXPECT_EQ(b->slash_alt, 0);
    pr_stems(b);
    EXPECT_EQ(take(), "0.70 setlinewidth\n183.25 360.75 moveto\n183.25 381.00 lineto stroke\n");
    GRPSYL *lone = notes_group(8, UP, 2.0f, {5.0f});
    lone->slash_alt = -1;
    EXPECT_DEATH(pr_stems(lone), "missing second group in alt pair");
}

TEST_F(PrStaff, SlashLength)
{
    GRPSYL *g = notes_group(4, UP, 2.0f, {5.0f});
    EXPECT_NEAR(slash_xlen(g), 1.6666667 / 24.0, 1e-7);
    g->grpsize = SMALL;
    EXPECT_NEAR(slash_xlen(g), 1.6666667 / 24.0 * 0.65, 1e-7);
}

TEST_F(PrStaff, MirroredSymbols)
{
    struct Case {
        const char *name;
        const char *mirrored;
    };
    const std::vector<Case> cases = {
        {"ferm", "uferm"}, {"acc_hat", "acc_uhat"}, {"wedge", "uwedge"},
        {"dot", "dot"}, {"uferm", "uferm"},
    };
    for (const Case &c : cases) {
        char *item = sym(c.name);
        EXPECT_EQ(mirror(item, code(c.name), FONT_MUSIC0), code(c.mirrored)) << c.name;
    }
    char *plain = text("ferm");
    EXPECT_EQ(mirror(plain, 'f', FONT_TR), 'f');
}

// With items.  The fermata (0.166 high, ascent 0.152) is taller than the
// least item height 0.0916667: below the notes its far edge is 0.166 under
// the bottom note's south 4.95 and its baseline the descent 0.014 above
// that: 4.798 (345.46); above, 0.166 over the top note's north 5.05 less
// the ascent: 5.064 (364.61).  The staccato dot (0.061 high, ascent 0.030)
// is short: centred half the least height out, at the stem end of a quarter
// stem up (x 2.0451389: 147.25, centre 5.3375, baseline centre - 0.030 +
// 0.0305 = 5.338: 384.34); on the head side below, the centre 4.9125 box
// (+-0.0381667) holds the staff line 4.9166667 in its upper half, so it
// moves down (0.0916667 - 0.061) / 2: baseline 4.8976667 (352.63); above a
// head, centre 5.0875 with the line 5.0833333 in its lower half moves up:
// baseline 5.1033333 (367.44).
TEST_F(PrStaff, WithItems)
{
    struct Case {
        const char *item;
        int normwith;
        int stemdir;
        const char *drawn;
        std::string at;
    };
    const std::vector<Case> cases = {
        {"ferm", YES, UP, "uferm", "144.00 345.46"},
        {"ferm", YES, DOWN, "ferm", "144.00 364.61"},
        {"dot", NO, UP, "dot", "147.25 384.34"},
        {"dot", YES, UP, "dot", "144.00 352.63"},
        {"dot", YES, DOWN, "dot", "144.00 367.44"},
    };
    for (const Case &c : cases) {
        GRPSYL *g = notes_group(4, c.stemdir, 2.0f, {5.0f});
        g->notelist[0].c[AS] = 4.95f;
        g->notelist[0].c[AN] = 5.05f;
        if (std::strcmp(c.item, "dot") == 0) {
            g->notelist[0].c[AS] = 5.0f - 1.0f / 24.0f;
            g->notelist[0].c[AN] = 5.0f + 1.0f / 24.0f;
        }
        g->normwith = static_cast<short>(c.normwith);
        g->nwith = 1;
        g->withlist = new char *[1]{sym(c.item)};
        pr_withlist(g);
        std::string ps = take();
        EXPECT_EQ(call_of(ps, c.drawn), c.at + " 1.000000 " + c.drawn + "\n")
            << c.item << " " << c.normwith << " " << c.stemdir << "\n" << ps;
        // Mirrored in the stored string, so the next walk finds it done.
        EXPECT_TRUE(call_of(ps, c.drawn == std::string("ferm") ? "uferm" : "ferm").empty());
    }
}

// Two short items stack outwards from the head, each taking the least
// height: the second centre is one least height further out.
TEST_F(PrStaff, WithItemsStack)
{
    GRPSYL *g = notes_group(4, DOWN, 2.0f, {5.5f});
    g->normwith = YES;
    g->nwith = 2;
    g->withlist = new char *[2]{sym("dot"), sym("wedge")};
    pr_withlist(g);
    std::string ps = take();
    // Above the top line: north 5.5416667, centres 5.5875 and 5.6791667;
    // the dot's baseline centre - 0.030 + 0.0305 = 5.588 (402.34).
    EXPECT_EQ(call_of(ps, "dot"), "144.00 402.34 1.000000 dot\n") << ps;
    EXPECT_FALSE(call_of(ps, "wedge").empty());
}

// Rolls: a lone roll runs from the top note's north to the bottom note's
// south, half of 1/7.2 inch right of the group's west edge (1.9 + 0.0694444
// = 1.9694444: 141.80); a downward arrowhead of size a = 0.0694444 - 1/72
// points at one step below the bottom: (141.80, 342.60) to x -/+ 0.8 a
// (138.60, 145.00) at bottom + a (349.60).
TEST_F(PrStaff, LoneRollWithArrow)
{
    GRPSYL *g = notes_group(4, UP, 2.0f, {5.2f, 4.8f});
    g->c[AW] = 1.9f;
    g->notelist[0].c[AN] = 5.2f;
    g->notelist[1].c[AS] = 4.8f;
    g->roll = LONEITEM;
    g->rolldir = DOWN;
    print_roll(g);
    EXPECT_EQ(take(), "141.80 374.40 moveto\n141.80 345.60 1.000000 wavy\n0.70 setlinewidth\n"
                      "141.80 342.60 moveto\n138.60 349.60 lineto stroke\n"
                      "141.80 342.60 moveto\n145.00 349.60 lineto stroke\n");
    g->rolldir = UP;
    print_roll(g);
    // The arrow points one step above the top: 5.2416667 (377.40), its
    // barbs at top - a = 5.1444444 (370.40).
    EXPECT_EQ(take(), "141.80 374.40 moveto\n141.80 345.60 1.000000 wavy\n0.70 setlinewidth\n"
                      "141.80 377.40 moveto\n138.60 370.40 lineto stroke\n"
                      "141.80 377.40 moveto\n145.00 370.40 lineto stroke\n");
    g->roll = INITEM;
    print_roll(g);
    EXPECT_EQ(take(), "");
}

// A roll over two voices runs from voice 1's top to voice 2's bottom, at
// the west edge of the leftmost of them (1.85 + 0.0694444: 138.20).
TEST_F(PrStaff, RollOverTwoVoices)
{
    GRPSYL *v1 = notes_group(4, UP, 2.0f, {5.1f});
    GRPSYL *v2 = notes_group(4, DOWN, 2.0f, {4.9f});
    v2->vno = 2;
    v1->gs_p = v2;
    v1->c[AW] = 1.9f;
    v2->c[AW] = 1.85f;
    v1->notelist[0].c[AN] = 5.14f;
    v2->notelist[0].c[AS] = 4.86f;
    v1->roll = STARTITEM;
    v2->roll = ENDITEM;
    print_roll(v1);
    EXPECT_EQ(take(), "138.20 370.08 moveto\n138.20 349.92 1.000000 wavy\n");
    v2->roll = INITEM;
    EXPECT_DEATH(print_roll(v1), "failed to find end of multi-voice roll");
}

// Which group draws a roll: one that starts it, unless the staff has two
// voices and it was moved right of the other voice's heads by more than
// half the widest head (0.112) less 0.7 point: 0.0511.
TEST_F(PrStaff, WhoGetsTheRoll)
{
    STAFF staff;
    staff.staffno = 1;
    GRPSYL *v1 = notes_group(4, UP, 2.0f, {5.1f});
    GRPSYL *v2 = notes_group(4, DOWN, 2.0f, {4.9f});
    v2->vno = 2;
    v1->gs_p = v2;
    staff.groups_p[0] = v1;
    staff.groups_p[1] = v2;
    v1->roll = LONEITEM;
    EXPECT_EQ(gets_roll(v1, &staff, 0), 1);  // one voice
    Score.vscheme = V_2OPSTEM;
    EXPECT_EQ(gets_roll(v1, &staff, 0), 1);
    v1->c[RX] = 0.06f;
    EXPECT_EQ(gets_roll(v1, &staff, 0), 0);
    v1->c[RX] = 0.05f;
    EXPECT_EQ(gets_roll(v1, &staff, 0), 1);
    v1->roll = NOITEM;
    EXPECT_EQ(gets_roll(v1, &staff, 0), 0);
    // Voice 2's partner is the voice 1 group of the same chord.
    v2->roll = LONEITEM;
    v2->c[RX] = 0.06f;
    EXPECT_EQ(gets_roll(v2, &staff, 1), 0);
    v1->gs_p = nullptr;
    EXPECT_EQ(gets_roll(v2, &staff, 1), 1);
}

// A join under the space of "a b" at x 1, baseline 2: the space starts
// width("a") = 0.074 in, less 1/72: x1 = 1.0601111 (76.33), x2 = x1 + the
// space's width 0.042 (79.35); control points 0.3 of the space in and 0.15
// of it below (77.24 and 78.44, 143.55).
TEST_F(PrStaff, SyllableJoins)
{
    struct Case {
        std::string syl;
        std::string want;
    };
    const std::string arc = "0.70 setlinewidth\n76.33 144.00 moveto\n"
                            "77.24 143.55 78.44 143.55 79.35 144.00 curveto\nstroke\n";
    const std::vector<Case> cases = {
        {"a b", arc},
        {"ab", ""},
        // Inside an angle-bracket part, and in the Symbol font: no join.
        {"\xe4" "a b" "\xe6" "c", ""},
        {"\xe0\x74" "a b", ""},
        // A font change back to a text font joins again.
        {"\xe0\x74" "\xe0\x01" "a b", arc},
    };
    for (const Case &c : cases) {
        GRPSYL syl;
        syl.grpsyl = SYLLABLE;
        syl.syllable = text(c.syl);
        do_syl_joins(&syl, 1.0, 2.0);
        EXPECT_EQ(take(), c.want) << c.syl;
    }
    GRPSYL syl;
    syl.syllable = text("a\xf6\x01 b");
    EXPECT_DEATH(do_syl_joins(&syl, 1.0, 2.0),
                 "STR_KEYMAP found unexpectedly during print phrase");
}

// A staff's groups in order: each head, then its stem.  A half note down
// at 2.5 on the space above the middle line: head at (180.00, 366.00),
// stem at 2.5 - 0.05 + 0.0048611 (176.75) from 5.0833333 - 1/96 (365.25)
// to 5.0833333 - 7/24 (345.00).
TEST_F(PrStaff, GroupsOfAStaff)
{
    STAFF *staff_p;
    BAR *bar_p;
    MAINLL *mll_p = one_measure(&staff_p, &bar_p);
    GRPSYL *a = notes_group(4, UP, 2.0f, {5.0f});
    GRPSYL *b = notes_group(2, DOWN, 2.5f, {5.0833333f}, "2n");
    GRPSYL *s = notes_group(4, UP, 3.0f, {5.0f});
    s->grpcont = SPACE;
    link({a, s, b});
    staff_p->groups_p[0] = a;
    const std::string want = "144.00 360.00 1.000000 4n\n"
                             "0.70 setlinewidth\n147.25 360.75 moveto\n147.25 381.00 lineto stroke\n"
                             "180.00 366.00 1.000000 2n\n"
                             "176.75 365.25 moveto\n176.75 345.00 lineto stroke\n";
    pr_staff(mll_p);
    EXPECT_EQ(take(), want);
    // A page printed twice is drawn the same both times.
    pr_staff(mll_p);
    EXPECT_EQ(take(), want);

    // An invisible staff draws nothing.
    SSV *hide = new SSV{};
    hide->context = C_STAFF;
    hide->staffno = 1;
    hide->used[VISIBLE] = 1;
    hide->visible = NO;
    MAINLL *m = new MAINLL{};
    m->str = S_SSV;
    m->u.ssv_p = hide;
    m->next = mll_p;
    m->prev = mll_p->prev;
    mll_p->prev->next = m;
    mll_p->prev = m;
    asgnssv(hide);
    pr_staff(mll_p);
    EXPECT_EQ(take(), "");
}

// Mid-measure changes take effect before the first group that starts at or
// after them, and each voice starts again from the measure's start.  Three
// quarters with a staccato dot below the head, which moves off the line
// 4.9166667 (baseline 352.63) on five lines and stays (353.74) on one: the
// change to one line at 1/2 reaches the third group only; the change at
// the end of the measure still takes effect; voice 2 starts with five.
TEST_F(PrStaff, MidMeasureChanges)
{
    STAFF *staff_p;
    BAR *bar_p;
    MAINLL *mll_p = one_measure(&staff_p, &bar_p);
    std::vector<GRPSYL *> groups;
    for (int i = 0; i < 3; i++) {
        GRPSYL *g = notes_group(4, UP, 2.0f + i, {5.0f});
        g->normwith = YES;
        g->nwith = 1;
        g->withlist = new char *[1]{sym("dot")};
        g->stemlen = 0.0f;
        groups.push_back(g);
    }
    link(groups);
    staff_p->groups_p[0] = groups[0];
    GRPSYL *v2 = notes_group(4, UP, 2.0f, {5.0f});
    v2->vno = 2;
    v2->normwith = YES;
    v2->nwith = 1;
    v2->withlist = new char *[1]{sym("dot")};
    v2->stemlen = 0.0f;
    staff_p->groups_p[1] = v2;
    bar_p->timedssv = stafflines_change(1, RATIONAL{1, 2});
    bar_p->timedssv->next = stafflines_change(3, RATIONAL{1, 1});

    initstructs();
    Score.staffs = 1;
    pr_staff(mll_p);
    std::string ps = take();
    std::vector<std::string> ys;
    for (size_t at = ps.find(" dot\n"); at != std::string::npos; at = ps.find(" dot\n", at + 1)) {
        size_t begin = ps.rfind('\n', at) + 1;
        ys.push_back(ps.substr(begin, at - begin));
    }
    const std::vector<std::string> want = {
        "144.00 352.63 1.000000", "216.00 352.63 1.000000", "288.00 353.74 1.000000",
        "144.00 352.63 1.000000"};
    EXPECT_EQ(ys, want) << ps;
    EXPECT_EQ(svpath(1, STAFFLINES)->stafflines, 3);
    // The next staff (or the same one drawn again) starts from the
    // measure's start.
    pr_staff(mll_p);
    EXPECT_EQ(take(), ps);
}

// Syllables are drawn at their west edge moved left over a leading part in
// angle brackets, and the edge is put back for the next walk.
TEST_F(PrStaff, SyllablesKeepTheirEdges)
{
    STAFF *staff_p;
    BAR *bar_p;
    MAINLL *mll_p = one_measure(&staff_p, &bar_p);
    GRPSYL *syl = new GRPSYL{};
    syl->grpsyl = SYLLABLE;
    syl->syllable = text("\xe4" "1." "\xe6" "la");
    syl->c[AW] = 2.0f;
    syl->c[AE] = 2.2f;
    syl->c[AY] = 4.0f;
    staff_p->nsyllists = 1;
    staff_p->sylplace = new short[1]{PL_BELOW};
    staff_p->syls_p = new GRPSYL *[1]{syl};
    pr_staff(mll_p);
    std::string first = take();
    EXPECT_NE(first.find("(1.la) show"), std::string::npos) << first;
    // "1." is 0.083 + 0.042 wide in Times-Roman: the text starts at 1.875
    // (135.00).
    EXPECT_NE(first.find("135.00 288.00 moveto"), std::string::npos) << first;
    EXPECT_FLOAT_EQ(syl->c[AW], 2.0f);
    EXPECT_FLOAT_EQ(syl->c[AE], 2.2f);
    pr_staff(mll_p);
    EXPECT_EQ(take(), first);
    // Between this staff and one below that is not visible: not drawn.
    staff_p->sylplace[0] = PL_BETWEEN;
    pr_staff(mll_p);
    EXPECT_EQ(take(), "");
}

// A syllable's extender character is not printed (the extender is drawn
// instead) and is back in its string for the next walk.
TEST_F(PrStaff, SyllableExtenderCharacterPutBack)
{
    STAFF *staff_p;
    BAR *bar_p;
    MAINLL *mll_p = one_measure(&staff_p, &bar_p);
    GRPSYL *la = new GRPSYL{};
    GRPSYL *di = new GRPSYL{};
    for (GRPSYL *syl : {la, di}) {
        syl->grpsyl = SYLLABLE;
        syl->vno = 1;
        syl->c[AY] = 4.0f;
    }
    la->syllable = text("la-");
    la->c[AW] = 2.0f;
    la->c[AE] = 2.2f;
    di->syllable = text("di");
    di->c[AW] = 3.0f;
    di->c[AE] = 3.2f;
    la->next = di;
    di->prev = la;
    staff_p->nsyllists = 1;
    staff_p->sylplace = new short[1]{PL_BELOW};
    staff_p->syls_p = new GRPSYL *[1]{la};
    pr_staff(mll_p);
    std::string ps = take();
    EXPECT_NE(ps.find("(la) show"), std::string::npos) << ps;
    EXPECT_EQ(ps.find("(la-)"), std::string::npos) << ps;
    EXPECT_STREQ(la->syllable, "\x01\x0c" "la-");
    pr_staff(mll_p);
    EXPECT_EQ(take(), ps);
}

// Stuff text loses a trailing '~' or '_' (its extender is drawn instead),
// in the printed copy only; a MIDI item draws nothing.
TEST_F(PrStaff, StuffText)
{
    STUFF *a = new STUFF{};
    a->stuff_type = ST_ITAL;
    a->string = text("dolce~");
    a->horzscale = 1.0f;
    a->c[AW] = 1.0f;
    a->c[AY] = 3.0f;
    STUFF *b = new STUFF{};
    b->stuff_type = ST_MIDI;
    b->string = text("program=3");
    a->next = b;
    pr_stuff(a, 1, nullptr);
    std::string ps = take();
    EXPECT_EQ(ps, "/Times-Roman findfont\n12 scalefont\nsetfont\n72.00 216.00 moveto\n"
                  "(dolce) show\n");
    EXPECT_STREQ(a->string, "\x01\x0c" "dolce~");
    pr_stuff(a, 1, nullptr);
    EXPECT_EQ(take(), ps);
    // Only the extender: no text.
    a->string = text("_");
    pr_stuff(a, 1, nullptr);
    EXPECT_EQ(take(), "");
    STUFF bad;
    bad.stuff_type = 99;
    EXPECT_DEATH(pr_stuff(&bad, 1, nullptr), "unknown stuff type");
}

// A chord symbol with a grid of its name, where grids are used, prints the
// name centred over the item's x and the grid with its bottom at the
// item's south edge; with no grid of that name, the plain text.
TEST_F(PrStaff, ChordGrids)
{
    std::string name = "\x01\x0c" "Qx7";
    std::string grid = std::string("\x01\x0c") + "o 2 2 1 o o";
    add_grid(strdup(name.c_str()), grid.data());
    STUFF *chord = new STUFF{};
    chord->stuff_type = ST_ROM;
    chord->modifier = MOD_CHORD;
    chord->string = text("Qx7");
    chord->horzscale = 1.0f;
    chord->c[AX] = 2.0f;
    chord->c[AW] = 1.8f;
    chord->c[AE] = 2.2f;
    chord->c[AY] = 6.0f;
    chord->c[AS] = 5.5f;
    Score.gridswhereused = YES;
    pr_stuff(chord, 1, nullptr);
    std::string ps = take();
    EXPECT_NE(ps.find("] grid\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("(Qx7) show"), std::string::npos) << ps;
    chord->string = text("Qy9");
    pr_stuff(chord, 1, nullptr);
    ps = take();
    EXPECT_EQ(ps.find("grid"), std::string::npos) << ps;
    EXPECT_NE(ps.find("(Qy9) show"), std::string::npos) << ps;
    Score.gridswhereused = NO;
    chord->string = text("Qx7");
    pr_stuff(chord, 1, nullptr);
    ps = take();
    EXPECT_EQ(ps.find("grid"), std::string::npos) << ps;
}

// The line type of a tie or slur comes from its start note; a piece
// carried onto a new score finds it on the note it continues.
TEST_F(PrStaff, TieAndSlurStyles)
{
    GRPSYL *g = notes_group(4, UP, 2.0f, {5.0f});
    NOTE *n = &g->notelist[0];
    n->letter = 'c';
    n->octave = 4;
    n->tiestyle = LINE_DOTTED;
    n->nslurto = 2;
    n->slurtolist = new SLURTO[2];
    n->slurtolist[1].letter = 'e';
    n->slurtolist[1].octave = 4;
    n->slurtolist[1].slurstyle = LINE_DASHED;
    STUFF tie;
    tie.stuff_type = ST_TIESLUR;
    tie.curveno = -1;
    tie.begnote_p = n;
    EXPECT_EQ(get_ts_style(&tie, nullptr), LINE_DOTTED);
    STUFF slur = tie;
    slur.curveno = 1;
    EXPECT_EQ(get_ts_style(&slur, nullptr), LINE_DASHED);
    slur.curveno = 5;
    EXPECT_EQ(get_ts_style(&slur, nullptr), LINE_NORMAL);

    // Carried in: the previous group's note of the same letter and octave.
    STAFF *staff_p;
    BAR *bar_p;
    MAINLL *mll_p = one_measure(&staff_p, &bar_p);
    GRPSYL *next = notes_group(4, UP, 3.0f, {5.0f});
    link({g, next});
    staff_p->groups_p[0] = g;
    NOTE here;
    here.letter = 'c';
    here.octave = 4;
    STUFF carried;
    carried.carryin = YES;
    carried.curveno = -1;
    carried.beggrp_p = next;
    carried.begnote_p = &here;
    EXPECT_EQ(get_ts_style(&carried, mll_p), LINE_DOTTED);
    here.letter = 'e';
    EXPECT_EQ(get_ts_style(&carried, mll_p), LINE_NORMAL);
    carried.curveno = 1;
    EXPECT_EQ(get_ts_style(&carried, mll_p), LINE_DASHED);
}

// A dotted tie is stroked in the dotted line type, a solid one filled as a
// tapered shape; a slide to nowhere is a straight line.
TEST_F(PrStaff, TiesAndSlursDrawn)
{
    NOTE *n = &notes_group(4, UP, 2.0f, {5.0f})->notelist[0];
    n->tiestyle = LINE_DOTTED;
    n->nslurto = 1;
    n->slurtolist = new SLURTO[1];
    n->slurtolist[0].octave = OUT_DOWNWARD;
    CRVLIST *pts = new CRVLIST[3];
    const float xs[] = {2.0f, 2.25f, 2.5f};
    const float ys[] = {5.1f, 5.2f, 5.1f};
    for (int i = 0; i < 3; i++) {
        pts[i].x = xs[i];
        pts[i].y = ys[i];
        pts[i].next = i < 2 ? &pts[i + 1] : nullptr;
        pts[i].prev = i > 0 ? &pts[i - 1] : nullptr;
    }
    STUFF tie;
    tie.stuff_type = ST_TIESLUR;
    tie.curveno = -1;
    tie.begnote_p = n;
    tie.crvlist_p = pts;
    pr_stuff(&tie, 1, nullptr);
    std::string ps = take();
    EXPECT_NE(ps.find("1.00 setlinewidth\n[0.1 5] 0 setdash\n"), std::string::npos) << ps;
    EXPECT_NE(ps.find("curveto"), std::string::npos) << ps;
    EXPECT_EQ(ps.find("fill"), std::string::npos) << ps;
    n->tiestyle = LINE_NORMAL;
    Doing_dotted = NO;
    pr_stuff(&tie, 1, nullptr);
    ps = take();
    EXPECT_NE(ps.find("fill"), std::string::npos) << ps;
    EXPECT_EQ(ps.find("setdash"), std::string::npos) << ps;
    // A slide to nowhere: one straight line from the first point.
    STUFF slide = tie;
    slide.curveno = 0;
    pr_stuff(&slide, 1, nullptr);
    ps = take();
    EXPECT_NE(ps.find("144.00 367.20 moveto\n162.00 374.40 lineto stroke\n"), std::string::npos)
        << ps;
    EXPECT_EQ(ps.find("curveto"), std::string::npos) << ps;
}
