// Scalar parameter assignment: ranges, contexts, effects at once, unset.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/range.h"
#include "core/ssv.h"
#include "input/assign.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/gram.tab.h"
#include "input/lex.h"
#include "music/bar.h"

namespace {

// Messages at line 0 are printed without a header, so the texts compare
// exactly; warnings then start with a blank line.
std::string capture(const std::function<void()> &fn)
{
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// Each test gets fresh parameter structures and score_p, an empty score-level record. The assign
// functions fill that record; the tests compare it with Score, because some parameters must reach
// Score at once while others wait for asgnssv to apply the record.
class AssignTest : public testing::Test {
protected:
    void SetUp() override
    {
        initstructs();
        yylineno = 0;
        Errorcount = 0;
        // This and the next two globals steer what an assignment may do: once Got_some_data is
        // set, scale is reported as too late, and a non-null List_of_staffs_p holds back a new
        // staff count.
        Got_some_data = 0;
        List_of_staffs_p = nullptr;
        Context = C_SCORE;
        score_p = new_record(C_SCORE, 0);
    }
    void TearDown() override
    {
        Context = C_MUSIC;
        initstructs();
    }
    // staff and voice count from 1; 0 means the record belongs to no single staff or voice. A test
    // that fills in a value by hand also sets its used entry before calling asgnssv.
    static MAINLL *new_record(int context, int staff, int voice = 0)
    {
        MAINLL *mll_p = newMAINLLstruct(S_SSV, 0);
        mll_p->u.ssv_p->context = context;
        mll_p->u.ssv_p->staffno = (short)staff;
        mll_p->u.ssv_p->voiceno = (short)voice;
        return mll_p;
    }
    SSV *ssv() { return score_p->u.ssv_p; }
    MAINLL *score_p = nullptr;
};

// restcombine and gridfret take -1 as the empty value. For restcombine 1 falls between that and
// the real minimum of 2, so it is refused, whereas sylposition has a true negative range with -100
// as its lower bound.
TEST_F(AssignTest, IntegerRangesAndEmptyValues)
{
    struct Case {
        int var;
        int value;
        const char *message;  // "" when accepted
    };
    const Case cases[] = {
        {MAXSCORES, 1, ""},
        {MAXSCORES, 1000, ""},
        {MAXSCORES, 1001, "maxscores (1001) is out of range (must be between 1 and 1000)\n"},
        {PANELSPERPAGE, 3, "panelsperpage (3) is out of range (must be between 1 and 2)\n"},
        {RESTCOMBINE, -1, ""},
        {RESTCOMBINE, 1,
         "restcombine (1) out of range (must be between 2 to 1000 or set to nothing at all)\n"},
        {STAFFS, 41, "staffs (41) is out of range (must be between 1 and 40)\n"},
        {MEASNUMSIZE, 0, "measnumsize (0) is out of range (must be between 1 and 100)\n"},
        {SYLPOSITION, -100, ""},
        {SYLPOSITION, 101, "sylposition (101) is out of range (must be between -100 and 100)\n"},
        {DEFOCT, 10, "defoct (10) is out of range (must be between 0 and 9)\n"},
        {RELEASE, 500, ""},
        {GRIDFRET, -1, ""},
        {BEGPROTRUDE, -5,
         "stemshorten shortening protruding stem begin steps (-5) out of range (must be "
         "between -4 to 50 or set to nothing at all)\n"},
    };
    for (const Case &c : cases) {
        // Without a new record the second maxscores row would also print the warning about
        // overriding a previous setting, and used would still be 1 from the row before.
        SetUp();
        std::string out = capture([&] { assign_int(c.var, c.value, score_p); });
        EXPECT_EQ(out, c.message) << "var " << c.var << " value " << c.value;
        bool accepted = c.message[0] == '\0';
        EXPECT_EQ(ssv()->used[c.var], accepted ? 1 : 0) << "var " << c.var;
    }
}

// The staffsep limit of 264 is the default page height of 11 inches times 24 steps to the inch.
// The scale of 0.1 that the record holds by then does not change it.
TEST_F(AssignTest, FloatRangesFollowThePage)
{
    EXPECT_EQ(capture([&] { assign_float(SCALE, 10.01, score_p); }),
              "scale factor (10.010) is out of range (must be between 0.100 and 10.000)\n");
    EXPECT_EQ(capture([&] { assign_float(SCALE, 0.1, score_p); }), "");
    EXPECT_FLOAT_EQ(ssv()->scale, 0.1f);
    // Spacing bounds are the page height in steps at the score's scale.
    EXPECT_EQ(capture([&] { assign_float(STAFFSEP, 264.5, score_p); }),
              "staffsep (264.500) is out of range (must be between 6.000 and 264.000)\n");
    EXPECT_EQ(capture([&] { assign_float(STAFFPAD, -2, score_p); }), "");
}

TEST_F(AssignTest, CentimetresAreConvertedAndKeptInTheStore)
{
    // Lengths are now read, and their ranges reported, in centimetres, while the record and Score
    // keep inches: 29.7 / 2.54 = 11.69291.
    assign_unit(1, score_p);
    EXPECT_EQ(capture([&] { assign_float(PAGEHEIGHT, 62, score_p); }),
              "pageheight (62.000) is out of range (must be between 5.000 and 61.000)\n");
    assign_float(PAGEHEIGHT, 29.7, score_p);
    EXPECT_NEAR(ssv()->pageheight, 11.69291, 1e-4);
    EXPECT_NEAR(Score.pageheight, 11.69291, 1e-4);
    EXPECT_EQ(ssv()->used[PAGEHEIGHT], 1);
}

TEST_F(AssignTest, MarginBoundsInInchesAndCentimetres)
{
    // In range, but with the bottom margin it leaves no room.
    EXPECT_EQ(capture([&] { assign_float(TOPMARGIN, 10.5, score_p); }),
              "page size minus margins is too small\n");
    // A value outside its range is dropped, but one that only leaves too little room is reported
    // and stored all the same.
    EXPECT_FLOAT_EQ(ssv()->topmargin, 10.5f);
    SetUp();
    EXPECT_EQ(capture([&] { assign_float(TOPMARGIN, 10.6, score_p); }),
              "topmargin (10.600) is out of range (must be between 0.000 and 10.500)\n");
    SetUp();
    assign_unit(1, score_p);
    EXPECT_EQ(capture([&] { assign_float(BOTTOMMARGIN, 26.8, score_p); }),
              "bottommargin (26.800) is out of range (must be between 0.000 and 26.750)\n");
}

TEST_F(AssignTest, LastMarginIsCheckedAgainstThePage)
{
    // 8.5 inches wide: each margin alone is in range, together they leave
    // no room, and the statement that does so is the one reported.
    EXPECT_EQ(capture([&] { assign_float(LEFTMARGIN, 4.0, score_p); }), "");
    // 8.5 - 4.0 - 4.25 leaves 0.25 inch, which is too little. The left margin passed because the
    // right one still had its default then.
    EXPECT_EQ(capture([&] { assign_float(RIGHTMARGIN, 4.25, score_p); }),
              "page size minus margins is too small\n");
    EXPECT_FLOAT_EQ(Score.rightmargin, 4.25f);
}

TEST_F(AssignTest, PageSizeGoesThroughThePanelConversion)
{
    MAINLL *panels_p = new_record(C_SCORE, 0);
    panels_p->u.ssv_p->panelsperpage = 2;
    panels_p->u.ssv_p->used[PANELSPERPAGE] = 1;
    asgnssv(panels_p->u.ssv_p);
    // With two panels the sheet is turned: a panel is half the sheet height wide, 11 / 2 = 5.5,
    // and as high as the sheet is wide, 8.5. What follows depends on this state, hence the ASSERT.
    ASSERT_FLOAT_EQ(Score.pagewidth, 5.5f);
    // A sheet height of 14 gives panels 7 wide.
    assign_float(PAGEHEIGHT, 14.0, score_p);
    EXPECT_FLOAT_EQ(Score.pagewidth, 7.0f);
    EXPECT_FLOAT_EQ(Score.pageheight, 8.5f);
    // The record keeps the sheet height as given; the panel sizes are found in Score.
    EXPECT_FLOAT_EQ(ssv()->pageheight, 14.0f);
}

TEST_F(AssignTest, PagesizeSetsWidthThenHeight)
{
    assign_pagesize(4, 1, score_p);
    EXPECT_FLOAT_EQ(ssv()->pagewidth, 11.69f);
    EXPECT_FLOAT_EQ(ssv()->pageheight, 8.26f);
    SetUp();
    assign_unit(1, score_p);
    assign_pagesize(4, 1, score_p);
    EXPECT_NEAR(ssv()->pagewidth, 11.69, 1e-4);
    // Width and height are already set in this record, so the absence of an override warning shows
    // that the size is turned down before either of them is assigned.
    EXPECT_EQ(capture([&] { assign_pagesize(7, 0, score_p); }), "unsupported pagesize\n");
}

TEST_F(AssignTest, FewerStaffsClearsTheStaffsDropped)
{
    MAINLL *three_p = new_record(C_SCORE, 0);
    three_p->u.ssv_p->staffs = 3;
    three_p->u.ssv_p->used[STAFFS] = 1;
    asgnssv(three_p->u.ssv_p);
    MAINLL *staff3_p = new_record(C_STAFF, 3);
    staff3_p->u.ssv_p->clef = 12;
    staff3_p->u.ssv_p->used[CLEF] = 1;
    asgnssv(staff3_p->u.ssv_p);
    // Staff 3 is at index 2. The clef has to be set here for the 0 expected below to prove that it
    // was cleared.
    ASSERT_EQ(Staff[2].used[CLEF], 1);

    assign_int(STAFFS, 2, score_p);
    EXPECT_EQ(Score.staffs, 2);
    EXPECT_EQ(Staff[2].used[CLEF], 0);
    // Applying the record when the context ends changes nothing more.
    asgnssv(ssv());
    EXPECT_EQ(Score.staffs, 2);
}

TEST_F(AssignTest, StaffsInsideAMeasureWaitsForTheRecord)
{
    MAINLL dummy{};
    // A non-null list means a measure has been started. The new count then goes into the record
    // alone, and Score keeps its initial 1.
    List_of_staffs_p = &dummy;
    assign_int(STAFFS, 4, score_p);
    EXPECT_EQ(ssv()->staffs, 4);
    EXPECT_EQ(Score.staffs, 1);
    List_of_staffs_p = nullptr;
}

TEST_F(AssignTest, TooLateAndContextErrors)
{
    Got_some_data = 1;
    EXPECT_EQ(capture([&] { assign_float(SCALE, 2.0, score_p); }),
              "Can't change scale after music or block data has been entered, or after "
              "saveparms\n");
    // Being too late is reported, yet the value is still recorded. The context errors below
    // differ: they leave used at 0.
    EXPECT_EQ(ssv()->used[SCALE], 1);
    Got_some_data = 0;

    MAINLL *voice_p = new_record(C_VOICE, 1, 1);
    Context = C_VOICE;
    EXPECT_EQ(capture([&] { assign_visible(2, voice_p); }),
              "visible=whereused not valid in voice context\n");
    EXPECT_EQ(voice_p->u.ssv_p->used[VISIBLE], 0);
    EXPECT_EQ(capture([&] { assign_int(MAXSCORES, 3, voice_p); }),
              "maxscores parameter not valid in voice context\n");
    Context = C_MUSIC;
    // Music context has no record to fill, so the context must be checked before the pointer is
    // used.
    EXPECT_EQ(capture([&] { assign_int(DEFOCT, 3, nullptr); }),
              "defoct parameter not valid in music context\n");
}

// 100 is divisible by 2 but not by 3, which earns only a warning, so it is stored. 2000 is out of
// range and not divisible by 3 either: the override warning, the range error and the divisibility
// warning come in that order, and the 100 stays.
TEST_F(AssignTest, DivisionWarnsWhateverTheRange)
{
    EXPECT_EQ(capture([&] { assign_int(DIVISION, 100, score_p); }),
              "\ndubious division value (usually it should be divisible by both 2 and 3)\n");
    EXPECT_EQ(ssv()->division, 100);
    EXPECT_EQ(capture([&] { assign_int(DIVISION, 2000, score_p); }),
              "\nsetting of 'division' parameter overrides previous setting\n"
              "division (2000) is out of range (must be between 1 and 1536)\n"
              "\ndubious division value (usually it should be divisible by both 2 and 3)\n");
    EXPECT_EQ(ssv()->division, 100);
}

TEST_F(AssignTest, ScoresepWithAndWithoutMaximum)
{
    assign_scoresep(MINSCSEP, 12.0, 0, 0.0, score_p);
    EXPECT_FLOAT_EQ(ssv()->minscsep, 12.0f);
    EXPECT_FLOAT_EQ(ssv()->maxscsep, 12.0f);
    // With the third argument 0 the maximum passed in is ignored. maxscsep reads the same as the
    // minimum, but does not count as set.
    EXPECT_EQ(ssv()->used[MAXSCSEP], 0);
    SetUp();
    EXPECT_EQ(capture([&] { assign_scoresep(MINSCSEP, 12.0, 1, 8.0, score_p); }),
              "scoresep maximum smaller than minimum\n");
    EXPECT_FLOAT_EQ(ssv()->maxscsep, 8.0f);
    EXPECT_EQ(capture([&] { assign_scoresep(MINSCPAD, 1.0, 0, 0.0, nullptr); }),
              "\nwrong context for setting scorepad; ignoring\n");
}

TEST_F(AssignTest, PairsAndStemshorten)
{
    assign_2floats(LEFTSPACE, 0.2, 10, score_p);
    EXPECT_EQ(capture([&] { assign_2floats(LEFTSPACE, 0.3, 20, score_p); }),
              "\nsetting of 'leftspace portion' parameter overrides previous setting\n");
    EXPECT_FLOAT_EQ(ssv()->leftmax, 20.0f);
    // A refused second value leaves the pair as it was.
    capture([&] { assign_2floats(LEFTSPACE, 0.4, 200, score_p); });
    EXPECT_FLOAT_EQ(ssv()->leftspace, 0.3f);
    EXPECT_EQ(ssv()->used[LEFTSPACE], 1);

    EXPECT_EQ(capture([&] { assign_stemshorten(4, 1, 2, 10, 5, score_p); }),
              "\ndistance to begin shortening protruding stems cannot be greater than ending "
              "distance; making them equal\n");
    // The begin distance of 10 lies beyond the end distance of 5, so the end is raised; the begin
    // is not lowered.
    EXPECT_EQ(ssv()->begprotrude, 10);
    EXPECT_EQ(ssv()->endprotrude, 10);

    assign_pad(-3.0, score_p);
    // The argument is in steps, 24 to the inch, and 1/72 inch is taken off: -0.125 - 0.0139 =
    // -0.1389.
    EXPECT_NEAR(ssv()->pad, -3.0 / 24 - 1.0 / 72, 1e-6);
}

TEST_F(AssignTest, MeasnumEvery)
{
    EXPECT_EQ(capture([&] { assign_measnum(20000, score_p); }),
              "for measnum=every N, N must be between 1 and 10000\n");
    // An N out of range turns into 0 and still counts as set, whereas the integer ranges above
    // leave used at 0.
    EXPECT_EQ(ssv()->measnum, 0);
    EXPECT_EQ(ssv()->used[MEASNUM], 1);
}

TEST_F(AssignTest, FontsInABlockChangeOnlyThePrintFont)
{
    Context = C_HEADER;
    // A header block has no record, so size and family go to the Curr_ variables. Starting from 0
    // shows that the 12 comes from set_font.
    Curr_family = 0;
    assign_int(SIZE, 20, nullptr);
    set_font(FONTFAMILY, 12, nullptr);
    EXPECT_EQ(Curr_family, 12);
    EXPECT_EQ(Curr_size, 20);
    EXPECT_EQ(Score.fontfamily, 0);
}

TEST_F(AssignTest, UnsetTableNamesEachParameter)
{
    struct Case {
        int token, value;
        std::vector<int> indexes;
    };
    // Often the value is itself the index. Order tokens map 0, 1 and 2 to above, below and
    // between, and the page size token names both dimensions whatever its value. The music token
    // yields an empty list.
    const Case cases[] = {
        {T_NUMVAR, STAFFS, {STAFFS}},
        {T_FNUMVAR, STAFFSCALE, {STAFFSCALE}},
        {T_YESNOVAR, ALIGNRESTS, {ALIGNRESTS}},
        {T_ORDER, 0, {ABOVEORDER}},
        {T_ORDER, 1, {BELOWORDER}},
        {T_ORDER, 2, {BETWEENORDER}},
        {T_PSVAR, 12345, {PAGEWIDTH, PAGEHEIGHT}},
        {T_SCORESEP, MINSCSEP, {MINSCSEP, MAXSCSEP}},
        {T_SCOREPAD, MINSCPAD, {MINSCPAD, MAXSCPAD}},
        {T_SHORTEN, BEAMSHORTEN, {BEAMSHORTEN, MAXPROTRUDE, BEGPROTRUDE, ENDPROTRUDE}},
        {T_CLEFVAR, CLEF, {CLEF}},
        {T_KEY, KEY, {KEY}},
        {T_REH_STYLE, REHSTYLE, {REHSTYLE}},
        {T_TRANSPOSE, ADDTRANSPOSE, {ADDTRANSPOSE}},
        {T_RATNUMLISTVAR, BEAMSTYLE, {BEAMSTYLE}},
        {T_STRVAR, NOTEHEADS, {NOTEHEADS}},
        {T_KEYMAPVAR, LYRICSKEYMAP, {LYRICSKEYMAP}},
        {T_TIMEUNIT, TIMEUNIT, {TIMEUNIT}},
        {T_VISVAR, VISIBLE, {VISIBLE}},
        {T_MUSIC, 0, {}},
    };
    for (const Case &c : cases) {
        // Four slots fit the longest result, that of T_SHORTEN. The return value tells how many
        // are filled, and just those are compared.
        int out[4] = {-1, -1, -1, -1};
        int n = unset_indexes(c.token, c.value, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.indexes) << "token " << c.token;
    }

    Context = C_STAFF;
    MAINLL *staff_p = new_record(C_STAFF, 1);
    staff_p->u.ssv_p->used[ABOVEORDER] = 1;
    EXPECT_EQ(capture([&] { assign_unset(T_ORDER, 0, staff_p); }),
              "\nunsetting parameter overrides previous setting\n");
    // used has three states: 0 for untouched, 1 for set and 2 for explicitly unset.
    EXPECT_EQ(staff_p->u.ssv_p->used[ABOVEORDER], 2);
    EXPECT_EQ(staff_p->u.ssv_p->used[SCALE], 0);
    Context = C_SCORE;
    EXPECT_EQ(capture([&] { assign_unset(T_CLEFVAR, CLEF, score_p); }),
              "unset not valid in score context\n");
}

}  // namespace
