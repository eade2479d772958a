// Time signatures: encoding, decoding, checks, alternation, timeunit.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/mainll.h"
#include "core/place.h"
#include "core/ssv.h"
#include "input/check.h"
#include "input/gram_state.h"
#include "input/lex.h"
#include "input/parstssv.h"
#include "input/timesig.h"

namespace {

// Feeds time signatures to the parser's functions piece by piece and checks the reduced measure
// length, the displayed fraction, the encoded string and the exact text on stderr. The fixture
// puts the shared globals into a known score context and makes a fresh record; time() sends the
// pieces and closes with end_tsig, which writes the result into a record. The alternation tests
// depend on that close having built the list, then step through it with new records standing for
// later bars.
std::string capture(const std::function<void()> &fn)
{
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// One fraction or keyword of a signature as the grammar hands it over.
struct Piece {
    int kind;   // 0 numerator term, 1 denominator, 2 raw byte
    // A plain number for kinds 0 and 1, a TSR_ code for kind 2.
    int value;
};

class TimesigTest : public testing::Test {
protected:
    // Also called by hand inside the table loops, so each row starts with a new record, an empty
    // alternation list and no pieces left from the row before.
    void SetUp() override
    {
        initstructs();
        yylineno = 0;
        Errorcount = 0;
        Context = C_SCORE;
        Tsig_offset = 0;
        Alt_timesig_list = nullptr;
        Next_alt_timesig = nullptr;
        rec_p = new_score();
    }
    void TearDown() override
    {
        Context = C_MUSIC;
        Alt_timesig_list = nullptr;
        Next_alt_timesig = nullptr;
        initstructs();
    }
    static MAINLL *new_score()
    {
        MAINLL *mll_p = newMAINLLstruct(S_SSV, 0);
        mll_p->u.ssv_p->context = C_SCORE;
        return mll_p;
    }
    // A null mll_p selects the fixture's record, so this helper cannot pass null on to end_tsig;
    // the test without a record calls the functions directly.
    void time(const std::vector<Piece> &pieces, int visibility = 1, MAINLL *mll_p = nullptr)
    {
        for (const Piece &p : pieces) {
            if (p.kind == 0) {
                tsig_numerator(p.value);
            } else if (p.kind == 1) {
                tsig_denominator(p.value);
            } else {
                tsig_item(p.value);
            }
        }
        end_tsig(visibility, mll_p != nullptr ? mll_p : rec_p);
    }
    MAINLL *rec_p = nullptr;
};

constexpr Piece N(int v) { return {0, v}; }
constexpr Piece D(int v) { return {1, v}; }
constexpr Piece B(int v) { return {2, v}; }

TEST_F(TimesigTest, MeasureLengthAndDisplayedFraction)
{
    struct Case {
        std::vector<Piece> pieces;
        // num/den is the measure length in lowest terms, while timenum/timeden keeps the fraction
        // as displayed: 6/8 gives 3/4 and 6/8.
        int num, den, timenum, timeden;
    };
    // Numerators before one denominator add up, so 3+2 over 8 is 5/8. Added fractions meet on a
    // common denominator: 2/4 + 3/8 = 4/8 + 3/8 = 7/8. An alternating list yields its first
    // signature, here 3/4.
    const Case cases[] = {
        {{N(4), D(4)}, 1, 1, 4, 4},
        {{N(6), D(8)}, 3, 4, 6, 8},
        {{N(2), D(2)}, 1, 1, 2, 2},
        {{B(TSR_CUT)}, 1, 1, 2, 2},
        {{B(TSR_COMMON)}, 1, 1, 4, 4},
        {{N(3), N(2), D(8)}, 5, 8, 5, 8},
        {{N(2), D(4), B(TSR_ADD), N(3), D(8)}, 7, 8, 7, 8},
        {{N(1), D(2)}, 1, 2, 1, 2},
        {{N(3), D(4), B(TSR_ALTERNATING), N(2), D(4)}, 3, 4, 3, 4},
    };
    for (const Case &c : cases) {
        SetUp();
        time(c.pieces);
        const SSV *ssv_p = rec_p->u.ssv_p;
        EXPECT_EQ(ssv_p->time.n, c.num);
        EXPECT_EQ(ssv_p->time.d, c.den);
        EXPECT_EQ(ssv_p->timenum, c.timenum);
        EXPECT_EQ(ssv_p->timeden, c.timeden);
        EXPECT_EQ(ssv_p->used[TIME], 1);
        EXPECT_EQ(Score.time.n, c.num);
        // The offset must return to zero, or the next signature would be appended to this one.
        EXPECT_EQ(Tsig_offset, 0);
    }
}

TEST_F(TimesigTest, NumeratorAndDenominatorChecks)
{
    struct Case {
        std::vector<Piece> pieces;
        const char *message;
        // A bad value is replaced after its message and the signature still takes effect. 4 over
        // 128 is held at 64, and 4/64 reduces to 1/16; 3 over 12 ends as 3/4.
        int num, den;
    };
    const Case cases[] = {
        {{N(100), D(4)}, "time signature numerator cannot be greater than 99\n", 99, 4},
        {{N(0), D(4)}, "time signature numerator cannot be less than 1\n", 1, 4},
        {{N(3), D(5)}, "time signature denominator (5) not a power of 2\n", 3, 1},
        {{N(3), D(12)}, "time signature denominator (12) not a power of 2\n", 3, 4},
        {{N(4), D(128)}, "time signature denominator cannot be greater than 64\n", 1, 16},
        {{N(4), D(0)}, "time signature denominator cannot be less than 1\n", 4, 1},
    };
    for (const Case &c : cases) {
        SetUp();
        // The whole of stderr is compared, so a second message would fail the case too.
        EXPECT_EQ(capture([&] { time(c.pieces); }), c.message);
        EXPECT_EQ(rec_p->u.ssv_p->time.n, c.num);
        EXPECT_EQ(rec_p->u.ssv_p->time.d, c.den);
    }
}

TEST_F(TimesigTest, TimeOutsideScoreKeepsTheRecord)
{
    MAINLL *staff_p = newMAINLLstruct(S_SSV, 0);
    staff_p->u.ssv_p->context = C_STAFF;
    staff_p->u.ssv_p->staffno = 1;
    Context = C_STAFF;
    EXPECT_EQ(capture([&] { time({N(3), D(4)}, 1, staff_p); }),
              "time parameter not valid in staff context\n");
    // Rejection leaves the record without a time, yet the collected pieces are still discarded.
    EXPECT_EQ(staff_p->u.ssv_p->used[TIME], 0);
    EXPECT_EQ(staff_p->u.ssv_p->timerep, nullptr);
    EXPECT_EQ(Tsig_offset, 0);
}

TEST_F(TimesigTest, TimeWithoutARecordIsReported)
{
    Context = C_MUSIC;
    EXPECT_EQ(capture([&] {
                  tsig_numerator(3);
                  tsig_denominator(4);
                  end_tsig(1, nullptr);
              }),
              "time parameter not valid in music context\n");
    EXPECT_EQ(Tsig_offset, 0);
    EXPECT_EQ(Alt_timesig_list, nullptr);
}

TEST_F(TimesigTest, AlternatingSignaturesCycle)
{
    time({N(3), D(4), B(TSR_ALTERNATING), N(2), D(4), B(TSR_ALTERNATING), N(5), D(8)});
    ASSERT_NE(Alt_timesig_list, nullptr);
    // The first signature is already in force, so stepping starts at the second: 2/4 (stored as
    // 1/2), 5/8, then round to 3/4 and 2/4 again.
    const int expect[][2] = {{1, 2}, {5, 8}, {3, 4}, {1, 2}};
    for (const auto &e : expect) {
        MAINLL *bar_rec_p = new_score();
        alt_timesig_step(bar_rec_p);
        EXPECT_EQ(bar_rec_p->u.ssv_p->time.n, e[0]);
        EXPECT_EQ(bar_rec_p->u.ssv_p->time.d, e[1]);
        // With visibility 1 only the written signature shows; the changes made by stepping stay
        // hidden.
        EXPECT_EQ(bar_rec_p->u.ssv_p->timevis, 0);
    }
    // A plain signature ends the cycle.
    time({N(4), D(4)}, 1, new_score());
    EXPECT_EQ(Alt_timesig_list, nullptr);
}

TEST_F(TimesigTest, VisibleAlternationShowsTheWholeListRotated)
{
    time({N(3), D(4), B(TSR_ALTERNATING), N(2), D(4), B(TSR_ALTERNATING), N(5), D(8)}, 2);
    MAINLL *bar_rec_p = new_score();
    alt_timesig_step(bar_rec_p);
    // Each number is one byte and a zero ends the string. The signature now in force comes first,
    // so 3/4, 2/4, 5/8 becomes 2/4, 5/8, 3/4.
    const char want[] = {2, (char)TSR_SLASH, 4, (char)TSR_ALTERNATING, 5, (char)TSR_SLASH, 8,
                         (char)TSR_ALTERNATING, 3, (char)TSR_SLASH, 4, 0};
    EXPECT_STREQ(bar_rec_p->u.ssv_p->timerep, want);
    EXPECT_EQ(bar_rec_p->u.ssv_p->timevis, 2);
    bar_rec_p = new_score();
    alt_timesig_step(bar_rec_p);
    EXPECT_EQ(bar_rec_p->u.ssv_p->time.n, 5);
}

TEST_F(TimesigTest, MultirestMovesTheCycleOn)
{
    time({N(3), D(4), B(TSR_ALTERNATING), N(2), D(4), B(TSR_ALTERNATING), N(5), D(8)});
    // The multirest's own first measure is the 3/4 in force; two more pass.
    alt_timesig_multirest(3);
    MAINLL *bar_rec_p = new_score();
    alt_timesig_step(bar_rec_p);
    // 2/4 and 5/8 went by inside the rest, so the next bar wraps round to 3/4.
    EXPECT_EQ(bar_rec_p->u.ssv_p->time.n, 3);
    EXPECT_EQ(bar_rec_p->u.ssv_p->time.d, 4);
    // Starting from 3/4, one more measure passes, the 2/4, which leaves 5/8 for the next bar.
    alt_timesig_multirest(2);
    bar_rec_p = new_score();
    alt_timesig_step(bar_rec_p);
    EXPECT_EQ(bar_rec_p->u.ssv_p->time.n, 5);
}

TEST_F(TimesigTest, TooComplicatedEndsTheRun)
{
    // The exit happens in a child process, so neither it nor the half-built signature reaches the
    // other tests. The limit may be hit anywhere within the 15 fractions.
    EXPECT_EXIT(
        {
            for (int i = 0; i < 15; i++) {
                if (i > 0) {
                    tsig_item(TSR_ADD);
                }
                tsig_numerator(1);
                tsig_denominator(4);
            }
        },
        testing::ExitedWithCode(1), "time signature is too complicated");
}

TEST_F(TimesigTest, TimeClearsAnEarlierBeamstyleOfTheRecord)
{
    new_beamlist();
    add_beamlist(RATIONAL{1, 2});
    // The two halves add up to a whole measure, which no longer matches once the time becomes 3/4.
    add_beamlist(RATIONAL{1, 2});
    set_beamlist(rec_p);
    ASSERT_EQ(rec_p->u.ssv_p->used[BEAMSTYLE], 1);
    EXPECT_EQ(capture([&] { time({N(3), D(4)}); }),
              "\nchanging time signature clears beamstyle\n");
    EXPECT_EQ(rec_p->u.ssv_p->used[BEAMSTYLE], 0);
    EXPECT_EQ(rec_p->u.ssv_p->nbeam, 0);
    // Written after the time, the beamstyle stays.
    new_beamlist();
    add_beamlist(RATIONAL{3, 4});
    set_beamlist(rec_p);
    EXPECT_EQ(rec_p->u.ssv_p->used[BEAMSTYLE], 1);
    EXPECT_EQ(rec_p->u.ssv_p->nbeam, 1);
}

TEST_F(TimesigTest, TimeunitAndSwingunit)
{
    // -1/4 cancels the 1/4 passed as the main value, giving a total of zero.
    TIMELIST *extra_p = new TIMELIST{RATIONAL{-1, 4}, nullptr};
    // The reader of the time value reports a list that adds up to nothing;
    // the assignment stores it without a second message.
    EXPECT_EQ(capture([&] { assign_timeunit(RATIONAL{1, 4}, extra_p, rec_p); }), "");
    EXPECT_EQ(rec_p->u.ssv_p->used[TIMEUNIT], 1);
    // The record keeps this very node, not a copy, so the node must outlive the record's use of
    // it.
    EXPECT_EQ(rec_p->u.ssv_p->extra_time_p, extra_p);
    assign_swingunit(RATIONAL{1, 8}, rec_p);
    EXPECT_EQ(rec_p->u.ssv_p->swingunit.d, 8);
    EXPECT_EQ(rec_p->u.ssv_p->used[SWINGUNIT], 1);
}

}  // namespace
