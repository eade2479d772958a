// Exact fractions: reduction, the 32-bit and 64-bit paths, overflow and
// division by zero, powers, comparison, and reading and writing text.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "core/rational.h"

namespace {

// Checks fraction arithmetic by its result and by its two error channels, the code in raterrno and
// the function called through raterrfuncp. The fixture puts count_hook in place of the current
// function and restores it afterwards, so each test can tell how often an error was reported and
// with which code. Code 1 stands for overflow and 2 for division by zero, and both give 0/1. The
// last test does without the fixture because it needs no hook at all.
int Hook_calls = 0;
int Hook_code = 0;
// Returns to the caller, so the failed operation goes on to give its 0/1 result, which the tests
// then check.
void count_hook(int code)
{
    Hook_calls++;
    Hook_code = code;
}

class Rational : public ::testing::Test {
protected:
    // The old function must be saved before it is replaced. raterrno is not reset here, so a test
    // that expects 0 relies on the operation clearing it.
    void SetUp() override
    {
        saved_ = raterrfuncp;
        raterrfuncp = count_hook;
        Hook_calls = 0;
        Hook_code = 0;
    }
    void TearDown() override { raterrfuncp = saved_; }
    void (*saved_)(int) = nullptr;
};

// Stores the parts as given, without reducing them or moving the sign, so that unreduced and
// negative denominators reach the functions under test.
RATIONAL r(int32_t n, int32_t d) { return RATIONAL{n, d}; }

void expect_rat(RATIONAL got, int32_t n, int32_t d)
{
    EXPECT_EQ(got.n, n);
    EXPECT_EQ(got.d, d);
}

TEST_F(Rational, SumsDifferencesAndProducts)
{
    struct {
        char op;
        RATIONAL a, b;
        int32_t n, d;
    } cases[] = {
        {'+', r(1, 3), r(1, 6), 1, 2},
        {'-', r(3, 4), r(3, 4), 0, 1},
        {'+', r(1, 65536), r(1, 65536), 1, 32768},   // 64-bit path
        {'*', r(65535, 1), r(2, 1), 131070, 1},      // numerator above 32767
        {'*', r(2, 3), r(3, 2), 1, 1},
        {'-', r(1, 4), r(1, 2), -1, 4},
        {'/', r(3, 4), r(3, 8), 2, 1},
        {'/', r(1, 2), r(-1, 4), -2, 1},
        {'+', r(2147483646, 2147483647), r(1, 2147483647), 1, 1},
        {'*', r(-2147483647, 1), r(1, 2147483647), -1, 1},
    };
    // The expected parts are compared one by one, so an equal but unreduced fraction fails. For
    // 1/65536 + 1/65536 the product of the denominators is 2 to the 32nd, too large for 32 bits,
    // yet the reduced sum 1/32768 fits.
    for (const auto &c : cases) {
        RATIONAL got = c.op == '+' ? radd(c.a, c.b)
                     : c.op == '-' ? rsub(c.a, c.b)
                     : c.op == '*' ? rmul(c.a, c.b)
                                   : rdiv(c.a, c.b);
        SCOPED_TRACE(std::string(1, c.op));
        expect_rat(got, c.n, c.d);
        EXPECT_EQ(raterrno, 0);
    }
    EXPECT_EQ(Hook_calls, 0);
}

TEST_F(Rational, OverflowReportsAndGivesZero)
{
    expect_rat(radd(r(2147483647, 1), r(1, 1)), 0, 1);
    EXPECT_EQ(raterrno, 1);
    EXPECT_EQ(Hook_code, 1);
    expect_rat(rmul(r(65536, 1), r(65536, 1)), 0, 1);
    EXPECT_EQ(raterrno, 1);
    // A sum of two large products whose reduced parts do not fit.
    expect_rat(radd(r(-2147483647, 2147483646), r(-2147483647, 2147483645)), 0, 1);
    EXPECT_EQ(raterrno, 1);
    EXPECT_EQ(Hook_calls, 3);
}

// The checked forms give the same results as radd/rsub when the result
// fits, and refuse without calling the hook when it does not.
TEST_F(Rational, CheckedSumsRefuseQuietly)
{
    struct Case {
        RATIONAL a, b;
        bool sub, fits;
    };
    // Fitting is judged on the reduced result: 98493/131068 + 98487/131060 reduces to
    // 3227123337/2147221510, where the denominator fits but the numerator is above 2147483647.
    const Case cases[] = {
        {r(1, 4), r(1, 12), false, true},
        {r(3, 4), r(3, 4), true, true},
        {r(1, 4), r(3, 4), true, true},
        {r(98493, 131068), r(1, 4), false, true},
        {r(98493, 131068), r(98487, 131060), false, false},
        {r(1, 1), r(98487, 131060), true, true},
        {r(2147483647, 1), r(1, 1), false, false},
        {r(-2147483647, 1), r(1, 1), true, false},
        {r(1, 1), r(INT32_MIN, 1), true, false},
    };
    for (const Case &c : cases) {
        // The value 7/9 is a marker: a refused sum must leave the output as it was.
        RATIONAL got = r(7, 9);
        bool ok = c.sub ? rsub_fits(c.a, c.b, &got) : radd_fits(c.a, c.b, &got);
        EXPECT_EQ(ok, c.fits) << c.a.n << "/" << c.a.d << (c.sub ? " - " : " + ") << c.b.n
                              << "/" << c.b.d;
        if (c.fits) {
            // The plain forms run only for cases that fit, since an overflow in them would call
            // the hook and spoil the count below.
            RATIONAL want = c.sub ? rsub(c.a, c.b) : radd(c.a, c.b);
            expect_rat(got, want.n, want.d);
        } else {
            expect_rat(got, 7, 9);
        }
    }
    EXPECT_EQ(Hook_calls, 0);
}

TEST_F(Rational, DivisionByZero)
{
    // A zero divisor is recognised by its numerator, even when it is unreduced as in 0/5.
    expect_rat(rdiv(r(1, 2), r(0, 5)), 0, 1);
    EXPECT_EQ(raterrno, 2);
    EXPECT_EQ(Hook_code, 2);
    expect_rat(rinv(r(0, 1)), 0, 1);
    EXPECT_EQ(raterrno, 2);
}

TEST_F(Rational, Reduce)
{
    struct {
        RATIONAL in;
        int32_t n, d;
    } cases[] = {
        {r(2, 4), 1, 2},
        {r(-6, -4), 3, 2},
        {r(0, 7), 0, 1},
        {r(6, -4), -3, 2},
        {r(-5, -5), 1, 1},
        {r(2147483647, -2147483647), -1, 1},  // the product of the parts overflows
        {r(-2147483647, -1), 2147483647, 1},
    };
    for (const auto &c : cases) {
        RATIONAL a = c.in;
        // Reduces in place and leaves the denominator positive, so 6/-4 becomes -3/2.
        rred(&a);
        expect_rat(a, c.n, c.d);
        EXPECT_EQ(raterrno, 0);
    }
    RATIONAL z = r(3, 0);
    rred(&z);
    expect_rat(z, 0, 1);
    EXPECT_EQ(raterrno, 2);
    // -2147483648 has no positive counterpart: overflow, not a wrong sign.
    RATIONAL m = r(INT32_MIN, -1);
    rred(&m);
    expect_rat(m, 0, 1);
    EXPECT_EQ(raterrno, 1);
}

TEST_F(Rational, NegativeDenominatorsTakeTheSlowPath)
{
    // The result has a positive denominator whatever the signs of the operands.
    expect_rat(radd(r(1, -2), r(1, 2)), 0, 1);
    expect_rat(rmul(r(1, -2), r(1, 3)), -1, 6);
    expect_rat(radd(r(1, -3), r(1, 1)), 2, 3);
}

TEST_F(Rational, NegateAndInvert)
{
    expect_rat(rneg(r(2, 4)), -2, 4);  // no reduction
    EXPECT_EQ(raterrno, 0);
    // Inverting -3/4 must not leave the minus sign below the line, so it moves to the numerator.
    expect_rat(rinv(r(-3, 4)), -4, 3);
    expect_rat(rinv(r(3, 4)), 4, 3);
}

TEST_F(Rational, Powers)
{
    // A negative exponent inverts the base: 2/3 to the power -2 is 9/4.
    expect_rat(rrai(r(2, 3), -2), 9, 4);
    expect_rat(rrai(r(2, 3), 3), 8, 27);
    expect_rat(rrai(r(5, 7), 0), 1, 1);
    // Zero to the power 0 is reported as a division by zero, unlike 5/7 to the power 0, which is
    // 1.
    expect_rat(rrai(r(0, 1), 0), 0, 1);
    EXPECT_EQ(raterrno, 2);
    expect_rat(rrai(r(0, 1), 2), 0, 1);
    EXPECT_EQ(raterrno, 0);
    // The square, 2 to the 32nd, is already too large.
    expect_rat(rrai(r(65536, 1), 3), 0, 1);
    EXPECT_EQ(raterrno, 1);
}

TEST_F(Rational, Compare)
{
    // The cross products are 1000000 and 999999, so a comparison in low precision could miss the
    // difference.
    EXPECT_EQ(gtrat(r(1, 3), r(333333, 1000000)), 1);
    EXPECT_EQ(gtrat(r(333333, 1000000), r(1, 3)), 0);
    EXPECT_EQ(gtrat(r(3, 4), r(3, 4)), 0);
    EXPECT_EQ(gtrat(r(1, 2), r(1, 4)), 1);
    EXPECT_EQ(gtrat(r(-1, 2), r(1, 4)), 0);
    EXPECT_EQ(gtrat(r(2147483647, 2), r(2147483646, 2)), 1);
    EXPECT_TRUE(LT(One_fourth, One_third));
    EXPECT_TRUE(GT(Maxtime, Four));
}

TEST_F(Rational, ReadText)
{
    RATIONAL a;
    const char *text = " -3/8 ";
    const char *end = ator(&a, text);
    ASSERT_NE(end, nullptr);
    // The returned pointer is just past the number: the leading blank is skipped, the trailing one
    // is not.
    EXPECT_EQ(end, text + 5);
    expect_rat(a, -3, 8);

    text = "6/4x";
    end = ator(&a, text);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(*end, 'x');
    expect_rat(a, 3, 2);

    text = "7 ";
    end = ator(&a, text);
    EXPECT_EQ(end, text + 1);
    expect_rat(a, 7, 1);

    // Cleared by hand because bad text is reported by the null return alone; ator must leave
    // raterrno and the hook untouched.
    raterrno = 0;
    for (const char *bad : {"3/", "3/0", "2147483648", "1/2147483648", "x", "-", ""}) {
        SCOPED_TRACE(bad);
        // Preset to a nonzero value, so the 0/1 below shows that a failed read writes its result.
        a = r(5, 5);
        EXPECT_EQ(ator(&a, bad), nullptr);
        expect_rat(a, 0, 1);
    }
    EXPECT_EQ(raterrno, 0);
    EXPECT_EQ(Hook_calls, 0);
    EXPECT_NE(ator(&a, "2147483647"), nullptr);
    expect_rat(a, 2147483647, 1);
}

TEST_F(Rational, WriteText)
{
    char buf[40];
    struct {
        RATIONAL a;
        const char *text;
    } cases[] = {
        {r(-5, 1), "-5"},
        {r(0, 1), "0"},
        {r(3, 8), "3/8"},
        {r(-2147483647, 2147483646), "-2147483647/2147483646"},
    };
    for (const auto &c : cases) {
        // The filler shows whether anything is written past the text. The longest case takes 22 of
        // the 40 bytes.
        memset(buf, 'z', sizeof(buf));
        char *end = rtoa(buf, &c.a);
        EXPECT_EQ(std::string(buf, end), c.text);
        EXPECT_EQ(*end, 'z');  // no terminating NUL
    }
}

TEST(RationalPlain, NoHookPrintsPlainMessage)
{
    void (*saved)(int) = raterrfuncp;
    raterrfuncp = nullptr;
    testing::internal::CaptureStderr();
    // Without a hook the message goes to stderr and the call still returns 0/1, so both messages
    // are captured in order.
    RATIONAL x = rdiv(One, Zero);
    RATIONAL y = radd(RATIONAL{2147483647, 1}, One);
    std::string err = testing::internal::GetCapturedStderr();
    raterrfuncp = saved;
    EXPECT_EQ(x.n, 0);
    EXPECT_EQ(y.d, 1);
    EXPECT_EQ(err, "rational division by zero\nrational overflow\n");
}

}  // namespace
