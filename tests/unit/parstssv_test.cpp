// List and compound parameters: staff groupings, beam styles, tablature
// strings, keys, transpositions, voice schemes and order lists.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/bracnest.h"
#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/ssv.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "input/parstssv.h"

namespace {

// Returns what fn writes to stderr, or an empty string if it reports nothing. Googletest allows
// one stderr capture at a time, so calls must not be nested.
std::string capture(const std::function<void()> &fn)
{
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// Gives each test default structures, score context and an unused score record. Tests with several
// cases also call SetUp themselves between cases, which replaces score_p, so pointers taken from
// the old record no longer describe the new one.
class ParstssvTest : public testing::Test {
protected:
    void SetUp() override
    {
        initstructs();
        yylineno = 0;
        Errorcount = 0;
        Context = C_SCORE;
        // Ranges left by an earlier test would otherwise be read as part of the next list.
        Svrangelist_p = nullptr;
        score_p = record(C_SCORE, 0);
    }
    void TearDown() override
    {
        // Context is global, so it goes back to music for whatever test runs next in this process.
        Context = C_MUSIC;
        initstructs();
    }
    // Makes a record that is not linked into the main list. The setters under test write their
    // result into it, which lets a test see what was stored and what was refused.
    static MAINLL *record(int context, int staff, int voice = 0)
    {
        MAINLL *mll_p = newMAINLLstruct(S_SSV, 0);
        mll_p->u.ssv_p->context = context;
        mll_p->u.ssv_p->staffno = (short)staff;
        mll_p->u.ssv_p->voiceno = (short)voice;
        return mll_p;
    }
    // Sets the number of staffs through the normal assignment path, which needs the used flag as
    // well as the value. Range checks take their upper limit from it, so it comes before any staff
    // list and again after each SetUp.
    static void staffs(int n)
    {
        SSV s{};
        s.context = C_SCORE;
        s.staffs = (short)n;
        s.used[STAFFS] = 1;
        asgnssv(&s);
    }
    // Puts both lists into one record, braces first, because the bracket check also looks at the
    // braces already stored there. The messages of both steps come back as one string.
    static std::string brace_bracket(std::vector<std::pair<int, int>> braces,
                                     std::vector<std::pair<int, int>> brackets)
    {
        MAINLL *rec_p = record(C_SCORE, 0);
        return capture([&] {
            new_staffset();
            for (auto [a, b] : braces) {
                add_staffset(a, b, nullptr, nullptr);
            }
            set_staffset(BRACE, rec_p);
            new_staffset();
            for (auto [a, b] : brackets) {
                add_staffset(a, b, nullptr, nullptr);
            }
            set_staffset(BRACKET, rec_p);
        });
    }
    MAINLL *score_p = nullptr;
};

TEST_F(ParstssvTest, BracesAreSortedAndRangeChecked)
{
    staffs(4);
    new_staffset();
    add_staffset(3, 4, nullptr, nullptr);
    // The pair is given bottom first and out of order. It is stored as top 1, bottom 2, and sorted
    // ahead of 3-4.
    add_staffset(2, 1, nullptr, nullptr);
    set_staffset(BRACE, score_p);
    const SSV *ssv_p = score_p->u.ssv_p;
    ASSERT_EQ(ssv_p->nbrace, 2);
    EXPECT_EQ(ssv_p->bracelist[0].top, 1);
    EXPECT_EQ(ssv_p->bracelist[0].bottom, 2);
    EXPECT_EQ(ssv_p->bracelist[1].top, 3);
    EXPECT_EQ(ssv_p->used[BRACE], 1);
    // An accepted list goes into the Score structure at once as well as into the record.
    EXPECT_EQ(Score.nbrace, 2);

    // A fresh record makes the zero counts below meaningful: the single bad range 3-5 throws away
    // the whole list, including the valid 1-2.
    MAINLL *rec_p = record(C_SCORE, 0);
    EXPECT_EQ(capture([&] {
                  new_staffset();
                  add_staffset(1, 2, nullptr, nullptr);
                  add_staffset(3, 5, nullptr, nullptr);
                  set_staffset(BRACKET, rec_p);
              }),
              "brace/bracket staff number (5) is out of range (must be between 1 and 4)\n");
    EXPECT_EQ(rec_p->u.ssv_p->nbrack, 0);
    EXPECT_EQ(rec_p->u.ssv_p->used[BRACKET], 0);
}

TEST_F(ParstssvTest, NestingOfBracesAndBrackets)
{
    struct Case {
        std::vector<std::pair<int, int>> braces, brackets;
        const char *message;
    };
    // Braces may not share a staff with each other, and a brace may not cross a bracket: 1-3
    // against 2-4 fails. A brace inside a bracket is fine, but not the reverse. Brackets may share
    // an edge if one is smaller, as 1-2 in 1-4; two equal ones fail because neither is a proper
    // subset.
    const Case cases[] = {
        {{{1, 2}, {3, 4}}, {}, ""},
        {{{2, 3}}, {{1, 4}}, ""},
        {{}, {{1, 4}, {2, 3}}, ""},
        {{}, {{1, 2}, {1, 4}}, ""},
        {{{1, 3}}, {{2, 4}}, "brace overlap not allowed\n"},
        {{{1, 2}, {2, 3}}, {}, "brace overlap not allowed\n"},
        {{}, {{1, 3}, {2, 4}}, "overlapping brackets are not nested\n"},
        {{{1, 4}}, {{1, 2}}, "nested brackets must be subsets of other brackets\n"},
        {{}, {{1, 2}, {1, 2}}, "nested brackets must be subsets of other brackets\n"},
    };
    for (const Case &c : cases) {
        SetUp();
        // SetUp has reset the staff count, so it is set again before ranges up to 4 can pass.
        staffs(4);
        EXPECT_EQ(brace_bracket(c.braces, c.brackets), c.message);
    }
    // Two braces on one staff: the front entry is a brace.
    STAFFSET sets[2] = {{1, 2, nullptr, nullptr}, {1, 3, nullptr, nullptr}};
    // Calls the check directly with two braces and no brackets. It returns 0 when the nesting is
    // refused.
    EXPECT_EQ(capture([&] { EXPECT_EQ(brac_check(sets, 2, nullptr, 0), 0); }),
              "nesting inside a brace not allowed\n");
}

TEST_F(ParstssvTest, BarstyleOverlaps)
{
    staffs(4);
    EXPECT_EQ(capture([&] {
                  new_barstlist();
                  add_barst(1, 3);
                  // Given backwards, 4-2 means 2-4, which shares staffs 2 and 3 with the first
                  // range. The message appears twice.
                  add_barst(4, 2);
                  set_barstlist(score_p);
              }),
              "overlapping range in bar list\noverlapping range in bar list\n");
    // Unlike a bad brace list, an overlapping bar list is reported but still stored.
    EXPECT_EQ(score_p->u.ssv_p->nbarst, 2);
    EXPECT_EQ(score_p->u.ssv_p->used[BARSTYLE], 1);
}

TEST_F(ParstssvTest, BeamStyles)
{
    // 4/4 by default.
    EXPECT_EQ(capture([&] {
                  new_beamlist();
                  for (int i = 0; i < 3; i++) {
                      // Three quarters make 3/4, short of the 4/4 measure, so nothing is stored.
                      add_beamlist(RATIONAL{1, 4});
                  }
                  set_beamlist(score_p);
              }),
              "beam list does not add up to a measure\n");
    EXPECT_EQ(score_p->u.ssv_p->used[BEAMSTYLE], 0);
    EXPECT_EQ(score_p->u.ssv_p->nbeam, 0);

    // The time signature has to be in force before set_beamlist compares the sum with it.
    SSV three{};
    three.context = C_SCORE;
    three.time = RATIONAL{3, 4};
    three.timerep = Dflt_timerep;
    three.timenum = 3;
    three.timeden = 4;
    three.used[TIME] = 1;
    asgnssv(&three);
    new_beamlist();
    // The two eighths in parentheses count as one quarter in the main list, giving 1/4 + 1/4 + 1/4
    // = 3/4, while the sub-beam list keeps all four values: 1/8, 1/8, 1/4, 1/4.
    begin_subbeam();
    add_beamlist(RATIONAL{1, 8});
    add_beamlist(RATIONAL{1, 8});
    end_subbeam();
    add_beamlist(RATIONAL{1, 4});
    add_beamlist(RATIONAL{1, 4});
    set_beamlist(score_p);
    const SSV *ssv_p = score_p->u.ssv_p;
    ASSERT_EQ(ssv_p->nbeam, 3);
    ASSERT_EQ(ssv_p->nsubbeam, 4);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(ssv_p->beamstlist[i].n, 1);
        EXPECT_EQ(ssv_p->beamstlist[i].d, 4);
    }
    // Index 1 is the last eighth of the group and index 2 the first quarter after it.
    EXPECT_EQ(ssv_p->subbeamstlist[1].d, 8);
    EXPECT_EQ(ssv_p->subbeamstlist[2].d, 4);

    EXPECT_EQ(capture([&] {
                  new_beamlist();
                  begin_subbeam();
                  add_beamlist(RATIONAL{1, 4});
                  end_subbeam();
              }),
              "\nsub-beam grouping needs at least two values\n");
    // The refused group above still counts as closed, so this end finds no open group.
    EXPECT_EQ(capture([] { end_subbeam(); }), "Missing '(' for sub-beam grouping\n");
    EXPECT_EQ(capture([] {
                  begin_subbeam();
                  begin_subbeam();
              }),
              "Nested sub-beam groups not allowed\n");
}

TEST_F(ParstssvTest, StafflinesValues)
{
    EXPECT_EQ(capture([&] { asgn_stafflines(3, 1, score_p); }), "stafflines must be 1 or 5\n");
    // The value is reported as wrong but is stored all the same.
    EXPECT_EQ(score_p->u.ssv_p->stafflines, 3);
    // The middle argument sets the clef display: 1 turns the clef off, and 2 is stored as 2.
    asgn_stafflines(1, 1, score_p);
    EXPECT_EQ(score_p->u.ssv_p->showclef, 0);
    asgn_stafflines(1, 2, score_p);
    EXPECT_EQ(score_p->u.ssv_p->showclef, 2);
    MAINLL *rec_p = record(C_SCORE, 0);
    EXPECT_EQ(capture([&] {
                  // The string list is filled in before the line count is judged. When tablature
                  // is refused in score context, the list is dropped from the record again.
                  set_guitar_strings(rec_p);
                  asgn_stafflines(6, 0, rec_p);
              }),
              "stafflines=tab not valid in score context\n");
    EXPECT_EQ(rec_p->u.ssv_p->strinfo, nullptr);
}

TEST_F(ParstssvTest, TablatureStaffNeighbours)
{
    staffs(3);
    Context = C_STAFF;
    // Staff 1 has no staff before it, and a tablature staff needs a 5-line staff there.
    MAINLL *one_p = record(C_STAFF, 1);
    EXPECT_EQ(capture([&] {
                  set_guitar_strings(one_p);
                  asgn_stafflines(6, 0, one_p);
              }),
              "staff 1 can't be a tablature staff\n");

    SetUp();
    staffs(3);
    Context = C_STAFF;
    MAINLL *first_p = record(C_STAFF, 1);
    // Makes staff 1 a one-line staff, which breaks that rule for staff 2.
    asgn_stafflines(1, 1, first_p);
    MAINLL *tab_p = record(C_STAFF, 2);
    // Acts as a clef set earlier in the same context. Tablature clears the flag with a warning.
    tab_p->u.ssv_p->used[CLEF] = 1;
    EXPECT_EQ(capture([&] {
                  set_guitar_strings(tab_p);
                  asgn_stafflines(6, 0, tab_p);
              }),
              "staff 1 before a tablature staff must be a 5-line staff\n"
              "\nPreviously set clef will be ignored on tablature staff\n");
    EXPECT_EQ(tab_p->u.ssv_p->used[CLEF], 0);
    // In spite of the message staff 2 is now tablature, and the next step depends on that.
    EXPECT_EQ(is_tab_staff(2), 1);
    // Staff 3 breaks two rules at once: its neighbour is tablature and, for the same reason, not a
    // 5-line staff.
    MAINLL *next_p = record(C_STAFF, 3);
    EXPECT_EQ(capture([&] {
                  set_guitar_strings(next_p);
                  asgn_stafflines(6, 0, next_p);
              }),
              "can't have two consecutive tablature staffs (2-3)\n"
              "staff 2 before a tablature staff must be a 5-line staff\n");
}

TEST_F(ParstssvTest, TabStringsDuplicatesAndFreshLists)
{
    staffs(2);
    Context = C_STAFF;
    MAINLL *tab_p = record(C_STAFF, 2);
    SSV *ssv_p = tab_p->u.ssv_p;
    // The letter e stands at both ends, so with no marks to tell them apart the sixth string
    // repeats the first.
    const char letters[] = "eadgbe";
    EXPECT_EQ(capture([&] {
                  for (int i = 0; i < 6; i++) {
                      add_tab_string_info(letters[i], 0, 0, -1, ssv_p);
                  }
                  asgn_stafflines(6, 0, tab_p);
              }),
              "duplicate e string, use ' marks to distinguish\n");
    EXPECT_EQ(capture([&] {
                  add_tab_string_info('e', '#', 0, 4, ssv_p);
                  // The 3 in place of 4 does not make this a different string: letter, accidental
                  // and marks decide.
                  add_tab_string_info('e', '#', 0, 3, ssv_p);
                  asgn_stafflines(2, 0, tab_p);
              }),
              "duplicate e# string, use ' marks to distinguish\n"
              "\nsetting of 'stafflines' parameter overrides previous setting\n");

    // A second list in the same context starts afresh: the first one,
    // already in the store, is left as it was.
    SetUp();
    staffs(2);
    Context = C_STAFF;
    tab_p = record(C_STAFF, 2);
    ssv_p = tab_p->u.ssv_p;
    // Stopping at five leaves out the second e, so this list is accepted without a message.
    for (int i = 0; i < 5; i++) {
        add_tab_string_info(letters[i], 0, 0, -1, ssv_p);
    }
    asgn_stafflines(5, 0, tab_p);
    // Staff is indexed from 0, so entry 1 is staff 2. The pointer is kept to look at the first
    // list after the second has replaced it.
    const STRINGINFO *first_p = Staff[1].strinfo;
    ASSERT_NE(first_p, nullptr);
    add_tab_string_info('g', 0, 0, 3, ssv_p);
    add_tab_string_info('d', 0, 0, 3, ssv_p);
    asgn_stafflines(2, 0, tab_p);
    EXPECT_EQ(ssv_p->stafflines, 2);
    EXPECT_EQ(ssv_p->strinfo[0].letter, 'g');
    // Had the second list been written over the first one's storage, this would read g.
    EXPECT_EQ(first_p[0].letter, 'e');
    EXPECT_EQ(first_p[4].letter, 'b');
    EXPECT_EQ(Staff[1].stafflines, 2);
}

TEST_F(ParstssvTest, Keys)
{
    EXPECT_EQ(capture([&] { assign_key(8, '#', 0, score_p); }),
              "number of flats or sharps in key signature (8) is out of range (must be between "
              "0 and 7)\n");
    EXPECT_EQ(score_p->u.ssv_p->used[KEY], 0);
    // A sharps value of 99 marks a case that has to be refused.
    struct Case {
        int letter, accidental, minor, sharps;
        const char *message;
    };
    // Flats count as negative: D minor has one flat, so -1, and C flat major has seven, so -7. F
    // flat major would need eight, which is past the limit of 7.
    const Case cases[] = {
        {'d', 0, 1, -1, ""},
        {'g', '#', 1, 5, ""},
        {'c', '&', 0, -7, ""},
        {'f', '&', 0, 99, "invalid key--too many sharps or flats\n"},
        {'c', 'x', 0, 99, "key letter can only be followed by # or &\n"},
    };
    for (const Case &c : cases) {
        // Starts with a new score_p, so a refused key can't be hidden by the flag that the case
        // before it set.
        SetUp();
        EXPECT_EQ(capture([&] { assign_key_letter(c.letter, c.accidental, c.minor, score_p); }),
                  c.message);
        if (c.sharps != 99) {
            EXPECT_EQ(score_p->u.ssv_p->sharps, c.sharps);
            EXPECT_EQ(Score.sharps, c.sharps);
            EXPECT_EQ(score_p->u.ssv_p->is_minor, c.minor);
        } else {
            EXPECT_EQ(score_p->u.ssv_p->used[KEY], 0);
        }
    }
}

TEST_F(ParstssvTest, TranspositionAndVoiceSchemes)
{
    // The direction is folded into the sign of the number: -1 with 2 is stored as -2.
    assign_transpose(TRANSPOSE, -1, 3, 2, score_p);
    EXPECT_EQ(Score.transtype, 3);
    EXPECT_EQ(Score.transnum, -2);
    // Type 2 is the perfect one, which a seventh can't be.
    EXPECT_EQ(capture([&] { assign_transpose(ADDTRANSPOSE, 1, 2, 7, score_p); }),
              "specified interval cannot be perfect\n");

    // The second argument is the qualifier: 0 for none, 1 for 'o', 2 for 'f'. Schemes 2 and 3 need
    // one and scheme 1 refuses it; a refused call leaves the parameter unset.
    EXPECT_EQ(capture([&] { assign_vscheme(2, 0, score_p); }),
              "'o' or 'f' qualifier required when vscheme=2 or vscheme=3\n");
    EXPECT_EQ(capture([&] { assign_vscheme(1, 1, score_p); }),
              "can't have 'o' or 'f' qualifier when vscheme=1\n");
    EXPECT_EQ(score_p->u.ssv_p->used[VSCHEME], 0);
    assign_vscheme(3, 2, score_p);
    EXPECT_EQ(score_p->u.ssv_p->vscheme, V_3FREESTEM);
    assign_vscheme(2, 1, score_p);
    EXPECT_EQ(score_p->u.ssv_p->vscheme, V_2OPSTEM);

    // Voice numbers gather in a range list, which assign_vcombine then turns into the parameter.
    // The order of entry is kept, so 2 comes before 1.
    begin_range(PL_UNKNOWN);
    save_vno_range(2, 2);
    save_vno_range(1, 1);
    save_vno_range(1, 1);
    EXPECT_EQ(capture([&] { assign_vcombine(1, score_p); }),
              "voice 1 specified more than once\n");
    EXPECT_EQ(score_p->u.ssv_p->vcombine[0], 2);
    EXPECT_EQ(score_p->u.ssv_p->vcombine[1], 1);
    // The repeated 1 is reported but still takes the third place.
    EXPECT_EQ(score_p->u.ssv_p->vcombine[2], 1);
    EXPECT_EQ(score_p->u.ssv_p->vcombinequal, 1);
    EXPECT_EQ(Vcombused, 1);
}

TEST_F(ParstssvTest, OrderLists)
{
    begin_order(PL_ABOVE, score_p);
    add_order_item(MK_MUSSYM, 0, score_p);
    add_order_item(MK_DYN, 0, score_p);
    // The 1 puts this item on the same level as the one before it, so both get 2. A kind that is
    // not listed stays at 0.
    add_order_item(MK_OTHERTEXT, 1, score_p);
    end_order(score_p);
    const SSV *ssv_p = score_p->u.ssv_p;
    EXPECT_EQ(ssv_p->used[ABOVEORDER], 1);
    EXPECT_EQ(ssv_p->markorder[PL_ABOVE][MK_MUSSYM], 1);
    EXPECT_EQ(ssv_p->markorder[PL_ABOVE][MK_DYN], 2);
    EXPECT_EQ(ssv_p->markorder[PL_ABOVE][MK_OTHERTEXT], 2);
    EXPECT_EQ(ssv_p->markorder[PL_ABOVE][MK_CHORD], 0);
    EXPECT_EQ(capture([&] {
                  begin_order(PL_ABOVE, score_p);
                  // One item is enough for a duplicate, because the record still holds the levels
                  // of the first list.
                  add_order_item(MK_MUSSYM, 0, score_p);
              }),
              "order item mussym specified more than once\n");
    // A modifier with no place in an order list is reported, and the caller still gets a usable
    // kind back.
    EXPECT_EQ(capture([] { EXPECT_EQ(order_modifier_kind(MOD_FIGBASS), MK_CHORD); }),
              "invalid text modifier in order list\n");
    EXPECT_EQ(order_modifier_kind(MOD_DYN), MK_DYN);
}

}  // namespace
