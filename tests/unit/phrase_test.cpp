// Phrase marks onto groups, and the curve items of ties, slurs and bends.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/groups.h"
#include "core/mainll.h"
#include "core/ssv.h"
#include "core/stuff.h"
#include "vlayout/phrase.h"
#include "vlayout/tieslurstuff.h"

namespace {

// One group: 'n' notes stem up, 'd' notes stem down, 'r' a rest, 'g' a
// grace note stem up, 's' a space; each non-grace group a quarter note.
struct Piece {
    // Deques rather than vectors: emplace_back on a deque leaves the elements already stored where
    // they are, so the raw pointers between groups, notes, staffs, bars and list nodes stay good
    // while a piece grows.
    std::deque<GRPSYL> groups;
    std::deque<NOTE> notes;
    std::deque<STAFF> staffs;
    std::deque<BAR> bars;
    std::deque<FEED> feeds;
    std::deque<CLEFSIG> clefsigs;
    std::deque<SSV> ssvs;
    std::deque<MAINLL> nodes;

    // The main list is global, so a new piece starts by emptying it. Otherwise link() would append
    // to nodes of an earlier piece.
    Piece()
    {
        Mainllhc_p = nullptr;
        Mainlltc_p = nullptr;
    }
    // The nodes die with the piece, so the globals must not go on pointing at them.
    ~Piece()
    {
        Mainllhc_p = nullptr;
        Mainlltc_p = nullptr;
    }
    // Appends a node at the tail of the global main list. The caller must then fill the union
    // member that belongs to str.
    MAINLL *link(int str)
    {
        nodes.emplace_back();
        MAINLL *m_p = &nodes.back();
        m_p->str = (short)str;
        m_p->prev = Mainlltc_p;
        if (Mainlltc_p != nullptr) {
            Mainlltc_p->next = m_p;
        } else {
            Mainllhc_p = m_p;
        }
        Mainlltc_p = m_p;
        return m_p;
    }
    // Groups go into one deque in the order they are made, and the tests name them by that index.
    // With voices "nnnn" and "dddd" in a measure, voice 1 has groups 0 to 3 and voice 2 has 4 to
    // 7; the next measure goes on from 8. An empty string gives a null list.
    GRPSYL *voice(const std::string &kinds, int vno)
    {
        GRPSYL *first_p = nullptr, *prev_p = nullptr;
        for (char k : kinds) {
            groups.emplace_back();
            GRPSYL *g_p = &groups.back();
            g_p->vno = (short)vno;
            g_p->staffno = 1;
            g_p->grpcont = k == 'r' ? REST : k == 's' ? SPACE : NOTES;
            g_p->grpvalue = k == 'g' ? ZERO : NORMAL;
            // A grace group takes no time, so in "gnnnn" the grace note is group 0 and the first
            // quarter, group 1, still falls on count 1.
            g_p->fulltime = k == 'g' ? RATIONAL{0, 1} : RATIONAL{1, 4};
            g_p->basictime = 4;
            g_p->stemdir = k == 'd' ? DOWN : UP;
            // Rests and spaces get no note list. Every other kind gets a single c in octave 4, so
            // a tie or slur to c4 finds its target in any note group unless a test alters the
            // pitch.
            if (k != 'r' && k != 's') {
                notes.emplace_back();
                notes.back().letter = 'c';
                notes.back().octave = 4;
                g_p->notelist = &notes.back();
                g_p->nnotes = 1;
            }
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
    // One measure of staff 1 (each voice given as a string of group kinds, "" for none) and its bar.
    MAINLL *measure(const std::string &v1, const std::string &v2 = "", int endingloc = NOITEM,
                    const std::string &v3 = "")
    {
        // The bar made here closes the measure, so endingloc describes what happens after these
        // groups, not before them. The returned node is the staff's, not the bar's, because the
        // tests hang phrases on it and reach groups through it.
        staffs.emplace_back();
        STAFF *s_p = &staffs.back();
        s_p->staffno = 1;
        s_p->visible = 1;
        if (!v1.empty()) {
            s_p->groups_p[0] = voice(v1, 1);
        }
        if (!v2.empty()) {
            s_p->groups_p[1] = voice(v2, 2);
        }
        if (!v3.empty()) {
            s_p->groups_p[2] = voice(v3, 3);
        }
        MAINLL *m_p = link(S_STAFF);
        m_p->u.staff_p = s_p;
        bars.emplace_back();
        bars.back().endingloc = (short)endingloc;
        link(S_BAR)->u.bar_p = &bars.back();
        return m_p;
    }
    // Must be called before the measures it is meant for, since the record takes effect by its
    // place in the main list.
    void vscheme(int vs)
    {
        ssvs.emplace_back();
        SSV *v_p = &ssvs.back();
        v_p->context = C_STAFF;
        v_p->staffno = 1;
        v_p->used[VSCHEME] = YES;
        v_p->vscheme = (short)vs;
        link(S_SSV)->u.ssv_p = v_p;
    }
    // A feed and the CLEFSIG of the next score, with its pseudo bar.
    void feed(int endingloc = NOITEM)
    {
        feeds.emplace_back();
        link(S_FEED)->u.feed_p = &feeds.back();
        bars.emplace_back();
        bars.back().endingloc = (short)endingloc;
        clefsigs.emplace_back();
        clefsigs.back().bar_p = &bars.back();
        link(S_CLEFSIG)->u.clefsig_p = &clefsigs.back();
    }
};

// Counts are in quarters from 1, and bars is the number of bar lines crossed. From 3, one bar, to
// 2 runs from group 2 to group 5 when both measures have one voice of four notes. The item is
// allocated with new and Piece does not free it.
STUFF *phrase(MAINLL *m_p, double from, int bars, double to, int vno = 0,
              int place = PL_UNKNOWN)
{
    STUFF *s_p = new STUFF{};
    s_p->stuff_type = ST_PHRASE;
    s_p->start.count = (float)from;
    s_p->end.bars = (short)bars;
    s_p->end.count = (float)to;
    s_p->vno = (short)vno;
    s_p->place = (short)place;
    s_p->aligntag = -1;
    // Pushed at the head, so a later call on the same staff would come first in its list.
    s_p->next = m_p->u.staff_p->stuff_p;
    m_p->u.staff_p->stuff_p = s_p;
    return s_p;
}

// Gives -1 for a group of another piece and also for a null pointer, so an unset end shows up as a
// plain mismatch.
int index_of(const Piece &p, const GRPSYL *g_p)
{
    for (size_t i = 0; i < p.groups.size(); i++) {
        if (&p.groups[i] == g_p) {
            return (int)i;
        }
    }
    return -1;
}

} // namespace

TEST(Setphrases, Table)
{
    // The side rule can be traced in the rows. Across a bar, groups 2 to 5 have two stems up and
    // two down, so the first group decides and the phrase goes below. Extended to group 7 it has
    // two up and four down, and goes above.
    struct Case {
        const char *what;
        int vscheme;
        const char *m1v1, *m1v2, *m2v1, *m2v2;  // "" no list; m2 "-" no second measure
        double from;
        int bars;
        double to;
        int vno, place;
        // When this is 0 the group indexes and the side below are not looked at.
        int count;            // phrases left on the staff
        int beg, end;         // group indexes of the first phrase left
        int side;
        const char *warning;  // "" none
    } cases[] = {
        {"four notes, stems up: below", V_1, "nnnn", "", "-", "", 1, 0, 4, 0, PL_UNKNOWN, 1, 0, 3,
         PL_BELOW, ""},
        {"stems down: above", V_1, "dddd", "", "-", "", 1, 0, 4, 0, PL_UNKNOWN, 1, 0, 3, PL_ABOVE,
         ""},
        {"tie of stems broken by the first group", V_1, "ndnd", "", "-", "", 1, 0, 4, 0,
         PL_UNKNOWN, 1, 0, 3, PL_BELOW, ""},
        {"starts on a rest, ends on a rest", V_1, "rnnr", "", "-", "", 1, 0, 4, 0, PL_UNKNOWN, 1,
         1, 2, PL_BELOW, ""},
        {"given side kept", V_1, "nnnn", "", "-", "", 1, 0, 4, 0, PL_ABOVE, 1, 0, 3, PL_ABOVE, ""},
        {"one note", V_1, "nnnn", "", "-", "", 2, 0, 2, 0, PL_UNKNOWN, 0, -1, -1, 0,
         "removing invalid phrase (need multiple notes)"},
        {"across a bar", V_1, "nnnn", "", "dddd", "", 3, 1, 2, 0, PL_UNKNOWN, 1, 2, 5, PL_BELOW,
         ""},
        {"to the end of the next measure: mostly down", V_1, "nnnn", "", "dddd", "", 3, 1, 4, 0,
         PL_UNKNOWN, 1, 2, 7, PL_ABOVE, ""},
        {"no voice 2 in the last measure", V_1, "nnnn", "", "-", "", 1, 0, 4, 2, PL_UNKNOWN, 0,
         -1, -1, 0, "removing invalid phrase (covers no notes in last measure of voice 2)"},
        {"no voice 2 in the first measure", V_1, "nnnn", "", "nnnn", "dddd", 1, 1, 4, 2,
         PL_UNKNOWN, 0, -1, -1, 0,
         "removing invalid phrase (covers no notes in first measure of voice 2)"},
        {"only rests in voice 2 after a split", V_2OPSTEM, "nnnn", "rrrr", "nnnn", "rrrr", 1, 1, 2,
         0, PL_UNKNOWN, 1, 0, 9, PL_ABOVE,
         "removing invalid phrase (covers no notes in first measure of voice 2; maybe you "
         "meant to use \"above\" to apply phrase to voice 1 only?)"},
        {"below on two voices goes to voice 2", V_2OPSTEM, "nnnn", "dddd", "-", "", 1, 0, 4, 0,
         PL_BELOW, 1, 4, 7, PL_BELOW, ""},
        {"free stems, voice 1 all space: voice 2", V_2FREESTEM, "ssss", "dddd", "-", "", 1, 0, 4, 0,
         PL_UNKNOWN, 1, 4, 7, PL_ABOVE, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own piece and fresh parameters, so no voice scheme or phrase leaks
        // into the next one.
        Piece p;
        initstructs();
        p.vscheme(c.vscheme);
        MAINLL *m1_p = p.measure(c.m1v1, c.m1v2);
        if (std::string(c.m2v1) != "-") {
            p.measure(c.m2v1, c.m2v2);
        }
        phrase(m1_p, c.from, c.bars, c.to, c.vno, c.place);
        testing::internal::CaptureStderr();
        setphrases();
        std::string err = testing::internal::GetCapturedStderr();
        if (c.warning[0] == '\0') {
            EXPECT_EQ(err, "");
        } else {
            // The whole output is compared, so a second message would fail the case as well as a
            // wrong one.
            EXPECT_EQ(err, std::string("\n") + c.warning + "\n");
        }
        int n = 0;
        for (STUFF *s_p = m1_p->u.staff_p->stuff_p; s_p != nullptr; s_p = s_p->next) {
            n++;
        }
        ASSERT_EQ(n, c.count);
        if (n > 0) {
            STUFF *s_p = m1_p->u.staff_p->stuff_p;
            EXPECT_EQ(index_of(p, s_p->beggrp_p), c.beg);
            EXPECT_EQ(index_of(p, s_p->endgrp_p), c.end);
            EXPECT_EQ(s_p->place, c.side);
        }
    }
}

// With no voice given and two opposed voices, one phrase becomes two. The new item follows the old
// one in the list, and the line style stays with voice 1 only.
TEST(Setphrases, SplitMakesTwoPhrases)
{
    Piece p;
    initstructs();
    p.vscheme(V_2OPSTEM);
    MAINLL *m_p = p.measure("nnnn", "dddd");
    phrase(m_p, 1, 0, 4)->modifier = LINE_DASHED;
    setphrases();
    STUFF *s1_p = m_p->u.staff_p->stuff_p;
    ASSERT_NE(s1_p, nullptr);
    STUFF *s2_p = s1_p->next;
    ASSERT_NE(s2_p, nullptr);
    EXPECT_EQ(s1_p->vno, 1);
    EXPECT_EQ(s1_p->place, PL_ABOVE);
    EXPECT_EQ(s1_p->modifier, LINE_DASHED);
    EXPECT_EQ(s2_p->vno, 2);
    EXPECT_EQ(s2_p->place, PL_BELOW);
    EXPECT_EQ(s2_p->modifier, 0);
    EXPECT_EQ(index_of(p, s2_p->beggrp_p), 4);
    EXPECT_EQ(index_of(p, s2_p->endgrp_p), 7);
}

TEST(Setphrases, GraceBackups)
{
    // One note whose start backs up over its grace note stays a phrase.
    Piece p;
    initstructs();
    p.vscheme(V_1);
    MAINLL *m_p = p.measure("gnnnn");
    // Start and end are the same count, which the table shows being removed as a single note. The
    // grace group before it supplies the second group, so the phrase covers 0 to 1.
    STUFF *s_p = phrase(m_p, 1, 0, 1);
    s_p->start.gracebackup = 1;
    setphrases();
    ASSERT_EQ(m_p->u.staff_p->stuff_p, s_p);
    EXPECT_EQ(index_of(p, s_p->beggrp_p), 0);
    EXPECT_EQ(index_of(p, s_p->endgrp_p), 1);

    // Building the second piece empties the main list, which takes the first piece's nodes out of
    // the next walk.
    Piece q;
    initstructs();
    q.vscheme(V_1);
    m_p = q.measure("nnnn");
    phrase(m_p, 1, 0, 3)->start.gracebackup = 1;
    // The first group has nothing before it to back up to. The call ends the process, so it runs
    // in a child process and the test itself goes on.
    EXPECT_EXIT(setphrases(), testing::ExitedWithCode(1),
                "not enough grace groups to back up to for start of phrase");
}

TEST(Setphrases, VoiceThreeSideFollowsTheOtherVoices)
{
    // Voice 3's stems are all up, which alone would put the phrase below.
    struct Case {
        const char *v1, *v2;
        int want;
    } cases[] = {
        {"ssss", "dddd", PL_ABOVE},
        {"nnnn", "ssss", PL_BELOW},
        {"nnnn", "dddd", PL_BELOW},   // neither all space: the stems decide
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.v1) + " " + c.v2);
        Piece p;
        initstructs();
        p.vscheme(V_3OPSTEM);
        // Voice 3 comes after endingloc in the argument list, so that has to be passed as well.
        MAINLL *m_p = p.measure(c.v1, c.v2, NOITEM, "nnnn");
        STUFF *s_p = phrase(m_p, 1, 0, 4, 3);
        setphrases();
        ASSERT_EQ(m_p->u.staff_p->stuff_p, s_p);
        EXPECT_EQ(s_p->place, c.want);
        // Voices 1 and 2 take groups 0 to 7, so voice 3 starts at 8.
        EXPECT_EQ(index_of(p, s_p->beggrp_p), 8);
    }
}

// The phrase is removed whether or not the staff is visible, but only a visible staff gets the
// message.
TEST(Setphrases, RunsIntoMultirest)
{
    for (int visible : {1, 0}) {
        SCOPED_TRACE(visible);
        Piece p;
        initstructs();
        p.vscheme(V_1);
        MAINLL *m_p = p.measure("n");
        m_p->u.staff_p->visible = (short)visible;
        // A negative basictime marks a multirest of that many measures, here two.
        m_p->u.staff_p->groups_p[0]->basictime = -2;
        phrase(m_p, 1, 0, 3);
        testing::internal::CaptureStderr();
        setphrases();
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  visible ? "\nremoving invalid phrase (runs into multirest)\n" : "");
        EXPECT_EQ(m_p->u.staff_p->stuff_p, nullptr);
    }
}

TEST(Setphrases, EndGraceBackupFails)
{
    Piece p;
    initstructs();
    p.vscheme(V_1);
    MAINLL *m_p = p.measure("nnnn");
    // The group before count 3 is an ordinary quarter, not a grace group, so the end cannot back
    // up. The start asks for no backup, which leaves the end as the only cause.
    phrase(m_p, 1, 0, 3)->end.gracebackup = 1;
    EXPECT_EXIT(setphrases(), testing::ExitedWithCode(1),
                "not enough grace groups to back up to for end of phrase");
}

namespace {

struct Curves {
    int tieslur = 0, tabslur = 0, bend = 0, carryin = 0, carryout = 0;
};

// Each comparison adds 0 or 1. The two halves of a carried curve are separate items on separate
// staffs, so each staff has to be counted on its own.
Curves count_curves(const STAFF *staff_p)
{
    Curves c;
    for (STUFF *s_p = staff_p->stuff_p; s_p != nullptr; s_p = s_p->next) {
        c.tieslur += s_p->stuff_type == ST_TIESLUR;
        c.tabslur += s_p->stuff_type == ST_TABSLUR;
        c.bend += s_p->stuff_type == ST_BEND;
        c.carryin += s_p->carryin;
        c.carryout += s_p->carryout;
    }
    return c;
}

} // namespace

// A tie inside a measure gives one item. A tie over the feed gives two: one carried out on the
// first staff and one carried in on the next score's staff, linked back by costuff_p.
TEST(Tieslurstuff, TieAcrossAFeed)
{
    Piece p;
    initstructs();
    MAINLL *m1_p = p.measure("nnnn");
    p.feed();
    MAINLL *m2_p = p.measure("nnnn");
    m1_p->u.staff_p->groups_p[0]->notelist[0].tie = 1;        // inside the measure
    m1_p->u.staff_p->groups_p[0]->next->next->next->notelist[0].tie = 1;  // last note
    tieslurstuff();
    Curves a = count_curves(m1_p->u.staff_p);
    EXPECT_EQ(a.tieslur, 2);
    EXPECT_EQ(a.carryout, 1);
    STUFF *in_p = m2_p->u.staff_p->stuff_p;
    ASSERT_NE(in_p, nullptr);
    EXPECT_EQ(in_p->carryin, 1);
    // A tie has no entry in a slur list and is marked by -1; the slur into endings further down
    // expects 0, its index in slurtolist.
    EXPECT_EQ(in_p->curveno, -1);
    EXPECT_EQ(in_p->beggrp_p, m2_p->u.staff_p->groups_p[0]);
    EXPECT_EQ(in_p->begnote_p, &m2_p->u.staff_p->groups_p[0]->notelist[0]);
    // This also fixes the carried-out item at the head of the first staff's list, ahead of the tie
    // within the measure.
    EXPECT_EQ(in_p->costuff_p, m1_p->u.staff_p->stuff_p);
    EXPECT_EQ(in_p->next, nullptr);
}

// The bars after the first three measures each start an ending, and the last one closes the third.
// The slur's own item reaches the first ending, which follows directly; the second and third each
// need a carried-in copy.
TEST(Tieslurstuff, SlurIntoThreeEndings)
{
    Piece p;
    initstructs();
    MAINLL *m0_p = p.measure("nnnn", "", STARTITEM);
    MAINLL *e1_p = p.measure("nnnn", "", STARTITEM);
    MAINLL *e2_p = p.measure("nnnn", "", STARTITEM);
    MAINLL *e3_p = p.measure("nnnn", "", ENDITEM);
    NOTE *n_p = &m0_p->u.staff_p->groups_p[0]->next->next->next->notelist[0];
    static SLURTO to{'c', 4, 0, 0, 0};
    n_p->slurtolist = &to;
    n_p->nslurto = 1;
    // A tie in the first ending is not copied into the later ones.
    e1_p->u.staff_p->groups_p[0]->next->next->next->notelist[0].tie = 1;
    tieslurstuff();
    EXPECT_EQ(count_curves(m0_p->u.staff_p).tieslur, 1);
    EXPECT_EQ(count_curves(e1_p->u.staff_p).carryin, 0);
    EXPECT_EQ(count_curves(e2_p->u.staff_p).carryin, 1);
    // A copied tie would raise this to 2. Together with the curve number 0 below, the count shows
    // that the single item is the slur.
    EXPECT_EQ(count_curves(e3_p->u.staff_p).carryin, 1);
    EXPECT_EQ(e3_p->u.staff_p->stuff_p->curveno, 0);
}

TEST(Tieslurstuff, TablatureKinds)
{
    // Staff 1 is a tablature staff: a tie makes nothing, a slur is a
    // tablature slur, the last slur of a bent note a bend; a bend carried
    // onto the next score finds its note by string alone, since the octave
    // field holds the bend.
    Piece p;
    initstructs();
    static STRINGINFO strings[1] = {};
    // Built by hand because vscheme() sets only the voice scheme. The string information is what
    // makes the staff a tablature staff, and the record must be linked ahead of the measures.
    p.ssvs.emplace_back();
    SSV *v_p = &p.ssvs.back();
    v_p->context = C_STAFF;
    v_p->staffno = 1;
    v_p->used[STAFFLINES] = YES;
    v_p->strinfo = strings;
    v_p->stafflines = 1;
    p.link(S_SSV)->u.ssv_p = v_p;
    MAINLL *m1_p = p.measure("nnnn");
    p.feed();
    MAINLL *m2_p = p.measure("nnnn");
    GRPSYL *g_p = m1_p->u.staff_p->groups_p[0];
    // The same note has a tie and a slur, so the counts of no tieslur and one tabslur show that
    // the tie alone was dropped.
    g_p->notelist[0].tie = 1;
    static SLURTO slide{'c', 4, 0, 0, 0};
    g_p->notelist[0].slurtolist = &slide;
    g_p->notelist[0].nslurto = 1;
    GRPSYL *last_p = g_p->next->next->next;
    // The target's octave differs from the 0 set on the next score's note. A search that compared
    // octaves would miss it and warn, and the empty output below rules that out.
    static SLURTO bend{'c', 4096, 0, 0, 0};
    last_p->notelist[0].slurtolist = &bend;
    last_p->notelist[0].nslurto = 1;
    // The note has a single slur, which is therefore also its last, the one that becomes the bend.
    last_p->notelist[0].is_bend = 1;
    m2_p->u.staff_p->groups_p[0]->notelist[0].octave = 0;   // no bend there
    testing::internal::CaptureStderr();
    tieslurstuff();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    Curves a = count_curves(m1_p->u.staff_p);
    EXPECT_EQ(a.tieslur, 0);
    EXPECT_EQ(a.tabslur, 1);
    EXPECT_EQ(a.bend, 1);
    Curves b = count_curves(m2_p->u.staff_p);
    EXPECT_EQ(b.bend, 1);
    EXPECT_EQ(b.carryin, 1);
    EXPECT_EQ(m2_p->u.staff_p->stuff_p->begnote_p, &m2_p->u.staff_p->groups_p[0]->notelist[0]);
}

// The tied c finds only a d at the start of the next score. The outgoing half stays on the first
// staff, and no incoming half is made.
TEST(Tieslurstuff, MissingTargetWarns)
{
    Piece p;
    initstructs();
    MAINLL *m1_p = p.measure("nnnn");
    p.feed();
    MAINLL *m2_p = p.measure("nnnn");
    m2_p->u.staff_p->groups_p[0]->notelist[0].letter = 'd';
    m1_p->u.staff_p->groups_p[0]->next->next->next->notelist[0].tie = 1;
    testing::internal::CaptureStderr();
    tieslurstuff();
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "\ncan't find note being tied, slurred, or bent to\n");
    EXPECT_EQ(count_curves(m1_p->u.staff_p).carryout, 1);
    EXPECT_EQ(m2_p->u.staff_p->stuff_p, nullptr);
}
