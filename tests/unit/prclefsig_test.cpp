// Clefs, key signatures and time signatures as drawn.  Places are worked
// out by hand from music font 117 at 12 points (G clef 0.272 inch wide, F
// clef 0.279, C clef 0.237, sharp 0.120, flat 0.104, natural 0.095, common
// and cut time 0.177) and from NewCenturySchlbk-Bold at 16 points (digits
// 0.128 inch wide, "4" 0.192 high, "8" 0.196, "+" 0.134667 wide and 0.148
// high, a space 0.064 wide and 0.034667 high); a staff step is 1/24 inch
// and Stdpad 1/72 at staff scale 1.  The staff's middle line is at 5
// inches (360 points).
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/parmstate.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "core/symtbl.h"
#include "postscript/emit.h"
#include "postscript/lines.h"
#include "postscript/pagestate.h"
#include "postscript/prclefsig.h"
#include "postscript/psout.h"
#include "text/charnames.h"
#include "text/fonts.h"

namespace {

float Feed_coords[NUMCTYPE];

// One mark of the output: a music character ("x y name") or a string
// ("x y (text)"), with x and y in points as written.
struct MARK {
    std::string x, y, what;
    bool operator==(const MARK &o) const { return x == o.x && y == o.y && what == o.what; }
};

std::ostream &operator<<(std::ostream &os, const MARK &m)
{
    return os << m.x << " " << m.y << " " << m.what;
}

// The marks of the output in order: music-character calls and shown
// strings (at the point of the moveto before them).
std::vector<MARK> marks(const std::string &text)
{
    std::vector<MARK> out;
    std::istringstream in(text);
    std::string line, mx, my;
    while (std::getline(in, line)) {
        std::istringstream ls(line);
        std::vector<std::string> tok;
        for (std::string t; ls >> t;) {
            tok.push_back(t);
        }
        if (tok.size() == 3 && tok[2] == "moveto") {
            mx = tok[0];
            my = tok[1];
        } else if (line.size() > 5 && line.compare(line.size() - 5, 5, " show") == 0) {
            out.push_back({mx, my, line.substr(0, line.size() - 5)});
        } else if (tok.size() == 4 && tok[2].find('.') != std::string::npos
                   && tok[3][0] >= 'a' && tok[3][0] <= 'z' && tok[3] != "scale") {
            out.push_back({tok[0], tok[1], tok[3]});
        }
    }
    return out;
}

class PrClefsig : public ::testing::Test {
protected:
    std::string out;

    void SetUp() override
    {
        if (Fontinfo[0].psname == nullptr) {
            init_psfont_metrics();
            init_musfont_metrics();
            init_charinfo_table();
        }
        for (int s = 1; s <= MAXSTAFFS; s++) {
            Staff_vis[s] = 1;
            for (int v = 1; v <= MAXVOICES; v++) {
                Voice_vis[s][v] = 1;
            }
        }
        initstructs();
        Score.staffs = 1;
        set_staffscale(0);
        Printflag = YES;
        ps::Curr_font = 0;
        ps::Curr_size = 12;
        Last_linetype = -1;
        Doing_dotted = NO;
        Flipshift = 0.0;
        for (float &y : Staffs_y) {
            y = 0.0f;
        }
        Staffs_y[1] = 5.0f;
        Score_location_p = Feed_coords;
        Mainllhc_p = Mainlltc_p = nullptr;
        ps_capture(&out);
    }
    void TearDown() override
    {
        ps_capture(nullptr);
        Score_location_p = nullptr;
        for (float &y : Staffs_y) {
            y = 0.0f;
        }
        Mainllhc_p = Mainlltc_p = nullptr;
        Meas_num = 1;
        initstructs();
    }
    std::string take()
    {
        std::string s = out;
        out.clear();
        return s;
    }
    void clef(int s, int c)
    {
        SSV *ssv_p = new SSV;
        ssv_p->context = C_STAFF;
        ssv_p->staffno = (short)s;
        ssv_p->clef = (short)c;
        ssv_p->used[CLEF] = 1;
        asgnssv(ssv_p);
    }
    void showclef(int s, int how)
    {
        SSV *ssv_p = new SSV;
        ssv_p->context = C_STAFF;
        ssv_p->staffno = (short)s;
        ssv_p->stafflines = 5;
        ssv_p->showclef = (short)how;
        ssv_p->used[STAFFLINES] = 1;
        asgnssv(ssv_p);
    }
    void time(const char *rep, int vis = 1)
    {
        Score.timerep = rep;
        Score.timevis = (short)vis;
    }
    // The y (in points) of the accidentals of a key signature drawn alone.
    std::vector<std::string> key_ys(int sharps, int naturals, const char *name)
    {
        take();
        pr_keysig(1, sharps, naturals, 1.0, YES);
        std::vector<std::string> ys;
        for (const MARK &m : marks(take())) {
            if (m.what == name) {
                ys.push_back(m.y);
            }
        }
        return ys;
    }
};

TEST_F(PrClefsig, EveryClefOnItsLine)
{
    // Centre x = 1 inch + half the character + 1/36; y = the clef's line:
    // G clefs on the second line (or the first for frenchviolin), C clefs
    // on the line they name, the F clef on the fourth line.
    struct Case {
        int clef;
        const char *x, *y, *name;
        double width;
    };
    const Case cases[] = {
        {TREBLE, "83.79", "354.00", "gclef", 0.272},
        {TREBLE8, "83.79", "354.00", "gclef", 0.272},
        {EIGHTTREBLE, "83.79", "354.00", "gclef", 0.272},
        {FRENCHVIOLIN, "83.79", "348.00", "gclef", 0.272},
        {SOPRANO, "82.53", "348.00", "cclef", 0.237},
        {MEZZOSOPRANO, "82.53", "354.00", "cclef", 0.237},
        {ALTO, "82.53", "360.00", "cclef", 0.237},
        {TENOR, "82.53", "366.00", "cclef", 0.237},
        {BARITONE, "82.53", "372.00", "cclef", 0.237},
        {BASS, "84.04", "366.00", "fclef", 0.279},
    };
    for (const Case &c : cases) {
        clef(1, c.clef);
        take();
        double w = pr_clef(1, 1.0, YES, 12);
        std::vector<MARK> m = marks(take());
        ASSERT_FALSE(m.empty()) << c.clef;
        EXPECT_EQ(m.back(), (MARK{c.x, c.y, c.name})) << "clef " << c.clef;
        EXPECT_NEAR(w, c.width + 1.0 / 36.0, 1e-6) << "clef " << c.clef;
        EXPECT_EQ(m.size(), c.clef == TREBLE8 || c.clef == EIGHTTREBLE ? 2u : 1u);
    }
}

TEST_F(PrClefsig, OctaveClefsGetTheirEight)
{
    // Times-Roman 9: below, its baseline at the clef's y less the G clef's
    // descent (0.236 inch) less the 8's ascent plus 2/72, one step left of
    // the clef's centre; above, at y + the clef's ascent (0.430) - 1/72,
    // from the centre.
    double cx = 1.0 + 0.136 + 1.0 / 36.0;
    double y = 5.0 - 2.0 / 24.0;
    char bx[32], by[32], ax[32], ay[32];
    std::snprintf(bx, sizeof bx, "%.2f", (cx - 1.0 / 24.0) * 72.0);
    std::snprintf(by, sizeof by, "%.2f",
                  (y - 0.236 - ascent(FONT_TR, 9, '8') + 2.0 / 72.0) * 72.0);
    std::snprintf(ax, sizeof ax, "%.2f", cx * 72.0);
    std::snprintf(ay, sizeof ay, "%.2f", (y + 0.430 - 1.0 / 72.0) * 72.0);
    clef(1, TREBLE8);
    take();
    pr_clef(1, 1.0, YES, 12);
    EXPECT_EQ(marks(take())[0], (MARK{bx, by, "(8)"}));
    clef(1, EIGHTTREBLE);
    pr_clef(1, 1.0, YES, 12);
    EXPECT_EQ(marks(take())[0], (MARK{ax, ay, "(8)"}));
}

TEST_F(PrClefsig, DrumClefIsTwoLines)
{
    // Lines 2 and 2.7 steps right of x, 5 steps tall around the middle.
    showclef(1, 2);
    double w = pr_clef(1, 1.0, YES, 12);
    EXPECT_EQ(take(), "0.70 setlinewidth\n78.00 367.50 moveto\n78.00 352.50 lineto stroke\n"
                      "80.10 367.50 moveto\n80.10 352.50 lineto stroke\n");
    EXPECT_NEAR(w, 5.0 / 24.0, 1e-6);
}

TEST_F(PrClefsig, KeySignaturePlaces)
{
    // Treble, two naturals cancelling sharps, new key one sharp: naturals
    // on the second and third sharp places (C and G, steps 1 and 5), a gap
    // of 3/72, then F sharp (step 4).  From x = 1: the natural row starts
    // 1/72 in, each natural centred half its width less the pad on from
    // the row's point and 0.095 - 1/72 apart; the sharp row 2/72 in.
    take();
    double w = pr_keysig(1, 1, 2, 1.0, YES);
    std::vector<MARK> expect = {{"75.42", "363.00", "nat"},
                                {"81.26", "375.00", "nat"},
                                {"92.00", "372.00", "sharp"}};
    EXPECT_EQ(marks(take()), expect);
    EXPECT_NEAR(w, 0.337778, 1e-6);
    EXPECT_NEAR(w, width_keysig(1, 2), 1e-9);
    EXPECT_NEAR(_Cur[AX], 1.0 + w, 1e-6);
}

TEST_F(PrClefsig, CancellingNaturalsStandWhereTheCancelledAccidentalsStood)
{
    // Hand-placed cases on the clefs whose sharps and flats follow
    // different patterns (staff steps from the middle line, 3 points each).
    struct Case {
        int clef, sharps, naturals;
        std::vector<std::string> nat_ys;
    };
    const std::vector<Case> cases = {
        // Soprano (middle line G4): B flat on B4 and E flat on E4 cancelled
        // on the way to one sharp.
        {SOPRANO, 1, -2, {"366.00", "354.00"}},
        // Tenor (middle line A3): F sharp on F3 cancelled into two flats.
        {TENOR, -2, 1, {"354.00"}},
        // Baritone (middle line F3): F, C and G sharps on F3, C4 and G3.
        {BARITONE, 0, 3, {"360.00", "372.00", "363.00"}},
        // Mezzo-soprano (middle line E4): B flat on B4, E flat on E4.
        {MEZZOSOPRANO, 0, -2, {"372.00", "360.00"}},
        // Soprano again: F sharp (F4) cancelled into flats.
        {SOPRANO, -1, 1, {"357.00"}},
    };
    for (const Case &c : cases) {
        clef(1, c.clef);
        EXPECT_EQ(key_ys(c.sharps, c.naturals, "nat"), c.nat_ys)
            << "clef " << c.clef << " sharps " << c.sharps << " naturals " << c.naturals;
    }

    // Every clef, every key: the naturals that cancel it, wholly or down
    // to fewer of the same kind, stand where its accidentals were drawn.
    for (int cl : {TREBLE, TREBLE8, EIGHTTREBLE, FRENCHVIOLIN, SOPRANO, MEZZOSOPRANO, ALTO, TENOR,
                   BARITONE, BASS}) {
        clef(1, cl);
        for (int old_key = -7; old_key <= 7; old_key++) {
            if (old_key == 0) {
                continue;
            }
            const char *acc = old_key > 0 ? "sharp" : "flat";
            std::vector<std::string> old_ys = key_ys(old_key, 0, acc);
            ASSERT_EQ(old_ys.size(), (std::size_t)std::abs(old_key));
            int n = std::abs(old_key);
            int sign = old_key > 0 ? 1 : -1;
            // To C, and to the other kind, every accidental is cancelled.
            EXPECT_EQ(key_ys(0, old_key, "nat"), old_ys) << cl << " " << old_key;
            EXPECT_EQ(key_ys(-sign * 2, old_key, "nat"), old_ys) << cl << " " << old_key;
            // To fewer of the same kind, the last ones.
            for (int kept = 1; kept < n; kept++) {
                std::vector<std::string> tail(old_ys.begin() + kept, old_ys.end());
                EXPECT_EQ(key_ys(sign * kept, sign * (n - kept), "nat"), tail)
                    << cl << " " << old_key << " keeping " << kept;
                // The new key's own accidentals are where that key puts them.
                std::vector<std::string> head(old_ys.begin(), old_ys.begin() + kept);
                EXPECT_EQ(key_ys(sign * kept, sign * (n - kept), acc), head);
            }
        }
    }
}

TEST_F(PrClefsig, TimeSignatures)
{
    // At x = 2 inches (144 points).  Numerators sit on the middle line;
    // a denominator's baseline is its height less 2/72 below it.
    static const char three_four[] = {3, 0x66, 4, 0};
    static const char twelve_eight[] = {12, 0x66, 8, 0};
    static const char sixteen_eight[] = {16, 0x66, 8, 0};
    static const char common[] = {0x65, 0};
    static const char cut[] = {0x64, 0};
    static const char three_plus_two[] = {3, 2, 0x66, 8, 0};
    static const char fraction_plus[] = {3, 0x66, 4, 0x67, 3, 0x66, 8, 0};
    static const char alternating[] = {3, 0x66, 4, 0x68, 2, 0x66, 4, 0};
    struct Case {
        const char *rep;
        int vis, multinum;
        double width;
        std::vector<MARK> marks;
    };
    const std::vector<Case> cases = {
        // 5 - 0.192 + 2/72 = 4.835778 inch.
        {three_four, 1, 0, 0.128, {{"144.00", "360.00", "(3)"}, {"144.00", "348.18", "(4)"}}},
        // 12 is pulled together by 1/72: its 2 starts at 2.128 - 1/72; the
        // 8 is centred under 0.256 - 1/72 of numerator; the 8's baseline
        // 5 - 0.196 + 2/72.
        {twelve_eight, 1, 0, 0.242111,
         {{"144.00", "360.00", "(1)"}, {"152.22", "360.00", "(2)"}, {"148.11", "347.89", "(8)"}}},
        // 16 by 2/72.
        {sixteen_eight, 1, 0, 0.228222,
         {{"144.00", "360.00", "(1)"}, {"151.22", "360.00", "(6)"}, {"147.61", "347.89", "(8)"}}},
        // Centred at x + 0.177 / 2.
        {common, 1, 0, 0.177, {{"150.37", "360.00", "com"}}},
        {cut, 1, 0, 0.177, {{"150.37", "360.00", "cut"}}},
        // 3+2 over 8: the + 2/72 above the baseline, the 8 centred under
        // the whole 0.390667 of numerator.
        {three_plus_two, 1, 0, 0.390667,
         {{"144.00", "360.00", "(3)"},
          {"153.22", "362.00", "(+)"},
          {"162.91", "360.00", "(2)"},
          {"153.46", "347.89", "(8)"}}},
        // 3/4 + 3/8: the + between, its baseline half its height less
        // 1.5/72 below the middle line.
        {fraction_plus, 1, 0, 0.390667,
         {{"144.00", "360.00", "(3)"},
          {"144.00", "348.18", "(4)"},
          {"153.22", "356.17", "(+)"},
          {"162.91", "360.00", "(3)"},
          {"162.91", "347.89", "(8)"}}},
        // Two alternating signatures: a space between, its baseline half
        // its height below the middle line.
        {alternating, 1, 0, 0.32,
         {{"144.00", "360.00", "(3)"},
          {"144.00", "348.18", "(4)"},
          {"153.22", "358.75", "( )"},
          {"157.82", "360.00", "(2)"},
          {"157.82", "348.18", "(4)"}}},
        // Limited by a one-measure multirest: only the first.
        {alternating, 2, 1, 0.128, {{"144.00", "360.00", "(3)"}, {"144.00", "348.18", "(4)"}}},
    };
    for (const Case &c : cases) {
        time(c.rep, c.vis);
        take();
        double w = pr_timesig(1, 2.0, c.multinum, YES);
        EXPECT_EQ(marks(take()), c.marks) << "width " << c.width;
        EXPECT_NEAR(w, c.width, 1e-6);
        EXPECT_NEAR(pr_timesig(1, 2.0, c.multinum, NO), w, 1e-12);
        EXPECT_EQ(take(), "");
    }
    // Not printed, and not on a tablature staff.
    time(three_four, 0);
    EXPECT_EQ(pr_timesig(1, 2.0, 0, YES), 0.0);
    EXPECT_EQ(take(), "");
}

TEST_F(PrClefsig, ClefKeyTimeAndPseudoBarTogether)
{
    // Treble clef, two sharps, 3/4 from west = 1 inch.  The clef column is
    // 0.272 + 1/36 + 1/36 wide; the keys start there and take 0.212222 +
    // 1/36; the time starts at 1.567556 and takes 0.128 + 1/36.  The single
    // pseudo bar (7/72 wide) stands at its half width after all that.
    static const char three_four[] = {3, 0x66, 4, 0};
    time(three_four);
    MAINLL *m_p = newMAINLLstruct(S_CLEFSIG, 0);
    insertMAINLL(m_p, Mainlltc_p);
    CLEFSIG *c_p = m_p->u.clefsig_p;
    c_p->prclef[1] = YES;
    c_p->clefsize = 12;
    c_p->sharps[1] = 2;
    c_p->prtimesig = YES;
    c_p->west = 1.0f;
    BAR pseudo;
    pseudo.bartype = SINGLEBAR;
    c_p->bar_p = &pseudo;
    double w = pr_clefsig(m_p, c_p, YES);
    std::string text = take();
    std::vector<MARK> expect = {{"83.79", "354.00", "gclef"},
                                {"99.90", "372.00", "sharp"},
                                {"106.54", "363.00", "sharp"},
                                {"112.86", "360.00", "(3)"},
                                {"112.86", "348.18", "(4)"}};
    EXPECT_EQ(marks(text), expect);
    EXPECT_NE(text.find("127.58 372.00 moveto\n127.58 348.00 lineto stroke\n"), std::string::npos)
        << text;
    EXPECT_NEAR(w, 0.723333 + 7.0 / 72.0, 1e-6);
    EXPECT_NEAR(width_clefsig(m_p, c_p), w, 1e-12);
    EXPECT_EQ(take(), "");

    // A staff this score does not hold gets nothing.
    Staffs_y[1] = 0.0f;
    c_p->bar_p = nullptr;
    EXPECT_EQ(pr_clefsig(m_p, c_p, YES), 0.0);
    EXPECT_EQ(take(), "");

    // Hidden: nothing at all.
    Staffs_y[1] = 5.0f;
    c_p->hide = YES;
    c_p->bar_p = &pseudo;
    EXPECT_EQ(pr_clefsig(m_p, c_p, YES), 0.0);
    EXPECT_EQ(take(), "");
}

TEST_F(PrClefsig, DrawnWidthIsTheMeasuredWidth)
{
    static const char twelve_eight[] = {12, 0x66, 8, 0};
    time(twelve_eight);
    MAINLL *m_p = newMAINLLstruct(S_CLEFSIG, 0);
    insertMAINLL(m_p, Mainlltc_p);
    CLEFSIG *c_p = m_p->u.clefsig_p;
    c_p->clefsize = 12;
    c_p->prtimesig = YES;
    c_p->west = 1.0f;
    Score.staffs = 2;
    Staffs_y[2] = 4.0f;
    for (int cl : {TREBLE, SOPRANO, TENOR, BARITONE, BASS}) {
        clef(2, cl);
        for (int key = -7; key <= 7; key++) {
            for (int nat : {0, 3, -2}) {
                c_p->prclef[1] = YES;
                c_p->prclef[2] = YES;
                c_p->sharps[2] = (short)key;
                c_p->naturals[2] = (short)nat;
                double drawn = pr_clefsig(m_p, c_p, YES);
                EXPECT_NEAR(drawn, width_clefsig(m_p, c_p), 1e-12) << cl << " " << key;
            }
        }
    }
    take();
}

TEST_F(PrClefsig, NothingWithoutAScore)
{
    Score_location_p = nullptr;
    CLEFSIG c;
    EXPECT_DEATH(pr_clefsig(nullptr, &c, YES), "can't do clef/key/time: no feed");
}

}  // namespace
