// Group and note construction: time arithmetic, notes, copies, additive
// time values, filling and bends, on hand-built groups.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/defines.h"
#include "core/groups.h"
#include "core/ssv.h"
#include "input/noteopts.h"
#include "music/grpsyl.h"
#include "music/tuplet.h"

namespace {

// The fraction is stored as given and nothing is reduced: R(2, 256) stays 2/256, and a negative
// value such as R(-1, 8) carries its sign in the numerator.
RATIONAL R(int n, int d)
{
    return RATIONAL{n, d};
}

// Builds a group without going through the input actions: the time fields are set directly and
// every character of letters becomes one note in octave 4. The group is not linked into a list, so
// the caller either links it or releases it with free_grpsyls.
GRPSYL *group(RATIONAL t, int basictime, const char *letters)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    gs_p->fulltime = t;
    gs_p->basictime = static_cast<short>(basictime);
    for (const char *l = letters; *l != 0; l++) {
        add_note(gs_p, *l, nullptr, 4, 0, 0, nullptr);
    }
    return gs_p;
}

// An internal string starts with a font byte and a size byte, here 1 and 12. Neither is zero, so
// c_str() still reaches the text behind them.
std::string istr(const char *text)
{
    return std::string("\x01\x0c") + text;
}

struct GrpsylTest : ::testing::Test {
    void SetUp() override
    {
        // These globals outlive a test: one test switches tablature on, and several free the
        // current list without clearing the pointer themselves. Each test therefore starts from a
        // reset state.
        Doing_tab_staff = 0;
        Curr_gs_list_p = nullptr;
        tuplet_reset();
    }
};

}  // namespace

TEST_F(GrpsylTest, NewGroupDefaults)
{
    GRPSYL *gs_p = newGRPSYL(GROUP);
    EXPECT_EQ(gs_p->grpsyl, GROUP);
    EXPECT_EQ(gs_p->normwith, 1);
    EXPECT_FLOAT_EQ(gs_p->stemlen, -1.0f);
    EXPECT_FLOAT_EQ(gs_p->beamslope, 90.0f);
    EXPECT_EQ(gs_p->restdist, NOTSET);
    EXPECT_EQ(gs_p->sylposition, NOTSET);
    EXPECT_EQ(gs_p->clef, NOCLEF);
    EXPECT_EQ(gs_p->nnotes, 0);
    EXPECT_EQ(gs_p->beamloc, NOITEM);
    free_grpsyls(gs_p);
}

TEST_F(GrpsylTest, TimeArithmetic)
{
    // Each dot adds half of the previous addition: a quarter with two dots is 1/4 + 1/8 + 1/16 =
    // 7/16. Values longer than a whole note have special basictime codes, 0 for 2/1 and -1 for
    // 4/1.
    struct { RATIONAL basic; int dots; RATIONAL full; int basictime; } table[] = {
        {R(1, 4), 0, R(1, 4), 4},
        {R(1, 4), 1, R(3, 8), 4},
        {R(1, 4), 2, R(7, 16), 4},
        {R(1, 2), 1, R(3, 4), 2},
        {R(1, 8), 3, R(15, 64), 8},
        {R(2, 1), 0, R(2, 1), 0},
        {R(4, 1), 0, R(4, 1), -1},
        {R(1, 256), 0, R(1, 256), 256},
    };
    for (const auto &row : table) {
        RATIONAL full = calcfulltime(row.basic, row.dots);
        EXPECT_TRUE(EQ(full, row.full)) << full.n << "/" << full.d;
        // The way back must agree with the way there: from 3/8 the base is found as 4, and with
        // that base the dot count comes out as 1 again.
        EXPECT_EQ(reconstruct_basictime(full), row.basictime);
        EXPECT_EQ(recalc_dots(full, row.basictime), row.dots);
    }
}

TEST_F(GrpsylTest, ManyDotsDoNotOverflow)
{
    // The value approaches twice the base value and stays representable.
    RATIONAL full = calcfulltime(R(1, 256), 60);
    // An exact sum for 60 dots would need the denominator 2 to the 68th, more than 64 bits hold,
    // so the result has to be a limited one that keeps a positive denominator.
    EXPECT_GT(full.d, 0);
    EXPECT_TRUE(LT(full, R(2, 256)));
    EXPECT_TRUE(GT(full, R(1, 256)));
    // Dots on 1/8 stay below 1/4, so no dot count reaches 1/1. What matters is that the search
    // stops.
    EXPECT_GE(recalc_dots(R(1, 1), 8), 0);  // two base values or more: ends
}

TEST_F(GrpsylTest, NotesGrowByFourAndTrim)
{
    // With growth by four entries, the fifth note needs a second enlargement and seven notes leave
    // one entry spare for resize_notelist to give back.
    GRPSYL *gs_p = group(R(1, 4), 4, "abcdefg");
    EXPECT_EQ(gs_p->nnotes, 7);
    for (int n = 0; n < 7; n++) {
        EXPECT_EQ(gs_p->notelist[n].letter, "abcdefg"[n]);
        EXPECT_NE(gs_p->notelist[n].c, nullptr);
    }
    resize_notelist(gs_p);
    EXPECT_EQ(gs_p->nnotes, 7);
    // The last entry is the one that trimming too far would lose.
    EXPECT_EQ(gs_p->notelist[6].letter, 'g');
    free_grpsyls(gs_p);
}

TEST_F(GrpsylTest, TabNotePacksFretTicksAndBend)
{
    // This must be set before add_note, which then takes its fourth argument as a fret instead of
    // an octave.
    Doing_tab_staff = 1;
    GRPSYL *gs_p = newGRPSYL(GROUP);
    std::string bend = istr("1 1/2");
    add_note(gs_p, 'e', nullptr, 5, 2, 0, bend.c_str());
    // On tablature stepsup holds ticks * 256 + fret, here 517, and octave holds the packed bend,
    // here 4096 + 64 + 2 = 4162.
    EXPECT_EQ(gs_p->notelist[0].stepsup, 2 * 256 + 5);
    EXPECT_EQ(gs_p->notelist[0].octave, 1 * 4096 + 1 * 64 + 2);
    add_note(gs_p, 'a', nullptr, NOFRET, 0, 0, nullptr);  // no fret, no bend: fret 0
    EXPECT_EQ(gs_p->notelist[1].stepsup, 0);
    add_note(gs_p, 'b', nullptr, 150, 0, 0, nullptr);  // "+" on tablature
    EXPECT_EQ(gs_p->notelist[2].stepsup, 0);
    free_grpsyls(gs_p);
}

TEST_F(GrpsylTest, BendStrings)
{
    // The packing is whole steps * 4096 + numerator * 64 + denominator. A bend without a fraction
    // has numerator 0 and denominator 1, so "full" gives 4097. The largest entry gives 65535.
    struct { const char *text; int packed; } table[] = {
        {"full", 1 * 4096 + 1},
        {"1/2", 0 * 4096 + 1 * 64 + 2},
        {"1 1/2", 1 * 4096 + 1 * 64 + 2},
        {"2", 2 * 4096 + 1},
        {"15 63/63", 15 * 4096 + 63 * 64 + 63},   // the largest: above a short
        {"99999999999999999999", 0 * 4096 + 1},   // reported; no wrap-around
        {"1/2/3", 0 * 4096 + 1 * 64 + 1},         // a second slash: reported, denominator 0
        {"1/", 0 * 4096 + 1 * 64 + 1},            // denominator 0 refused
        {"x", 1},
    };
    for (const auto &row : table) {
        std::string s = istr(row.text);
        EXPECT_EQ(parse_bend_string(s.c_str()), row.packed) << row.text;
    }
    // No string at all means no bend, 0, which differs from the 1 that unreadable text gives.
    EXPECT_EQ(parse_bend_string(nullptr), 0);
}

TEST_F(GrpsylTest, CopyNotesFromPreviousGroup)
{
    GRPSYL *prev_p = group(R(1, 4), 4, "c");
    // The source note gets an accidental, a tie and a slur so that the checks below can tell that
    // only the pitch is taken over.
    prev_p->notelist[0].acclist[0] = 117;
    prev_p->notelist[0].acclist[1] = 56;
    prev_p->notelist[0].tie = 1;
    add_slurto(prev_p, 'd', 4, 0, 0);
    GRPSYL *gs_p = newGRPSYL(GROUP);
    copy_notes(gs_p, prev_p);
    ASSERT_EQ(gs_p->nnotes, 1);
    EXPECT_EQ(gs_p->notelist[0].letter, 'c');
    EXPECT_EQ(gs_p->notelist[0].acclist[0], 0);
    EXPECT_EQ(gs_p->notelist[0].tie, 0);
    EXPECT_EQ(gs_p->notelist[0].nslurto, 0);
    // Each note needs its own coordinate array, because the two groups are placed and released
    // separately.
    EXPECT_NE(gs_p->notelist[0].c, prev_p->notelist[0].c);

    // Without a group before it there is nothing to copy, and a default note is made instead.
    GRPSYL *first_p = newGRPSYL(GROUP);
    copy_notes(first_p, nullptr);
    ASSERT_EQ(first_p->nnotes, 1);
    EXPECT_EQ(first_p->notelist[0].letter, 'h');
    EXPECT_EQ(first_p->notelist[0].octave, 4);
    free_grpsyls(gs_p);
    free_grpsyls(prev_p);
    free_grpsyls(first_p);
}

TEST_F(GrpsylTest, CopyAttributesTakesSlashesNotAlt)
{
    GRPSYL *prev_p = group(R(1, 4), 4, "c");
    prev_p->grpsize = SMALL;
    prev_p->stemdir = UP;
    prev_p->slash_alt = 2;
    GRPSYL *gs_p = newGRPSYL(GROUP);
    copy_attributes(gs_p, prev_p);
    EXPECT_EQ(gs_p->grpsize, SMALL);
    EXPECT_EQ(gs_p->stemdir, UP);
    EXPECT_EQ(gs_p->slash_alt, 2);
    // A positive slash_alt is a slash count and is copied; a negative one marks an alternation,
    // which belongs to its own group, so the target keeps 0.
    prev_p->slash_alt = -1;
    GRPSYL *alt_p = newGRPSYL(GROUP);
    copy_attributes(alt_p, prev_p);
    EXPECT_EQ(alt_p->slash_alt, 0);
    free_grpsyls(gs_p);
    free_grpsyls(alt_p);
    free_grpsyls(prev_p);
}

TEST_F(GrpsylTest, AdditiveNoteTiesPieces)
{
    GRPSYL *gs_p = group(R(1, 2), 2, "c");
    gs_p->notelist[0].acclist[0] = 117;
    gs_p->notelist[0].acclist[1] = 56;
    // Linking comes first: it makes the group the head of Curr_gs_list_p, and expandgrp adds the
    // further pieces behind it.
    link_notegroup(gs_p, nullptr);
    TIMELIST eighth;
    eighth.fulltime = R(1, 8);
    GRPSYL *last_p = expandgrp(gs_p, &eighth);
    ASSERT_NE(last_p, gs_p);
    EXPECT_EQ(gs_p->next, last_p);
    EXPECT_TRUE(EQ(last_p->fulltime, R(1, 8)));
    EXPECT_EQ(last_p->basictime, 8);
    // 1/2 + 1/8 becomes two groups that sound as one note, so the first is tied to the second and
    // the tie ends there.
    EXPECT_EQ(gs_p->notelist[0].tie, 1);
    EXPECT_EQ(gs_p->tie, 1);
    EXPECT_EQ(last_p->notelist[0].tie, 0);
    EXPECT_EQ(last_p->notelist[0].acclist[0], 0);  // no repeated accidental
    free_grpsyls(Curr_gs_list_p);
}

TEST_F(GrpsylTest, AdditiveRestStaysUntied)
{
    GRPSYL *gs_p = group(R(1, 2), 2, "r");
    link_notegroup(gs_p, nullptr);
    TIMELIST eighth;
    eighth.fulltime = R(1, 8);
    GRPSYL *last_p = expandgrp(gs_p, &eighth);
    ASSERT_NE(last_p, gs_p);
    // The rest is split into two groups like a note, but there is no pitch to hold over, so
    // neither the note nor the group is tied.
    EXPECT_EQ(gs_p->notelist[0].tie, 0);
    EXPECT_EQ(gs_p->tie, 0);
    free_grpsyls(Curr_gs_list_p);
}

TEST_F(GrpsylTest, SubtractedValueIsFilled)
{
    GRPSYL *gs_p = group(R(1, 1), 1, "c");
    link_notegroup(gs_p, nullptr);
    TIMELIST minus;
    minus.fulltime = R(-1, 8);
    GRPSYL *last_p = expandgrp(gs_p, &minus);
    // 1 - 1/8 = 7/8, which is a half with two dots (1/2 + 1/4 + 1/8). One group can show it, so no
    // piece is added and the same group comes back.
    EXPECT_EQ(last_p, gs_p);
    EXPECT_TRUE(EQ(gs_p->fulltime, R(7, 8)));
    EXPECT_EQ(gs_p->basictime, 2);
    EXPECT_EQ(gs_p->dots, 2);
    free_grpsyls(Curr_gs_list_p);
}

TEST_F(GrpsylTest, FilltimeSplitsIntoPlainValues)
{
    // Columns are the value, the number of groups, and the first group's basictime and dots. No
    // single dotted value gives 5/8, so it becomes 1/2 + 1/8; 9/4 becomes 2/1 + 1/4, with
    // basictime 0 for the first.
    struct { RATIONAL d; int count; int bt0; int dots0; } table[] = {
        {R(3, 4), 1, 2, 1},
        {R(5, 8), 2, 2, 0},
        {R(7, 8), 1, 2, 2},
        {R(9, 4), 2, 0, 0},
    };
    for (const auto &row : table) {
        GRPSYL *gs_p = group(R(1, 4), 4, "s");
        // A beam starting at the first group must continue through the added pieces, which is why
        // they are expected to be INITEM.
        gs_p->beamloc = STARTITEM;
        filltime(gs_p, row.d);
        int count = 0;
        RATIONAL sum = Zero;
        for (GRPSYL *g_p = gs_p; g_p != nullptr; g_p = g_p->next) {
            count++;
            sum = radd(sum, g_p->fulltime);
            if (g_p != gs_p) {
                EXPECT_EQ(g_p->beamloc, INITEM);
            }
        }
        EXPECT_EQ(count, row.count);
        EXPECT_TRUE(EQ(sum, row.d));
        EXPECT_EQ(gs_p->basictime, row.bt0);
        EXPECT_EQ(gs_p->dots, row.dots0);
        free_grpsyls(gs_p);
    }
}

TEST_F(GrpsylTest, DeepCloneIsIndependent)
{
    GRPSYL *a_p = group(R(1, 4), 4, "ce");
    GRPSYL *b_p = group(R(1, 4), 4, "d");
    link_notegroup(a_p, nullptr);
    link_notegroup(b_p, a_p);
    add_slurto(a_p, 'd', 4, 0, 0);
    GRPSYL *copy_p = clone_gs_list(a_p, 1);
    ASSERT_NE(copy_p, nullptr);
    ASSERT_NE(copy_p->next, nullptr);
    // Links inside the copy must lead to copied groups, not back into the original list.
    EXPECT_EQ(copy_p->next->prev, copy_p);
    EXPECT_NE(copy_p->notelist, a_p->notelist);
    EXPECT_EQ(copy_p->notelist[0].nslurto, 1);
    EXPECT_NE(copy_p->notelist[0].slurtolist, a_p->notelist[0].slurtolist);
    // The head of the copy is cut off from any group before it, then the two lists are released
    // one after the other.
    copy_p->prev = nullptr;
    free_grpsyls(copy_p);
    free_grpsyls(a_p);
}

TEST_F(GrpsylTest, SlurTargetsAndDirections)
{
    GRPSYL *gs_p = group(R(1, 4), 4, "ce");
    begin_slur(gs_p, 1);
    add_slurto(gs_p, 'g', 4, 1, LINE_DOTTED);
    add_slurto(gs_p, 'a', 4, 1, LINE_DOTTED);
    // Both targets added since begin_slur are set by this one call: the first is checked for the
    // direction, the second for the voice.
    set_slurdir(gs_p, 1, DOWN, 2);
    EXPECT_EQ(gs_p->notelist[1].nslurto, 2);
    EXPECT_EQ(gs_p->notelist[1].slurtolist[0].slurdir, DOWN);
    EXPECT_EQ(gs_p->notelist[1].slurtolist[1].slurred_to_voice, 2);
    EXPECT_EQ(gs_p->notelist[1].slurtolist[1].slurstyle, LINE_DOTTED);
    add_slurto(gs_p, 'M', USE_DFLT_OCTAVE, 0, 0);
    // Index -1 reaches every note but only its latest slur: on note 1 the slur to 'a' turns UP
    // while the one to 'g' stays DOWN.
    set_slurdir(gs_p, -1, UP, 0);
    EXPECT_EQ(gs_p->notelist[0].slurtolist[0].slurdir, UP);
    EXPECT_EQ(gs_p->notelist[1].slurtolist[1].slurdir, UP);
    EXPECT_EQ(gs_p->notelist[1].slurtolist[0].slurdir, DOWN);
    free_grpsyls(gs_p);
}

namespace {

// One group through the music-line actions: time value, one note, options.
GRPSYL *line_group(int basictime, int dots, int letter)
{
    // The calls follow the order of an input group: brackets, time, notes, end of notes.
    // ml_end_group is left to the caller, so that options such as a beam can still be added.
    ml_begin_group();
    ml_no_brackets();
    ml_set_time(ml_time_item(ml_basictime(basictime), dots, 0));
    ml_note(letter, 0, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
    ml_notelist_done(1);
    return Curr_grpsyl_p;
}

}  // namespace

TEST_F(GrpsylTest, LineEbmOnAdditiveGroupMovesToLastPiece)
{
    ml_line_end();
    GRPSYL *c_p = line_group(8, 0, 'c');
    ml_bm(0, 0);
    ml_end_group();
    // 4d+8 with ebm
    ml_begin_group();
    ml_no_brackets();
    RATIONAL basic = ml_basictime(4);
    // The extra value is recorded before ml_time_item is called with 1 as its last argument, which
    // goes with an additive time; line_group passes 0.
    ml_extra_time(1, ml_extra_basictime(8), 0);
    ml_set_time(ml_time_item(basic, 0, 1));
    ml_note('d', 0, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
    ml_notelist_done(1);
    ml_ebm();
    // The pointer is kept now because ml_end_group splits the group and moves Curr_grpsyl_p to the
    // last piece.
    GRPSYL *d_p = Curr_grpsyl_p;
    ml_end_group();
    ASSERT_NE(d_p->next, nullptr);
    EXPECT_TRUE(EQ(d_p->fulltime, R(1, 4)));
    EXPECT_TRUE(EQ(d_p->next->fulltime, R(1, 8)));
    EXPECT_EQ(c_p->beamloc, STARTITEM);
    EXPECT_EQ(d_p->beamloc, INITEM);
    // The ebm was given while the group was still whole. After the split the beam has to end on
    // the eighth, so the quarter becomes INITEM.
    EXPECT_EQ(d_p->next->beamloc, ENDITEM);
    EXPECT_EQ(d_p->notelist[0].tie, 1);
    EXPECT_EQ(Curr_grpsyl_p, d_p->next);
    // A following group without a time value takes the same additive value.
    ml_begin_group();
    ml_no_brackets();
    ml_no_time();
    ml_note('e', 0, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
    ml_notelist_done(1);
    GRPSYL *e_p = Curr_grpsyl_p;
    ml_end_group();
    ASSERT_NE(e_p->next, nullptr);
    // The whole sum 1/4 + 1/8 is repeated, not just the 1/8 of the piece directly before.
    EXPECT_TRUE(EQ(e_p->fulltime, R(1, 4)));
    EXPECT_TRUE(EQ(e_p->next->fulltime, R(1, 8)));
    ml_line_end();
    free_grpsyls(Curr_gs_list_p);
    Curr_gs_list_p = nullptr;
}

TEST_F(GrpsylTest, LineCopiesTimeAndPitchesFromGroupBefore)
{
    ml_line_end();
    GRPSYL *c_p = line_group(8, 1, 'c');
    ml_end_group();
    ml_begin_group();
    ml_no_brackets();
    ml_no_time();
    // The argument 0 says that no notes were given, so the pitches come from the group before. The
    // dotted eighth, 1/8 + 1/16 = 3/16, is taken over by ml_no_time.
    ml_notelist_done(0);
    GRPSYL *copy_p = Curr_grpsyl_p;
    ml_end_group();
    EXPECT_EQ(c_p->next, copy_p);
    EXPECT_TRUE(EQ(copy_p->fulltime, R(3, 16)));
    EXPECT_EQ(copy_p->dots, 1);
    ASSERT_EQ(copy_p->nnotes, 1);
    EXPECT_EQ(copy_p->notelist[0].letter, 'c');
    ml_line_end();
    free_grpsyls(Curr_gs_list_p);
    Curr_gs_list_p = nullptr;
}

TEST_F(GrpsylTest, LineCarriesBracketAttributesUntilCancelled)
{
    ml_line_end();
    ml_begin_group();
    ml_cue();
    ml_bracket_carry(1);
    ml_set_time(ml_time_item(ml_basictime(4), 0, 0));
    ml_note('c', 0, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
    ml_notelist_done(1);
    GRPSYL *a_p = Curr_grpsyl_p;
    ml_end_group();
    // line_group gives no brackets of its own, so SMALL can only come from the carried attributes,
    // and attrcopied records that.
    GRPSYL *b_p = line_group(4, 0, 'd');
    ml_end_group();
    ml_begin_group();
    ml_bracket_cancel();
    ml_set_time(ml_time_item(ml_basictime(4), 0, 0));
    ml_note('e', 0, 0, ML_NO_OCTAVE, 0, ML_NOPAREN, nullptr);
    ml_notelist_done(1);
    GRPSYL *c_p = Curr_grpsyl_p;
    ml_end_group();
    EXPECT_EQ(a_p->grpsize, SMALL);
    EXPECT_EQ(b_p->grpsize, SMALL);
    EXPECT_EQ(b_p->attrcopied, 1);
    EXPECT_EQ(c_p->grpsize, NORMAL);
    ml_line_end();
    free_grpsyls(Curr_gs_list_p);
    Curr_gs_list_p = nullptr;
}

TEST_F(GrpsylTest, LineBasicTimeCorrections)
{
    // A value above 1024 is lowered to 1024, and 12, which is no power of two, becomes 2. The
    // returned fraction follows the corrected value: 1/2 for 12.
    struct { int given; int used; } table[] = {{512, 512}, {2048, 1024}, {12, 2}, {16, 16}};
    for (const auto &row : table) {
        ml_begin_group();
        RATIONAL t = ml_basictime(row.given);
        EXPECT_EQ(Curr_grpsyl_p->basictime, row.used);
        EXPECT_TRUE(EQ(t, R(1, row.used)));
        // The group was never ended or linked into the list, so it is released through
        // Curr_grpsyl_p, which is then cleared for the next round.
        free_grpsyls(Curr_grpsyl_p);
        Curr_grpsyl_p = nullptr;
    }
}
