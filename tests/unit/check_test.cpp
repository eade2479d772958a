// Value and context checks: bounds, powers of two, the context check with
// its switch to music context, intervals, mark orders and margins.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/defines.h"
#include "core/errors.h"
#include "core/place.h"
#include "core/rangecheck.h"
#include "core/ssv.h"
#include "input/check.h"
#include "input/lex.h"

namespace {

// Runs fn with stderr redirected and hands back all it wrote, so a test can compare messages to
// the last character. Google Test allows one stderr capture at a time, so fn must not call capture
// itself.
std::string capture(const std::function<void()> &fn)
{
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// Each test starts from a fresh store, an error count of zero and music context; a test that needs
// another context sets it first.
class CheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        initstructs();
        yylineno = 0;   // messages without a header: exact texts
        // Any check that is not for music alone resets the count of
        // refused music statements.
        Context = C_SCORE;
        // Context already matches here, so the check passes without a message. The count it clears
        // outlives a test, and refusals left from an earlier one would make the switch to music
        // come too soon.
        contextcheck(C_SCORE, "reset");
        Errorcount = 0;
        Context = C_MUSIC;
    }
};

TEST_F(CheckTest, RangeChecksAcceptBoundsAndReportBeyond)
{
    struct {
        int value, min, max, ok;
    } cases[] = {{1, 1, 3, 1}, {3, 1, 3, 1}, {0, 1, 3, 0}, {4, 1, 3, 0}};
    for (const auto &c : cases) {
        // Neither result of the check is -1, so a stale value cannot pass for an answer.
        int got = -1;
        std::string err = capture([&] { got = rangecheck(c.value, c.min, c.max, "voice"); });
        EXPECT_EQ(got, c.ok) << c.value;
        if (!c.ok) {
            EXPECT_EQ(err, "voice (" + std::to_string(c.value) +
                               ") is out of range (must be between 1 and 3)\n");
        } else {
            EXPECT_EQ(err, "");
        }
    }
}

TEST_F(CheckTest, EmptyValuePassesErangecheck)
{
    // The fourth argument is the value that means nothing was given: -1 passes although it lies
    // below the minimum of 2, while 1 is refused.
    EXPECT_EQ(erangecheck(-1, 2, 1000, -1, "restcombine"), 1);
    std::string err = capture([] { EXPECT_EQ(erangecheck(1, 2, 1000, -1, "restcombine"), 0); });
    EXPECT_EQ(err, "restcombine (1) out of range (must be between 2 to 1000 or set to nothing at all)\n");
}

TEST_F(CheckTest, FloatRangeComparesInSinglePrecision)
{
    // A value equal to the minimum must pass. If the minimum alone were rounded to float it would
    // be about 0.1000000015, and 0.1 would fall below it.
    EXPECT_EQ(frangecheck(0.1, 0.1, 5.0, "scale"), 1);
    std::string err = capture([] { EXPECT_EQ(frangecheck(60.0, -50.0, 50.0, "dist"), 0); });
    EXPECT_EQ(err, "dist (60.000) is out of range (must be between -50.000 and 50.000)\n");
}

TEST_F(CheckTest, PowersOfTwo)
{
    for (int v : {1, 64}) {
        EXPECT_EQ(power_of2check(v, "n"), 1) << v;
    }
    // Zero needs its own refusal, as v & (v - 1) is 0 for it just as for a true power of two.
    for (int v : {0, 6, -4}) {
        std::string err = capture([&] { EXPECT_EQ(power_of2check(v, "n"), 0) << v; });
        EXPECT_EQ(err, "n (" + std::to_string(v) + ") not a power of 2\n");
    }
}

TEST_F(CheckTest, ContextNames)
{
    EXPECT_STREQ(contextname(C_SCORE), "score");
    EXPECT_STREQ(contextname(C_CONTROL), "control");
    // 0x600 has two bits set and 0 has none, so neither gets the name of a single context.
    EXPECT_STREQ(contextname(0x600), "unknown");
    EXPECT_STREQ(contextname(0), "unknown");
}

TEST_F(CheckTest, SixthMusicStatementOutsideMusicSwitchesContext)
{
    Context = C_SCORE;
    std::string err = capture([] {
        for (int i = 0; i < 5; i++) {
            EXPECT_EQ(contextcheck(C_MUSIC, "bar"), 0);
        }
        // The sixth call prints the guess in place of a refusal and succeeds. The seventh finds
        // music context and is silent, so the error count is 5 + 1 = 6.
        EXPECT_EQ(contextcheck(C_MUSIC, "bar"), 1);
        EXPECT_EQ(contextcheck(C_MUSIC, "bar"), 1);
    });
    std::string one = "bar not valid in score context\n";
    EXPECT_EQ(err, one + one + one + one + one +
                       "guessing you forgot to specify 'music'; changing to music context to try to recover\n");
    EXPECT_EQ(Context, C_MUSIC);
    EXPECT_EQ(Errorcount, 6);
}

TEST_F(CheckTest, OtherCheckBetweenResetsTheCount)
{
    Context = C_SCORE;
    capture([] {
        for (int i = 0; i < 5; i++) {
            contextcheck(C_MUSIC, "bar");
        }
        // The mask passes because one of its bits is the current context. Without the reset the
        // next bar would be the sixth and would return 1.
        EXPECT_EQ(contextcheck(C_SCORE | C_STAFF, "clef parameter"), 1);
        EXPECT_EQ(contextcheck(C_MUSIC, "bar"), 0);
    });
    EXPECT_EQ(Context, C_SCORE);
}

TEST_F(CheckTest, TranspositionIntervals)
{
    // Intervals repeat at the octave: 8 counts as 1 and may be perfect, 11 counts as 4 and may not
    // be major or minor.
    struct {
        int type, number;
        const char *message;
    } cases[] = {
        {2, 8, ""},
        {2, 1, ""},
        {2, 7, "specified interval cannot be perfect\n"},
        {3, 4, "specified interval cannot be major or minor\n"},
        {1, 1, "specified interval cannot be major or minor\n"},
        {3, 11, "specified interval cannot be major or minor\n"},
        {0, 4, ""},
        {4, 0, "transposition interval must be > 0\n"},
    };
    for (const auto &c : cases) {
        std::string err = capture([&] { chk_interval(c.type, c.number); });
        EXPECT_EQ(err, c.message) << c.type << " " << c.number;
    }
}

TEST_F(CheckTest, MarkOrderLevels)
{
    SSV ssv{};
    ssv.markorder[PL_ABOVE][MK_LYRICS] = 1;
    ssv.markorder[PL_ABOVE][MK_MUSSYM] = 1;
    std::string err = capture([&] { chk_order(&ssv, PL_ABOVE); });
    EXPECT_EQ(err, "lyrics cannot be at same level as mussym\n");

    SSV both{};
    both.markorder[PL_ABOVE][MK_LYRICS] = 2;
    both.markorder[PL_ABOVE][MK_ENDING] = 2;
    err = capture([&] { chk_order(&both, PL_ABOVE); });
    // This pair is reported from both sides, whereas lyrics with mussym above gives one message,
    // from the side of lyrics alone.
    EXPECT_EQ(err, "lyrics cannot be at same level as ending\n"
                   "ending cannot be at same level as lyrics\n");
    // The mark comes first here and the place second, the reverse of the markorder indexes.
    EXPECT_EQ(valid_mark_item(MK_OCTAVE, PL_BETWEEN), 0);
    EXPECT_EQ(valid_mark_item(MK_PEDAL, PL_BELOW), 1);
    EXPECT_EQ(valid_mark_item(MK_REHEARSAL, PL_BELOW), 0);
}

TEST_F(CheckTest, MarginsAgainstPageSize)
{
    Score.pageheight = 11.0f;
    Score.pagewidth = 8.5f;
    Score.topmargin = 0.5f;
    Score.botmargin = 0.5f;
    Score.leftmargin = 0.5f;
    Score.rightmargin = 0.5f;
    // The last two arguments go against the page width: 8.5 - 4 - 4 leaves 0.5, which is just
    // enough, and 4.01 leaves 0.49, which is not.
    EXPECT_EQ(capture([] { chkmargin(-1.0, -1.0, 4.0, 4.0); }), "");
    EXPECT_EQ(capture([] { chkmargin(-1.0, -1.0, 4.0, 4.01); }),
              "page size minus margins is too small\n");
    // The first two go against the height: 11 - 0 - 10.6 leaves 0.4, again too little.
    EXPECT_EQ(capture([] { chkmargin(0.0, 10.6, -1.0, -1.0); }),
              "page size minus margins is too small\n");
}

}  // namespace
