// The parameter store: defaults, inheritance, applying records, saving and
// restoring, and replaying a saved point of the main list.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/mainll.h"
#include "core/parmstate.h"
#include "core/range.h"
#include "core/pagesel.h"
#include "core/ssv.h"
#include "core/symtbl.h"

namespace {

// Objects that exist just for their addresses. The tests need two different non-null KEYMAP
// pointers to store and compare, and nothing here looks inside a keymap.
struct KEYMAP_STANDIN {
    int dummy;
};
KEYMAP_STANDIN Map_a, Map_b;
// The cast gives an address of the right pointer type but no KEYMAP object behind it, so a test
// using it may compare the pointer and must not read through it.
KEYMAP *const Keymap_a = reinterpret_cast<KEYMAP *>(&Map_a);
KEYMAP *const Keymap_b = reinterpret_cast<KEYMAP *>(&Map_b);

class SsvTest : public ::testing::Test {
protected:
    // The parameter store, the main list, the staff selection and Ignore_staffscale are globals
    // shared by the tests of one process, so each test has to start by putting them back.
    void SetUp() override
    {
        // A null tail makes the next append() start a new list. Nodes of an earlier test must not
        // stay linked, since SetssvstateReplaysUpToANode replays from the start of the list.
        Mainllhc_p = Mainlltc_p = nullptr;
        Ignore_staffscale = 0;
        restore_time2beamstyle(-1);
        // A selection left in force would make VISIBLE answer 0 for the staffs outside it.
        vis_staffs(nullptr);
        // Start from a store that held a larger piece, as a later pass would.
        Score.staffs = 40;
        // Runs after the count is set to 40, so that the reset has something to undo; the tests
        // then begin with one staff.
        initstructs();
    }

    // The tests flag just the used[] entries they want applied, so they count on a new SSV
    // starting with its flags at 0.
    static SSV score_rec()
    {
        SSV s;
        s.context = C_SCORE;
        return s;
    }
    // Staff numbers start at 1 while Staff[] starts at 0, so a record made by staff_rec(2) ends up
    // in Staff[1].
    static SSV staff_rec(int staff)
    {
        SSV s;
        s.context = C_STAFF;
        s.staffno = static_cast<short>(staff);
        return s;
    }
    // Builds on staff_rec() and then replaces the context. Both numbers start at 1: voice_rec(3,
    // 2) addresses Voice[2][1].
    static SSV voice_rec(int staff, int voice)
    {
        SSV s = staff_rec(staff);
        s.context = C_VOICE;
        s.voiceno = static_cast<short>(voice);
        return s;
    }
    // Changes the count through asgnssv() instead of writing Score.staffs, so that the clearing of
    // dropped staffs takes place, as StaffsDecreaseLeavesNoStaleStaffSettings needs.
    static void set_staffs(int n)
    {
        SSV s = score_rec();
        s.staffs = static_cast<short>(n);
        s.used[STAFFS] = 1;
        asgnssv(&s);
    }
    // A main-list node holding a copy of `rec`, appended at the tail.
    static MAINLL *append(const SSV &rec)
    {
        MAINLL *m_p = newMAINLLstruct(S_SSV, 1);
        *m_p->u.ssv_p = rec;
        // The second argument is the node to insert after. On the first call it is null and the
        // new node becomes the whole list.
        insertMAINLL(m_p, Mainlltc_p);
        return m_p;
    }
};

TEST_F(SsvTest, FreshStoreHoldsTheDefaults)
{
    EXPECT_FLOAT_EQ(Score.scale, 1.0f);
    EXPECT_FLOAT_EQ(Score.pageheight, 11.0f);
    EXPECT_FLOAT_EQ(Score.pagewidth, 8.5f);
    EXPECT_EQ(Score.panelsperpage, 1);
    EXPECT_EQ(Score.maxscores, 1000);
    EXPECT_EQ(Score.restcombine, -1);
    EXPECT_EQ(Score.staffs, 1);
    EXPECT_FLOAT_EQ(Score.minscsep, 12.0f);
    EXPECT_FLOAT_EQ(Score.maxscsep, 20.0f);
    EXPECT_EQ(Score.timenum, 4);
    EXPECT_EQ(Score.timeden, 4);
    EXPECT_EQ(Score.timevis, 1);
    EXPECT_TRUE(EQ(Score.time, One));
    EXPECT_STREQ(Score.timerep, "\x04\x66\x04");
    EXPECT_EQ(Score.division, 192);
    EXPECT_EQ(Score.measnumsize, 11);
    EXPECT_FLOAT_EQ(Score.packexp, 0.8f);
    EXPECT_FLOAT_EQ(Score.leftspace, 0.15f);
    EXPECT_FLOAT_EQ(Score.leftmax, 5.0f);
    EXPECT_EQ(Score.warn, 1);
    EXPECT_FLOAT_EQ(Score.a4freq, 440.0f);
    EXPECT_EQ(Score.stafflines, 5);
    EXPECT_EQ(Score.strinfo, nullptr);
    EXPECT_EQ(Score.showclef, 1);
    EXPECT_EQ(Score.gridfret, 4);
    EXPECT_EQ(Score.transtype, 2);
    EXPECT_EQ(Score.transnum, 1);
    EXPECT_EQ(Score.carryaccs, 1);
    EXPECT_EQ(Score.rehstyle, 1);
    EXPECT_EQ(Score.font, 1);
    EXPECT_EQ(Score.size, 12);
    EXPECT_FLOAT_EQ(Score.lyricsalign, 0.25f);
    EXPECT_EQ(Score.sylposition, -5);
    EXPECT_NEAR(Score.minalignscale, 0.6666667f, 1e-6);
    EXPECT_FLOAT_EQ(Score.staffsep, 10.0f);
    // Kinds 2, 3 and 4 share level 3, so nine kinds take up seven levels. The same row is expected
    // for every place.
    const char defaults[NUM_MARK] = {1, 2, 3, 3, 3, 4, 5, 6, 7};
    for (int p = 0; p < NUM_PLACE; p++) {
        for (int m = 0; m < NUM_MARK; m++) {
            EXPECT_EQ(Score.markorder[p][m], defaults[m]);
        }
    }
    EXPECT_FLOAT_EQ(Score.chorddist, 3.0f);
    EXPECT_EQ(Score.visible, 1);
    EXPECT_EQ(Score.nbeam, 0);
    EXPECT_EQ(Score.beamrests, 0);
    EXPECT_EQ(Score.beamspaces, 0);
    EXPECT_FLOAT_EQ(Score.beamfact, 0.7f);
    EXPECT_FLOAT_EQ(Score.stemlen, 7.0f);
    EXPECT_EQ(Score.endprotrude, 6);
    EXPECT_EQ(Score.defoct, 4);
    EXPECT_TRUE(EQ(Score.timeunit, One_fourth));
    EXPECT_TRUE(EQ(Score.swingunit, Zero));
    EXPECT_EQ(Score.release, 20);
    EXPECT_EQ(Score.ontheline, 1);
    // The score is the last stop of a lookup, so every flag must be set there, including those of
    // indexes that have no parameter name.
    for (int i = 0; i < NUMFLDS; i++) {
        EXPECT_EQ(Score.used[i], 1) << "index " << i;
    }
    // Every lookup answers from the score.
    for (int i = 0; i < NUMFLDS; i++) {
        // VISIBLE is left out because its answer also depends on the voices and on the selection,
        // so it need not come from the score record.
        if (i != VISIBLE) {
            EXPECT_EQ(svpath(1, i), &Score) << "index " << i;
            EXPECT_EQ(vvpath(1, 2, i), &Score) << "index " << i;
        }
    }
}

// The indexes are written as plain numbers so that a change in the numbering shows up here. An
// index without a parameter, such as 1, and one out of range, such as -1, both give an empty
// string and not a null pointer.
TEST_F(SsvTest, ParameterNamesForMessages)
{
    EXPECT_STREQ(parm_name(0), "scale factor");
    EXPECT_STREQ(parm_name(1), "");
    EXPECT_STREQ(parm_name(16), "staffs");
    EXPECT_STREQ(parm_name(17), "minimum scoresep");
    EXPECT_STREQ(parm_name(43), "visible");
    EXPECT_STREQ(parm_name(90), "defaultkeymap");
    EXPECT_STREQ(parm_name(101), "stemshorten shortening protruding stem end steps");
    EXPECT_STREQ(parm_name(112), "tabwhitebox");
    EXPECT_STREQ(parm_name(114), "");
    EXPECT_STREQ(parm_name(115), "");
    EXPECT_STREQ(parm_name(-1), "");
}

TEST_F(SsvTest, VoiceOverStaffOverScoreAndUnset)
{
    set_staffs(2);
    SSV st = staff_rec(2);
    st.stemlen = 5.0f;
    st.used[STEMLEN] = 1;
    asgnssv(&st);
    SSV vo = voice_rec(2, 1);
    vo.stemlen = 3.0f;
    vo.used[STEMLEN] = 1;
    asgnssv(&vo);

    EXPECT_FLOAT_EQ(svpath(2, STEMLEN)->stemlen, 5.0f);
    EXPECT_FLOAT_EQ(vvpath(2, 1, STEMLEN)->stemlen, 3.0f);
    EXPECT_FLOAT_EQ(vvpath(2, 2, STEMLEN)->stemlen, 5.0f);
    EXPECT_FLOAT_EQ(vvpath(1, 1, STEMLEN)->stemlen, 7.0f);
    // Voice 0 skips the voice level: the answer is the staff's 5.0, although voice 1 has 3.0.
    EXPECT_FLOAT_EQ(vvpath(2, 0, STEMLEN)->stemlen, 5.0f);

    // Unset at the voice: the staff's value applies again.
    SSV un = voice_rec(2, 1);
    // A used[] value of 2 means unset: it removes the setting at this level and stores no value.
    un.used[STEMLEN] = 2;
    asgnssv(&un);
    EXPECT_FLOAT_EQ(vvpath(2, 1, STEMLEN)->stemlen, 5.0f);
    // Unset at the staff: the score's.
    SSV un2 = staff_rec(2);
    un2.used[STEMLEN] = 2;
    asgnssv(&un2);
    // Comparing the address shows that the answer comes from the score record itself. Comparing
    // stemlen alone could not tell this from a staff holding an equal value.
    EXPECT_EQ(vvpath(2, 1, STEMLEN), &Score);
    EXPECT_EQ(Score.used[STEMLEN], 1);
}

TEST_F(SsvTest, ScoreWideValueLeavesFlagsAndIgnoresUnset)
{
    SSV sc = score_rec();
    sc.packfact = 2.5f;
    sc.used[PACKFACT] = 1;
    // Nothing lies above the score to inherit from, so an unset there has to be ignored. If it
    // cleared the flag, a lookup of SCALE would have no level left to answer it.
    sc.used[SCALE] = 2;
    asgnssv(&sc);
    EXPECT_FLOAT_EQ(Score.packfact, 2.5f);
    EXPECT_FLOAT_EQ(Score.scale, 1.0f);
    EXPECT_EQ(Score.used[SCALE], 1);
}

TEST_F(SsvTest, StaffsDecreaseLeavesNoStaleStaffSettings)
{
    set_staffs(3);
    SSV st = staff_rec(3);
    st.clef = 12;
    st.used[CLEF] = 1;
    asgnssv(&st);
    SSV vo = voice_rec(3, 2);
    vo.stemlen = 2.0f;
    vo.used[STEMLEN] = 1;
    asgnssv(&vo);
    EXPECT_EQ(svpath(3, CLEF)->clef, 12);
    // Clef 12 also stored a default octave of 3 on the staff, so lowering the count has to clear
    // this derived setting as well.
    EXPECT_EQ(svpath(3, DEFOCT)->defoct, 3);

    set_staffs(2);
    for (int i = 0; i < NUMFLDS; i++) {
        EXPECT_EQ(Staff[2].used[i], 0);
        EXPECT_EQ(Voice[2][1].used[i], 0);
    }
    // Raising the count again shows that the returning staff 3 starts without settings and
    // inherits from the score.
    set_staffs(3);
    EXPECT_EQ(svpath(3, CLEF), &Score);
    EXPECT_EQ(vvpath(3, 2, STEMLEN), &Score);
}

TEST_F(SsvTest, InitstructsClearsEveryStaffAndVoice)
{
    set_staffs(5);
    SSV st = staff_rec(5);
    st.stemlen = 1.0f;
    st.used[STEMLEN] = 1;
    asgnssv(&st);
    // A later count lower than the staff set: the record still goes.
    Score.staffs = 2;
    // The reset has to go by the size of the arrays and not by Score.staffs: with the count at 2,
    // the setting in Staff[4] would otherwise survive.
    initstructs();
    EXPECT_EQ(Staff[4].used[STEMLEN], 0);
    Score.beamrests = 1;
    Score.beamspaces = 1;
    initstructs();
    EXPECT_EQ(Score.beamrests, 0);
    EXPECT_EQ(Score.beamspaces, 0);
}

TEST_F(SsvTest, PanelsPerPageSwapsThePageSize)
{
    SSV two = score_rec();
    two.panelsperpage = 2;
    two.used[PANELSPERPAGE] = 1;
    asgnssv(&two);
    // The 11 by 8.5 sheet is turned on its side and halved: 11 / 2 = 5.5 wide and 8.5 high.
    EXPECT_FLOAT_EQ(Score.pagewidth, 5.5f);
    EXPECT_FLOAT_EQ(Score.pageheight, 8.5f);

    // A sheet size given with two panels sets the panel.
    SSV size = score_rec();
    size.pageheight = 14.0f;
    size.pagewidth = 8.5f;
    size.used[PAGEHEIGHT] = 1;
    size.used[PAGEWIDTH] = 1;
    asgnssv(&size);
    // The same rule applies to a size given later, because two panels are still in force: 14 / 2 =
    // 7 wide, and the old width 8.5 becomes the height.
    EXPECT_FLOAT_EQ(Score.pagewidth, 7.0f);
    EXPECT_FLOAT_EQ(Score.pageheight, 8.5f);

    // One panel and the sheet size come in the same record, so the size must be taken as given,
    // without the swap and halving of the previous setting.
    SSV one = score_rec();
    one.panelsperpage = 1;
    one.pageheight = 11.0f;
    one.pagewidth = 8.5f;
    one.used[PANELSPERPAGE] = 1;
    one.used[PAGEHEIGHT] = 1;
    one.used[PAGEWIDTH] = 1;
    asgnssv(&one);
    EXPECT_FLOAT_EQ(Score.pagewidth, 8.5f);
    EXPECT_FLOAT_EQ(Score.pageheight, 11.0f);
}

TEST_F(SsvTest, TimeChangeResetsTimeUnitAndBeamstyle)
{
    set_staffs(2);
    RATIONAL beams[1] = {One_half};
    SSV st = staff_rec(2);
    st.timeunit = RATIONAL{1, 8};
    st.used[TIMEUNIT] = 1;
    st.nbeam = 1;
    st.beamstlist = beams;
    st.used[BEAMSTYLE] = 1;
    asgnssv(&st);
    SSV vo = voice_rec(1, 1);
    vo.nbeam = 1;
    vo.beamstlist = beams;
    vo.used[BEAMSTYLE] = 1;
    asgnssv(&vo);

    SSV t = score_rec();
    t.timenum = 3;
    t.timeden = 4;
    t.time = Three_fourths;
    t.timerep = "\x03\x66\x04";
    t.used[TIME] = 1;
    asgnssv(&t);
    // Beam groups and time units chosen for the old time signature must not outlive it, so the
    // flags go at staff and voice level although the record itself is score-wide.
    EXPECT_EQ(Staff[1].used[TIMEUNIT], 0);
    EXPECT_EQ(Staff[1].used[BEAMSTYLE], 0);
    EXPECT_EQ(Voice[0][0].used[BEAMSTYLE], 0);
    EXPECT_TRUE(EQ(vvpath(2, 1, TIMEUNIT)->timeunit, One_fourth));
    EXPECT_TRUE(EQ(Score.time, Three_fourths));

    // A time unit in the same record wins (it is applied after the time).
    SSV t2 = t;
    t2.timeunit = RATIONAL{1, 8};
    t2.used[TIMEUNIT] = 1;
    asgnssv(&t2);
    // The inner parentheses keep the comma in the braces from splitting the argument, should EQ be
    // a macro.
    EXPECT_TRUE(EQ(Score.timeunit, (RATIONAL{1, 8})));
}

TEST_F(SsvTest, ClefSetsDefaultOctave)
{
    struct {
        int clef;
        int defoct;
    } cases[] = {{12, 3}, {2, 4}, {-2, 5}, {0, 4}, {7, 3}, {6, 4}};
    // The cases run on the same staff with no reset between them, so each clef has to replace the
    // octave stored by the one before.
    for (const auto &c : cases) {
        SSV st = staff_rec(1);
        st.clef = static_cast<short>(c.clef);
        st.used[CLEF] = 1;
        asgnssv(&st);
        EXPECT_EQ(svpath(1, DEFOCT)->defoct, c.defoct) << "clef " << c.clef;
    }
    // Unsetting the clef must also drop the octave derived from it, or the staff would keep an
    // octave for a clef it no longer has.
    SSV un = staff_rec(1);
    un.used[CLEF] = 2;
    asgnssv(&un);
    EXPECT_EQ(svpath(1, CLEF), &Score);
    EXPECT_EQ(svpath(1, DEFOCT), &Score);
}

TEST_F(SsvTest, TablatureStaffForcesItsParameters)
{
    set_staffs(3);
    STRINGINFO strings[6] = {};
    SSV tab = staff_rec(3);
    tab.stafflines = 6;
    tab.strinfo = strings;
    tab.used[STAFFLINES] = 1;
    SSV v = voice_rec(3, 1);
    v.defoct = 2;
    v.used[DEFOCT] = 1;
    // The voice setting goes in before the tablature record. It would win over the staff's octave
    // in a lookup, so turning the staff into tablature has to clear it.
    asgnssv(&v);
    asgnssv(&tab);

    EXPECT_EQ(svpath(3, CLEF)->clef, TABCLEF);
    EXPECT_EQ(svpath(3, KEY)->sharps, 0);
    // The flag matters as much as the value: with KEY set on the staff itself, a key signature
    // given score-wide cannot reach the tablature staff.
    EXPECT_EQ(Staff[2].used[KEY], 1);
    EXPECT_EQ(svpath(3, TRANSPOSE)->transnum, 1);
    EXPECT_EQ(svpath(3, BEAMSTYLE)->nbeam, 0);
    EXPECT_EQ(Staff[2].used[BEAMSTYLE], 1);
    EXPECT_EQ(svpath(3, DEFOCT)->defoct, 4);
    EXPECT_EQ(Voice[2][0].used[DEFOCT], 0);
    // Staff[1] is staff 2, the one above the tablature. It gets a line count of its own and stops
    // inheriting the score's.
    EXPECT_EQ(Staff[1].stafflines, 5);
    EXPECT_EQ(Staff[1].used[STAFFLINES], 1);
    EXPECT_EQ(is_tab_staff(3), 1);

    // A line count without a string table makes staff 3 ordinary again. The forced parameters must
    // then be unset, not just given normal values, so that lookups reach the score.
    SSV plain = staff_rec(3);
    plain.stafflines = 5;
    plain.showclef = 1;
    plain.used[STAFFLINES] = 1;
    asgnssv(&plain);
    EXPECT_EQ(is_tab_staff(3), 0);
    EXPECT_EQ(svpath(3, CLEF), &Score);
    EXPECT_EQ(svpath(3, KEY), &Score);
    EXPECT_EQ(svpath(3, TRANSPOSE), &Score);
    EXPECT_EQ(svpath(3, ADDTRANSPOSE), &Score);
    EXPECT_EQ(svpath(3, BEAMSTYLE), &Score);
    EXPECT_EQ(svpath(3, DEFOCT), &Score);
}

// The staff above a tablature staff, set to five lines because it had no
// line count in force, drops a string table left from an earlier record:
// a table is never read with a line count of another record.
TEST_F(SsvTest, StaffAboveTablatureKeepsNoStaleStrings)
{
    set_staffs(3);
    STRINGINFO two[2] = {};
    SSV tab2 = staff_rec(2);
    tab2.stafflines = 2;
    tab2.strinfo = two;
    tab2.used[STAFFLINES] = 1;
    asgnssv(&tab2);
    // An ASSERT, because the rest proves nothing unless staff 2 really was a tablature staff with
    // a table of its own.
    ASSERT_EQ(is_tab_staff(2), 1);

    // After the reset staff 2 has no line count in force, which is the condition for the tablature
    // record of staff 3 to give it one.
    initstructs();
    set_staffs(3);
    STRINGINFO six[6] = {};
    SSV tab3 = staff_rec(3);
    tab3.stafflines = 6;
    tab3.strinfo = six;
    tab3.used[STAFFLINES] = 1;
    asgnssv(&tab3);

    EXPECT_EQ(svpath(2, STAFFLINES), &Staff[1]);
    EXPECT_EQ(Staff[1].stafflines, 5);
    EXPECT_EQ(Staff[1].strinfo, nullptr);
    EXPECT_EQ(is_tab_staff(2), 0);
    EXPECT_EQ(is_tab_staff(3), 1);
}

TEST_F(SsvTest, TablatureOnStaffOneTouchesNoStaffAbove)
{
    STRINGINFO strings[6] = {};
    SSV tab = staff_rec(1);
    tab.stafflines = 6;
    tab.strinfo = strings;
    tab.used[STAFFLINES] = 1;
    // A copy taken before the record is applied. Staff 1 has no staff above it, so the five-line
    // setting must be skipped and must not land in the score instead.
    SSV before = Score;
    asgnssv(&tab);
    EXPECT_EQ(is_tab_staff(1), 1);
    EXPECT_EQ(Score.stafflines, before.stafflines);
    EXPECT_EQ(Score.showclef, before.showclef);
}

TEST_F(SsvTest, VschemeChangeOfVoiceCountClearsVoices)
{
    SSV vo = voice_rec(1, 1);
    vo.stemlen = 2.0f;
    vo.used[STEMLEN] = 1;
    asgnssv(&vo);

    SSV v2o = staff_rec(1);
    v2o.vscheme = V_2OPSTEM;
    v2o.used[VSCHEME] = 1;
    asgnssv(&v2o);
    EXPECT_EQ(Voice[0][0].used[STEMLEN], 0);

    // The voice setting is put back for the second half: going from one two-voice scheme to
    // another keeps the voice count, so this time it must survive.
    asgnssv(&vo);
    SSV v2f = staff_rec(1);
    v2f.vscheme = V_2FREESTEM;
    v2f.used[VSCHEME] = 1;
    asgnssv(&v2f);
    EXPECT_EQ(Voice[0][0].used[STEMLEN], 1);
}

TEST_F(SsvTest, MarkOrderStacksUnnamedKindsAfterNamedOnes)
{
    SSV st = staff_rec(1);
    st.markorder[PL_ABOVE][MK_DYN] = 1;
    st.markorder[PL_ABOVE][MK_CHORD] = 2;
    st.used[ABOVEORDER] = 1;
    asgnssv(&st);
    const char *row = svpath(1, ABOVEORDER)->markorder[PL_ABOVE];
    // Dynamics and chords keep the levels 1 and 2 they were given. The other seven kinds follow in
    // index order from 3 to 9, with a level each, unlike the defaults, where three kinds share
    // one.
    const char expect[NUM_MARK] = {3, 4, 1, 5, 2, 6, 7, 8, 9};
    for (int m = 0; m < NUM_MARK; m++) {
        EXPECT_EQ(row[m], expect[m]) << "kind " << m;
    }
}

TEST_F(SsvTest, KeymapsFallBackToDefaultKeymap)
{
    set_staffs(2);
    SSV st = staff_rec(2);
    st.defaultkeymap = Keymap_a;
    st.used[DEFAULTKEYMAP] = 1;
    asgnssv(&st);
    EXPECT_EQ(svpath(2, ENDINGKEYMAP)->defaultkeymap, Keymap_a);
    // No ending keymap is set, yet the lookup stops at staff 2 because its default keymap applies.
    // The caller finds the map in defaultkeymap of the returned record.
    EXPECT_EQ(svpath(2, ENDINGKEYMAP), &Staff[1]);

    // A staff keymap set to none inherits; a given one is used.
    SSV none = staff_rec(2);
    none.used[TEXTKEYMAP] = 1;
    asgnssv(&none);
    // The flag is cleared even though the record set it to 1, since a flagged null keymap would
    // block inheritance.
    EXPECT_EQ(Staff[1].used[TEXTKEYMAP], 0);
    SSV given = staff_rec(2);
    given.textkeymap = Keymap_b;
    given.used[TEXTKEYMAP] = 1;
    asgnssv(&given);
    EXPECT_EQ(svpath(2, TEXTKEYMAP)->textkeymap, Keymap_b);
    // A score keymap set to none is stored as none.
    SSV sc = score_rec();
    sc.labelkeymap = nullptr;
    sc.used[LABELKEYMAP] = 1;
    asgnssv(&sc);
    EXPECT_EQ(Score.used[LABELKEYMAP], 1);
}

TEST_F(SsvTest, VisibilityFollowsTheSelection)
{
    set_staffs(2);
    // Two voices are needed, so that selecting voice 1 leaves another voice on the same staff to
    // be hidden.
    SSV v2 = staff_rec(1);
    v2.vscheme = V_2OPSTEM;
    v2.used[VSCHEME] = 1;
    asgnssv(&v2);

    vis_staffs("1v1");
    // Voice 1 selected without a setting of its own: the staff decides.
    EXPECT_EQ(svpath(1, VISIBLE)->visible, 1);
    EXPECT_EQ(svpath(2, VISIBLE)->visible, 0);
    EXPECT_EQ(vvpath(1, 2, VISIBLE)->visible, 0);
    EXPECT_EQ(vvpath(1, 1, VISIBLE)->visible, 1);

    SSV hide = voice_rec(1, 1);
    hide.visible = 0;
    hide.used[VISIBLE] = 1;
    asgnssv(&hide);
    // Voice 1 is the one selected voice of the staff, so hiding it leaves nothing to show, and the
    // staff itself counts as invisible.
    EXPECT_EQ(svpath(1, VISIBLE)->visible, 0);

    vis_staffs(nullptr);
    SSV show = voice_rec(1, 2);
    show.visible = 1;
    show.used[VISIBLE] = 1;
    asgnssv(&show);
    // With no selection, one visible voice is enough: voice 2 keeps the staff visible while voice
    // 1 is still hidden.
    EXPECT_EQ(svpath(1, VISIBLE)->visible, 1);
}

TEST_F(SsvTest, StaffscaleIgnoredWhileAsked)
{
    SSV st = staff_rec(1);
    st.staffscale = 0.5f;
    st.used[STAFFSCALE] = 1;
    Ignore_staffscale = 1;
    asgnssv(&st);
    EXPECT_EQ(svpath(1, STAFFSCALE), &Score);
    Ignore_staffscale = 0;
    // The ignored value was not kept for later, so the same record has to be applied again once
    // the flag is off.
    asgnssv(&st);
    EXPECT_FLOAT_EQ(svpath(1, STAFFSCALE)->staffscale, 0.5f);
}

// Applying a record with a bad staff or voice number is silently ignored, whereas looking up such
// a number is fatal, as LookupsCheckTheirNumbers shows.
TEST_F(SsvTest, OutOfRangeRecordsChangeNothing)
{
    SSV st = staff_rec(41);
    st.stemlen = 1.0f;
    st.used[STEMLEN] = 1;
    asgnssv(&st);
    SSV vo = voice_rec(1, 4);
    vo.stemlen = 1.0f;
    vo.used[STEMLEN] = 1;
    asgnssv(&vo);
    EXPECT_EQ(vvpath(1, 3, STEMLEN), &Score);
}

TEST_F(SsvTest, SaveAndRestoreState)
{
    set_staffs(2);
    SSV st = staff_rec(2);
    st.stemlen = 4.0f;
    st.used[STEMLEN] = 1;
    asgnssv(&st);
    savessvstate();
    // Ssvs_equal tells whether the store still matches the saved copy: saving and restoring set it
    // to 1, and applying a record clears it.
    EXPECT_EQ(Ssvs_equal, 1);

    SSV more = score_rec();
    more.staffs = 3;
    more.used[STAFFS] = 1;
    more.packfact = 9.0f;
    more.used[PACKFACT] = 1;
    asgnssv(&more);
    SSV st3 = staff_rec(3);
    st3.stemlen = 2.0f;
    st3.used[STEMLEN] = 1;
    asgnssv(&st3);
    EXPECT_EQ(Ssvs_equal, 0);

    restoressvstate();
    EXPECT_EQ(Ssvs_equal, 1);
    EXPECT_EQ(Score.staffs, 2);
    EXPECT_FLOAT_EQ(Score.packfact, 1.0f);
    EXPECT_FLOAT_EQ(svpath(2, STEMLEN)->stemlen, 4.0f);
    // Staff 3 of the look-ahead leaves nothing behind.
    EXPECT_EQ(Staff[2].used[STEMLEN], 0);
}

TEST_F(SsvTest, SetssvstateReplaysUpToANode)
{
    SSV a = score_rec();
    a.packfact = 2.0f;
    a.used[PACKFACT] = 1;
    append(a);
    MAINLL *bar_p = newMAINLLstruct(S_BAR, 2);
    TIMEDSSV timed;
    timed.ssv = staff_rec(1);
    timed.ssv.release = 50;
    timed.ssv.used[RELEASE] = 1;
    // A bar can carry records that take effect within the measure, and replaying has to apply
    // these as well. The list holds the address of a local here, which is valid because SetUp()
    // drops the list before another test uses it.
    bar_p->u.bar_p->timedssv = &timed;
    insertMAINLL(bar_p, Mainlltc_p);
    SSV b = score_rec();
    b.packfact = 3.0f;
    b.used[PACKFACT] = 1;
    MAINLL *b_p = append(b);

    // The replay stops before the given node: b's 3.0 is not yet applied and packfact is 2.0. The
    // node is returned.
    EXPECT_EQ(setssvstate(b_p), b_p);
    EXPECT_FLOAT_EQ(Score.packfact, 2.0f);
    EXPECT_EQ(svpath(1, RELEASE)->release, 50);
    // A null argument replays the whole list, so b is applied this time.
    EXPECT_EQ(setssvstate(nullptr), nullptr);
    EXPECT_FLOAT_EQ(Score.packfact, 3.0f);
}

TEST_F(SsvTest, RestoreparmsReplaysTheSavedPoint)
{
    SSV a = score_rec();
    a.packfact = 2.0f;
    a.used[PACKFACT] = 1;
    MAINLL *save_p = append(a);
    SSV b = score_rec();
    b.packfact = 3.0f;
    b.used[PACKFACT] = 1;
    MAINLL *b_p = append(b);

    // Restoring does not rewind the list. It appends records that bring the parameters back, so a
    // later replay from the start passes through 2.0 and 3.0 and ends at 2.0 again.
    restoreparms(save_p);
    // The reset record and the copy of the saved point follow the old tail.
    MAINLL *reset_p = b_p->next;
    ASSERT_NE(reset_p, nullptr);
    EXPECT_EQ(reset_p->u.ssv_p->context, C_SCORE);
    // The reset record does not cover everything: A4FREQ is left out and so keeps its current
    // value, while PACKFACT goes back to its default before the saved 2.0 is applied.
    EXPECT_EQ(reset_p->u.ssv_p->used[A4FREQ], 0);
    EXPECT_EQ(reset_p->u.ssv_p->used[PACKFACT], 1);
    ASSERT_NE(reset_p->next, nullptr);
    EXPECT_FLOAT_EQ(reset_p->next->u.ssv_p->packfact, 2.0f);
    EXPECT_EQ(reset_p->next, Mainlltc_p);
    EXPECT_FLOAT_EQ(Score.packfact, 2.0f);
}

TEST_F(SsvTest, RestoreparmsOffTheListIsInternalError)
{
    SSV a = score_rec();
    a.used[PACKFACT] = 1;
    append(a);
    // This node is never linked in, so a search through the list cannot find it.
    MAINLL stray;
    EXPECT_DEATH(restoreparms(&stray), "unable to find saveparms point");
}

TEST_F(SsvTest, LookupsCheckTheirNumbers)
{
    EXPECT_DEATH(svpath(41, STEMLEN), "Fatal internal error");
    EXPECT_DEATH(svpath(-1, STEMLEN), "Fatal internal error");
    // Voice 4 does not exist on any staff. Voice 2 of a one-voice staff is accepted by vvpath(),
    // as FreshStoreHoldsTheDefaults relies on.
    EXPECT_DEATH(vvpath(1, 4, STEMLEN), "Fatal internal error");
    EXPECT_DEATH(staff_field_used(115, 1), "staff_field_used: field not valid");
    // These checks are stricter than those of svpath() and vvpath(): the number must lie within
    // the staffs and voices now in use, which is one of each.
    EXPECT_DEATH(staff_field_used(3, 2), "staff_field_used: staffno 2 not valid");
    EXPECT_DEATH(voice_field_used(3, 1, 2), "voice_field_used: voiceno 2 not valid");
    // The answer is the staff's own flag and not the inherited state: 0 here, although the score
    // has STEMLEN set.
    EXPECT_EQ(staff_field_used(STEMLEN, 1), 0);
    EXPECT_EQ(voice_field_used(STEMLEN, 1, 1), 0);
}

}  // namespace
