// Clef, key and time records at bars and score starts, and their widths.
// Widths are worked out by hand from music font 117 at 12 points: sharp
// 0.120 inch wide, flat 0.104, natural 0.095; the F clef 0.279 (0.20925 at
// 9 points), the G clef 0.272 (0.204 at 9 points); Stdpad 1/72 at staff
// scale 1.  A key signature row is its pad (2/72 for sharps and flats,
// 1/72 for naturals) plus, per accidental, its width less that pad; 3/72
// follow the naturals; a record adds 1/36 after its keys.
#include <gtest/gtest.h>

#include <string>

#include "core/bracnest.h"
#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/pagesel.h"
#include "core/rational.h"
#include "core/sizes.h"
#include "core/ssv.h"
#include "core/staffscale.h"
#include "hlayout/clefsig.h"
#include "postscript/prclefsig.h"
#include "text/charnames.h"
#include "text/fonts.h"
#include "text/measure.h"

namespace {

constexpr double EPS = 1e-6;
const char Three_four[] = {3, 0x66, 4, 0};
const char Twelve_eight[] = {12, 0x66, 8, 0};
const char Sixteen_eight[] = {16, 0x66, 8, 0};
const char Alternating[] = {3, 0x66, 4, 0x68, 2, 0x66, 4, 0};
const char Three_plus_two_eight[] = {3, 2, 0x66, 8, 0};
const char Common[] = {0x65, 0};

void setup()
{
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
    initstructs();
    set_staffscale(0);
    Mainllhc_p = Mainlltc_p = nullptr;
    for (int s = 1; s <= MAXSTAFFS; s++) {
        Staff_vis[s] = 1;
        for (int v = 1; v <= MAXVOICES; v++) {
            Voice_vis[s][v] = 1;
        }
    }
}

MAINLL *append(int type)
{
    MAINLL *m_p = newMAINLLstruct(type, 0);
    insertMAINLL(m_p, Mainlltc_p);
    return m_p;
}

SSV *score_ssv()
{
    SSV *ssv_p = append(S_SSV)->u.ssv_p;
    ssv_p->context = C_SCORE;
    return ssv_p;
}

SSV *staff_ssv(int staff)
{
    SSV *ssv_p = append(S_SSV)->u.ssv_p;
    ssv_p->context = C_STAFF;
    ssv_p->staffno = (short)staff;
    return ssv_p;
}

void set_key(SSV *ssv_p, int sharps)
{
    ssv_p->sharps = (short)sharps;
    ssv_p->used[KEY] = 1;
}

void set_clef(SSV *ssv_p, int clef)
{
    ssv_p->clef = (short)clef;
    ssv_p->used[CLEF] = 1;
}

void set_time(SSV *ssv_p, const char *rep, int vis)
{
    ssv_p->timerep = rep;
    ssv_p->timevis = (short)vis;
    ssv_p->timenum = 3;
    ssv_p->timeden = 4;
    ssv_p->time = RATIONAL{3, 4};
    ssv_p->used[TIME] = 1;
}

// A measure: its chord list (one chord, east edge 1.0), a STAFF record per
// staff, and the bar that ends it.
MAINLL *measure(int staffs, int bartype = SINGLEBAR)
{
    CHHEAD *chhead_p = append(S_CHHEAD)->u.chhead_p;
    chhead_p->ch_p = new CHORD;
    chhead_p->ch_p->c[AE] = 1.0f;
    for (int s = 1; s <= staffs; s++) {
        STAFF *staff_p = append(S_STAFF)->u.staff_p;
        staff_p->staffno = (short)s;
        staff_p->visible = YES;
    }
    MAINLL *bar_p = append(S_BAR);
    bar_p->u.bar_p->bartype = (short)bartype;
    return bar_p;
}

std::vector<MAINLL *> clefsigs()
{
    std::vector<MAINLL *> found;
    for (MAINLL *m_p = Mainllhc_p; m_p != nullptr; m_p = m_p->next) {
        if (m_p->str == S_CLEFSIG) {
            found.push_back(m_p);
        }
    }
    return found;
}

// The store as it stands just before mll_p, replayed from the head.
void store_at(MAINLL *mll_p)
{
    initstructs();
    for (MAINLL *m_p = Mainllhc_p; m_p != mll_p; m_p = m_p->next) {
        if (m_p->str == S_SSV) {
            asgnssv(m_p->u.ssv_p);
        }
    }
}

TEST(Clefsig, CancellationRule)
{
    struct Case {
        int old_key, new_key, cancelkey, naturals;
    };
    const Case cases[] = {
        {3, 1, 1, 2},    // fewer sharps: the two dropped ones
        {3, 1, 0, 0},    // without cancelkey nothing between two keys
        {3, 0, 0, 3},    // to C: every old sharp, always
        {-4, 0, 1, -4},  // to C from flats
        {-2, 2, 1, -2},  // flats to sharps: all the flats
        {-2, 2, 0, 0},
        {1, 3, 1, 0},    // more sharps: nothing to cancel
        {-3, -1, 1, -2},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(cancel_naturals(c.old_key, c.new_key, c.cancelkey), c.naturals)
            << c.old_key << " to " << c.new_key;
    }
}

TEST(Clefsig, KeyChangeAtBar)
{
    // 3 sharps to 1 with cancelkey: 2 naturals then the sharp.  Width: the
    // naturals 1/72 + 2 x (0.095 - 1/72) = 0.1761111, the gap 3/72, the
    // sharp 2/72 + 0.120 - 2/72 = 0.120, then 1/36: 0.3655556.  No clef,
    // so the whole width counts.
    setup();
    SSV *first_p = score_ssv();
    set_key(first_p, 3);
    first_p->cancelkey = 1;
    first_p->used[CANCELKEY] = 1;
    MAINLL *bar_p = measure(1);
    set_key(score_ssv(), 1);
    measure(1);
    barclefsigs();
    std::vector<MAINLL *> found = clefsigs();
    ASSERT_EQ(found.size(), 1u);
    // Directly after the bar's own parameters.
    EXPECT_EQ(found[0]->prev->prev, bar_p);
    CLEFSIG *c_p = found[0]->u.clefsig_p;
    EXPECT_EQ(c_p->clefsize, 7);
    EXPECT_EQ(c_p->sharps[1], 1);
    EXPECT_EQ(c_p->naturals[1], 2);
    EXPECT_EQ(c_p->prclef[1], 0);
    EXPECT_EQ(c_p->prtimesig, 0);
    EXPECT_EQ(c_p->bar_p, nullptr);
    EXPECT_NEAR(c_p->widestclef, 0.0, EPS);
    EXPECT_NEAR(c_p->effwidth, 0.3655556, EPS);
}

TEST(Clefsig, SmallClefStandsInThePrecedingMeasure)
{
    // A bass clef at 9 points: 0.20925 + 1/36 = 0.2370278 wide.  With no
    // notes to collide with it takes no room of its own.
    setup();
    measure(1);
    set_clef(score_ssv(), BASS);
    measure(1);
    barclefsigs();
    std::vector<MAINLL *> found = clefsigs();
    ASSERT_EQ(found.size(), 1u);
    CLEFSIG *c_p = found[0]->u.clefsig_p;
    EXPECT_EQ(c_p->prclef[1], 1);
    EXPECT_NEAR(c_p->widestclef, 0.2370278, EPS);
    EXPECT_NEAR(c_p->effwidth, 0.0, EPS);
    store_at(found[0]);
    EXPECT_NEAR(width_clefsig(found[0], c_p), 0.2370278, EPS);
}

TEST(Clefsig, WhatMakesNoRecord)
{
    struct Case {
        const char *name;
        void (*change)();
    };
    const Case cases[] = {
        {"time with timevis off", [] { set_time(score_ssv(), Three_four, 0); }},
        {"clef of a staff invisible after the bar",
         [] {
             SSV *s_p = staff_ssv(2);
             set_clef(s_p, BASS);
             s_p->visible = 0;
             s_p->used[VISIBLE] = 1;
         }},
        {"same key again", [] { set_key(score_ssv(), 0); }},
    };
    for (const Case &c : cases) {
        setup();
        SSV *first_p = score_ssv();
        first_p->staffs = 2;
        first_p->used[STAFFS] = 1;
        measure(2);
        c.change();
        measure(2);
        barclefsigs();
        EXPECT_TRUE(clefsigs().empty()) << c.name;
    }
}

TEST(Clefsig, TimeChangeIsShown)
{
    setup();
    measure(1);
    set_time(score_ssv(), Three_four, 1);
    measure(1);
    barclefsigs();
    std::vector<MAINLL *> found = clefsigs();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->u.clefsig_p->prtimesig, 1);
}

TEST(Clefsig, ChangeAfterNewscoreCountsAtTheBar)
{
    // The record stands before the FEED: the change shows at the end of
    // the score, and the next score starts with the new key.
    setup();
    measure(1);
    MAINLL *feed_p = append(S_FEED);
    set_key(score_ssv(), -2);
    measure(1);
    barclefsigs();
    std::vector<MAINLL *> found = clefsigs();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->next, feed_p);
    EXPECT_EQ(found[0]->u.clefsig_p->sharps[1], -2);

    // The score-start record of the new score, filled with the store as
    // it stands at the FEED, still shows the key given after it.
    MAINLL *start_p = newMAINLLstruct(S_CLEFSIG, 0);
    insertMAINLL(start_p, feed_p);
    store_at(feed_p);
    fillclefsig(start_p->u.clefsig_p, feed_p);
    EXPECT_EQ(start_p->u.clefsig_p->sharps[1], -2);
    EXPECT_EQ(start_p->u.clefsig_p->prclef[1], 1);
    EXPECT_EQ(start_p->u.clefsig_p->clefsize, 12);
    EXPECT_EQ(Score.sharps, 0);  // the store is left as it was
    // Its width: the G clef 0.272 + 1/36, then 1/36; two flats
    // 2/72 + 2 x (0.104 - 2/72) = 0.1802222, then 1/36: 0.5355556.
    EXPECT_NEAR(width_clefsig(start_p, start_p->u.clefsig_p), 0.5355556, EPS);
}

TEST(Clefsig, RestartShowsEverythingFullSize)
{
    setup();
    SSV *first_p = score_ssv();
    set_key(first_p, 2);
    measure(1, RESTART);
    measure(1);
    barclefsigs();
    std::vector<MAINLL *> found = clefsigs();
    ASSERT_EQ(found.size(), 1u);
    CLEFSIG *c_p = found[0]->u.clefsig_p;
    EXPECT_EQ(c_p->clefsize, 12);
    EXPECT_EQ(c_p->prclef[1], 1);
    EXPECT_EQ(c_p->sharps[1], 2);
    EXPECT_EQ(c_p->naturals[1], 0);
}

TEST(Clefsig, TablatureStaffGetsNoClefOrKey)
{
    setup();
    SSV *first_p = score_ssv();
    first_p->staffs = 2;
    first_p->used[STAFFS] = 1;
    SSV *tab_p = staff_ssv(2);
    tab_p->strinfo = const_cast<STRINGINFO *>(Guitar);
    tab_p->stafflines = 6;
    tab_p->used[STAFFLINES] = 1;
    measure(2);
    set_key(score_ssv(), 1);
    measure(2);
    barclefsigs();
    std::vector<MAINLL *> found = clefsigs();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->u.clefsig_p->sharps[1], 1);
    EXPECT_EQ(found[0]->u.clefsig_p->sharps[2], 0);
    EXPECT_EQ(found[0]->u.clefsig_p->prclef[2], 0);
}

TEST(Clefsig, LatestMidMeasureClefIsTheOldClef)
{
    // Voice 1 changes to bass at beat 2, voice 2 to alto at beat 3: the
    // measure ends in alto, so alto again after the bar is no change, and
    // treble after it is one.
    for (int after : {ALTO, TREBLE}) {
        setup();
        MAINLL *bar_p = measure(1);
        STAFF *staff_p = bar_p->prev->u.staff_p;
        static GRPSYL g[4];
        for (GRPSYL &one : g) {
            one = GRPSYL{};
            one.clef = NOCLEF;
            one.fulltime = RATIONAL{1, 2};
            one.staffno = 1;
        }
        g[0].fulltime = RATIONAL{1, 4};
        g[1].fulltime = RATIONAL{3, 4};
        g[1].clef = BASS;       // voice 1 at 1/4
        g[0].next = &g[1];
        g[3].clef = ALTO;       // voice 2 at 1/2
        g[2].next = &g[3];
        staff_p->groups_p[0] = &g[0];
        staff_p->groups_p[1] = &g[2];
        TIMEDSSV *t_p = new TIMEDSSV;
        t_p->ssv.context = C_STAFF;
        t_p->ssv.staffno = 1;
        set_clef(&t_p->ssv, BASS);
        bar_p->u.bar_p->timedssv = t_p;
        set_clef(staff_ssv(1), after);
        measure(1);
        barclefsigs();
        EXPECT_EQ(clefsigs().size(), after == ALTO ? 0u : 1u) << after;
    }
}

TEST(Clefsig, ScoreStartRecordAndItsPseudoBar)
{
    struct Case {
        int prev_bartype;
        int pseudo_type;
        int prev_after;
        double prev_width;  // of the bar as it now ends the old score
    };
    const Case cases[] = {
        {SINGLEBAR, INVISBAR, SINGLEBAR, 0.0},
        {REPEATSTART, REPEATSTART, SINGLEBAR, 7.0 / 72},  // its precbartype
        {REPEATBOTH, REPEATSTART, REPEATEND, 16.0 / 72},
    };
    for (const Case &c : cases) {
        setup();
        MAINLL *bar_p = measure(1, c.prev_bartype);
        bar_p->u.bar_p->precbartype = SINGLEBAR;
        bar_p->u.bar_p->c[AE] = 5.0f;
        MAINLL *feed_p = append(S_FEED);
        MAINLL *cs_p = append(S_CLEFSIG);
        measure(1);
        store_at(feed_p);
        fillclefsig(cs_p->u.clefsig_p, feed_p);
        BAR *pseudo_p = cs_p->u.clefsig_p->bar_p;
        ASSERT_NE(pseudo_p, nullptr);
        EXPECT_EQ(pseudo_p->bartype, c.pseudo_type);
        EXPECT_EQ(bar_p->u.bar_p->bartype, c.prev_after);
        EXPECT_EQ(cs_p->u.clefsig_p->prtimesig, 0);  // a bar before, no mark
        if (c.prev_bartype != SINGLEBAR) {
            // The old bar keeps its east edge.
            EXPECT_NEAR(bar_p->u.bar_p->c[AW], 5.0 - c.prev_width, EPS);
            EXPECT_NEAR(bar_p->u.bar_p->c[AX], 5.0 - c.prev_width / 2, EPS);
        }
    }
    // At the start of the piece the time is printed.
    setup();
    MAINLL *feed_p = append(S_FEED);
    MAINLL *cs_p = append(S_CLEFSIG);
    measure(1);
    store_at(feed_p);
    fillclefsig(cs_p->u.clefsig_p, feed_p);
    EXPECT_EQ(cs_p->u.clefsig_p->prtimesig, 1);
}

TEST(Clefsig, MultirestCount)
{
    setup();
    MAINLL *bar_p = measure(1);
    STAFF *staff_p = bar_p->prev->u.staff_p;
    GRPSYL g;
    g.basictime = -5;
    staff_p->groups_p[0] = &g;
    EXPECT_EQ(getmultinum(Mainllhc_p), 5);
    g.basictime = -1;  // a quadruple whole is no multirest
    EXPECT_EQ(getmultinum(Mainllhc_p), 0);
    EXPECT_EQ(getmultinum(bar_p), 0);  // no STAFF follows
    staff_p->groups_p[0] = nullptr;
}

TEST(Clefsig, TimeSignatureWidths)
{
    // Digits of the time font (font 23 at 16 points); 12 and 16 are pulled
    // together by one and two Stdpad.
    setup();
    auto text = [](const std::string &s) {
        std::string str;
        str += (char)FONT_NB;
        str += (char)16;
        str += s;
        return strwidth(str.c_str());
    };
    auto wider = [](double a, double b) { return a > b ? a : b; };
    struct Case {
        const char *rep;
        int vis, multinum;
        double width;
    };
    const Case cases[] = {
        {Three_four, 1, 0, wider(text("3"), text("4"))},
        {Twelve_eight, 1, 0, wider(text("12") - 1.0 / 72, text("8"))},
        {Sixteen_eight, 1, 0, wider(text("16") - 2.0 / 72, text("8"))},
        {Three_plus_two_eight, 1, 0, wider(text("3+2"), text("8"))},
        {Alternating, 1, 0, 2 * wider(text("3"), text("4")) + text(" ")},
        {Alternating, 2, 1, wider(text("3"), text("4"))},
        {Common, 1, 0, width(FONT_MUSIC, 12, 68)},
    };
    for (const Case &c : cases) {
        Score.timerep = c.rep;
        Score.timevis = (short)c.vis;
        EXPECT_NEAR(pr_timesig(1, 0.0, c.multinum, NO), c.width, EPS) << (int)c.rep[0];
    }
    EXPECT_NEAR(tsjam(12), 1.0 / 72, EPS);
    EXPECT_NEAR(tsjam(19), 2.0 / 72, EPS);
    EXPECT_NEAR(tsjam(9), 0.0, EPS);
}

TEST(Clefsig, MeasuredKeyFollowsTheDrawnRule)
{
    // The measuring walk of the printer and width_keysig give the same
    // width for every clef's tables.
    setup();
    for (int clef : {TREBLE, BASS, SOPRANO, MEZZOSOPRANO, ALTO, TENOR, BARITONE}) {
        Score.clef = (short)clef;
        for (int old_key = -7; old_key <= 7; old_key++) {
            for (int sharps = -7; sharps <= 7; sharps++) {
                int naturals = cancel_naturals(old_key, sharps, 1);
                EXPECT_NEAR(pr_keysig(1, sharps, naturals, 1.5, NO),
                            width_keysig(sharps, naturals), EPS)
                    << clef << " " << sharps << " " << naturals;
            }
        }
    }
    // A hand value: the naturals row of 2 is 0.1761111, the gap 3/72,
    // one sharp 0.120: 0.3377778.
    EXPECT_NEAR(pr_keysig(1, 1, 2, 0.0, NO), 0.3377778, EPS);
}

TEST(Clefsig, HiddenRecordMeasuresNothing)
{
    setup();
    CLEFSIG c;
    c.prclef[1] = YES;
    c.sharps[1] = 3;
    c.hide = YES;
    EXPECT_EQ(width_clefsig(nullptr, &c), 0.0);
}

}  // namespace
