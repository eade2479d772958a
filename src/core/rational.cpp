// Exact fractions for musical time.  Every result is reduced, has a
// positive denominator, and keeps both parts within -2147483647..2147483647;
// a failed operation reports through the error hook and gives 0/1.
#include "core/rational.h"

#include <cctype>
#include <cstdio>

// Does fraction arithmetic in widening steps: operands with parts up to 32767 are worked in 32
// bits, larger products in 64 and larger sums in 128. The arithmetic operations either clear
// raterrno or end in raterr, so a caller learns of a failure by reading raterrno right after the
// call, as rdiv and rrai do here. radd_fits and rsub_fits share add_code with radd but answer with
// a bool and stay silent. ator and rtoa convert from and to text.
const RATIONAL Zero = {0, 1};
const RATIONAL One_fourth = {1, 4};
const RATIONAL One_third = {1, 3};
const RATIONAL One_half = {1, 2};
const RATIONAL Two_thirds = {2, 3};
const RATIONAL Three_fourths = {3, 4};
const RATIONAL One = {1, 1};
const RATIONAL Two = {2, 1};
const RATIONAL Three = {3, 1};
const RATIONAL Four = {4, 1};
const RATIONAL Maxtime = {3664, 1};

// Holds the outcome of the latest arithmetic call only, since a success sets it back to 0. gtrat,
// radd_fits, rsub_fits and ator leave it as it was.
int raterrno = 0;
void (*raterrfuncp)(int) = nullptr;

namespace {

constexpr RATIONAL Rzero = {0, 1};
constexpr RATIONAL Rone = {1, 1};

constexpr int32_t MAXPART = 2147483647;
// Two products of such parts add up to at most 2 * 32767 * 32767 = 2147352578, which still fits in
// an int32_t.
constexpr int32_t SMALL = 32767;  // bound of the 32-bit fast path

constexpr int RATOVER = 1;
constexpr int RATDIV0 = 2;
constexpr int RATPARM = 3;

// Records the code before calling the hook, so the hook can read raterrno. If the hook returns,
// the failed operation still yields 0/1.
RATIONAL raterr(int code)
{
    raterrno = code;
    if (raterrfuncp != nullptr) {
        (*raterrfuncp)(code);
    } else {
        switch (code) {
        case RATOVER:
            fputs("rational overflow\n", stderr);
            break;
        case RATDIV0:
            fputs("rational division by zero\n", stderr);
            break;
        case RATPARM:
            fputs("invalid number passed to rational number routine\n", stderr);
            break;
        default:
            fputs("error in rational routines\n", stderr);
            break;
        }
    }
    return Rzero;
}

bool small_enough(RATIONAL a, RATIONAL b)
{
    // Positive denominators are required too, so the fast paths need no sign handling for them.
    return a.n >= -SMALL && a.n <= SMALL && b.n >= -SMALL && b.n <= SMALL &&
           a.d > 0 && a.d <= SMALL && b.d > 0 && b.d <= SMALL;
}

uint64_t gcd64(uint64_t a, uint64_t b)
{
    // Euclid's method: 12 and 18 become 18 and 12, then 12 and 6, then 6 and 0, giving 6. It is 0
    // only when both arguments are 0.
    while (b != 0) {
        uint64_t r = a % b;
        a = b;
        b = r;
    }
    return a;
}

// Reduces a fraction given as sign and magnitudes; overflow when a reduced
// part does not fit.
RATIONAL reduce_mag(bool negative, uint64_t num, uint64_t den)
{
    if (den == 0) {
        return raterr(RATPARM);
    }
    raterrno = 0;
    // Zero has the single form 0/1, because EQ compares the parts and not the values.
    if (num == 0) {
        return Rzero;
    }
    uint64_t g = gcd64(num, den);
    num /= g;
    den /= g;
    // The limit is checked after reducing, so 4294967294/2 passes as 2147483647/1.
    if (num > static_cast<uint64_t>(MAXPART) || den > static_cast<uint64_t>(MAXPART)) {
        return raterr(RATOVER);
    }
    RATIONAL r;
    r.n = negative ? -static_cast<int32_t>(num) : static_cast<int32_t>(num);
    r.d = static_cast<int32_t>(den);
    return r;
}

uint64_t mag(int64_t v)
{
    // Subtracting in unsigned arithmetic also handles the lowest int64_t, whose negation would
    // overflow as a signed value.
    return v < 0 ? static_cast<uint64_t>(0) - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
}

// Reads decimal digits into *val_p, failing past 2147483647.
const char *read_part(const char *s, int32_t *val_p)
{
    if (!isdigit(static_cast<unsigned char>(*s))) {
        return nullptr;
    }
    int32_t v = 0;
    for (; isdigit(static_cast<unsigned char>(*s)); s++) {
        int digit = *s - '0';
        // Tested before multiplying, so v never overflows: at 214748364 a further 7 is accepted
        // and an 8 is refused.
        if (v > MAXPART / 10 || (v == MAXPART / 10 && digit > MAXPART % 10)) {
            return nullptr;
        }
        v = v * 10 + digit;
    }
    *val_p = v;
    return s;
}

char *write_digits(char *buf, uint64_t v)
{
    char tmp[24];
    int len = 0;
    // Digits come out lowest first and are copied back in reverse. The loop runs at least once so
    // that 0 is written as one digit; a uint64_t needs at most 20 places.
    do {
        tmp[len++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    while (len > 0) {
        *buf++ = tmp[--len];
    }
    return buf;
}

// The sum a + b into *r_p without reporting or touching raterrno: 0, or
// the error code.  A negative denominator is taken by its sign.
int add_code(RATIONAL a, RATIONAL b, RATIONAL *r_p)
{
    *r_p = Rzero;
    if (small_enough(a, b)) {
        int32_t n = a.n * b.d + a.d * b.n;
        int32_t d = a.d * b.d;
        if (n == 0) {
            return 0;
        }
        // n is not 0 here and d is positive, so the divisor is at least 1. For 1/4 + 1/4, 8/16 is
        // divided by 8 to give 1/2.
        int32_t g = static_cast<int32_t>(gcd64(mag(n), static_cast<uint64_t>(d)));
        r_p->n = n / g;
        r_p->d = d / g;
        return 0;
    }
    // Each product fits in 64 bits; their sum may need one more bit.
    __int128 num = static_cast<__int128>(static_cast<int64_t>(a.n) * b.d) +
                   static_cast<int64_t>(a.d) * b.n;
    int64_t den = static_cast<int64_t>(a.d) * b.d;
    if (den == 0) {
        return RATPARM;
    }
    if (num == 0) {
        return 0;
    }
    bool negative = (num < 0) != (den < 0);
    unsigned __int128 unum = num < 0 ? -static_cast<unsigned __int128>(num)
                                     : static_cast<unsigned __int128>(num);
    uint64_t uden = mag(den);
    // Reduce in 128 bits: the sum may not fit 64.
    unsigned __int128 x = unum, y = uden;
    while (y != 0) {
        unsigned __int128 r = x % y;
        x = y;
        y = r;
    }
    unum /= x;
    uden /= static_cast<uint64_t>(x);
    if (unum > static_cast<unsigned __int128>(MAXPART) || uden > static_cast<uint64_t>(MAXPART)) {
        return RATOVER;
    }
    r_p->n = negative ? -static_cast<int32_t>(unum) : static_cast<int32_t>(unum);
    r_p->d = static_cast<int32_t>(uden);
    return 0;
}

// As add_code, but only for well-formed operands (user-given times).
int add_quiet(RATIONAL a, RATIONAL b, RATIONAL *r_p)
{
    // Stricter than radd, which takes a negative denominator by its sign; here it makes the sum
    // fail.
    if (a.d <= 0 || b.d <= 0) {
        *r_p = Rzero;
        return RATPARM;
    }
    return add_code(a, b, r_p);
}

}  // namespace

bool radd_fits(RATIONAL a, RATIONAL b, RATIONAL *sum_p)
{
    RATIONAL r;
    if (add_quiet(a, b, &r) != 0) {
        return false;
    }
    *sum_p = r;
    return true;
}

bool rsub_fits(RATIONAL a, RATIONAL b, RATIONAL *diff_p)
{
    // The lowest int32_t has no positive counterpart, so it is refused before the negation below.
    if (b.n == INT32_MIN) {
        return false;
    }
    b.n = -b.n;
    return radd_fits(a, b, diff_p);
}

void rred(RATIONAL *a_p)
{
    if (a_p->d == 0) {
        *a_p = raterr(RATDIV0);
        return;
    }
    raterrno = 0;
    if (a_p->n == 0) {
        a_p->d = 1;
        return;
    }
    // The sign comes from the signs of the parts; their product could overflow.
    bool negative = (a_p->n < 0) != (a_p->d < 0);
    *a_p = reduce_mag(negative, mag(a_p->n), mag(a_p->d));
}

RATIONAL radd(RATIONAL a, RATIONAL b)
{
    RATIONAL r;
    // The code is reported here and not in add_code, which lets radd_fits use the same sum without
    // a message.
    int code = add_code(a, b, &r);
    if (code != 0) {
        return raterr(code);
    }
    raterrno = 0;
    return r;
}

RATIONAL rsub(RATIONAL a, RATIONAL b)
{
    if (b.n == INT32_MIN) {
        return raterr(RATOVER);
    }
    b.n = -b.n;
    return radd(a, b);
}

RATIONAL rmul(RATIONAL a, RATIONAL b)
{
    raterrno = 0;
    if (small_enough(a, b)) {
        RATIONAL r = {a.n * b.n, a.d * b.d};
        rred(&r);
        return r;
    }
    int64_t num = static_cast<int64_t>(a.n) * b.n;
    int64_t den = static_cast<int64_t>(a.d) * b.d;
    if (den == 0) {
        return raterr(RATPARM);
    }
    // Each product is at most 2^62 in size, so 64 bits hold it even when both factors are the
    // lowest int32_t.
    return reduce_mag((num < 0) != (den < 0), mag(num), mag(den));
}

RATIONAL rinv(RATIONAL a)
{
    if (a.n == 0) {
        return raterr(RATDIV0);
    }
    if (a.n == INT32_MIN || a.d == INT32_MIN) {
        return raterr(RATOVER);
    }
    raterrno = 0;
    RATIONAL r;
    // The sign moves to the new numerator to keep the denominator positive: -2/3 becomes -3/2.
    if (a.n < 0) {
        r.n = -a.d;
        r.d = -a.n;
    } else {
        r.n = a.d;
        r.d = a.n;
    }
    return r;
}

RATIONAL rdiv(RATIONAL a, RATIONAL b)
{
    // rinv sets raterrno on every path, so the test sees this call's outcome. Its error has
    // already been reported.
    RATIONAL inv = rinv(b);
    if (raterrno != 0) {
        return Rzero;
    }
    return rmul(a, inv);
}

RATIONAL rneg(RATIONAL a)
{
    if (a.n == INT32_MIN) {
        return raterr(RATOVER);
    }
    raterrno = 0;
    a.n = -a.n;
    return a;
}

RATIONAL rrai(RATIONAL a, int k)
{
    // Zero to the power 0 is refused along with the negative powers.
    if (a.n == 0 && k <= 0) {
        return raterr(RATDIV0);
    }
    raterrno = 0;
    RATIONAL r = Rone;
    if (k >= 0) {
        for (int i = 0; i < k; i++) {
            // Checked at each step because the next rmul would clear raterrno and hide an earlier
            // overflow.
            r = rmul(r, a);
            if (raterrno != 0) {
                return Rzero;
            }
        }
    } else {
        // A negative power divides repeatedly: 2/3 to the power -2 goes from 1 to 3/2 to 9/4.
        for (int i = 0; i > k; i--) {
            r = rdiv(r, a);
            if (raterrno != 0) {
                return Rzero;
            }
        }
    }
    return r;
}

int gtrat(RATIONAL a, RATIONAL b)
{
    if (small_enough(a, b)) {
        return a.n * b.d > a.d * b.n ? 1 : 0;
    }
    // a/b > c/d  <=>  a*d > c*b when b*d > 0; the other way round otherwise.
    int64_t left = static_cast<int64_t>(a.n) * b.d;
    int64_t right = static_cast<int64_t>(a.d) * b.n;
    if ((a.d < 0) != (b.d < 0)) {
        return left < right ? 1 : 0;
    }
    return left > right ? 1 : 0;
}

// Accepts optional white space, a minus sign, digits and an optional slash with more digits, and
// returns the first unread character. "-3/6 x" gives -1/2 and stops at the space; "5/" and "1/0"
// give 0/1 and a null return.
const char *ator(RATIONAL *a_p, const char *text)
{
    const char *s = text;
    while (isspace(static_cast<unsigned char>(*s))) {
        s++;
    }
    bool negative = false;
    if (*s == '-') {
        negative = true;
        s++;
    }
    RATIONAL r = {0, 1};
    s = read_part(s, &r.n);
    if (s == nullptr) {
        *a_p = Rzero;
        return nullptr;
    }
    if (negative) {
        r.n = -r.n;
    }
    if (*s == '/') {
        s = read_part(s + 1, &r.d);
        if (s == nullptr || r.d == 0) {
            *a_p = Rzero;
            return nullptr;
        }
    }
    // Reducing a valid fraction cannot fail; keep raterrno as it was.
    int saved = raterrno;
    rred(&r);
    raterrno = saved;
    *a_p = r;
    return s;
}

// Returns the position after the last character and writes no terminating null. A whole number
// gets no slash. The buffer needs room for up to 22 characters: a sign, ten digits, a slash and
// ten digits.
char *rtoa(char *buffer, const RATIONAL *a_p)
{
    char *p = buffer;
    if (a_p->n < 0) {
        *p++ = '-';
    }
    p = write_digits(p, mag(a_p->n));
    if (a_p->d != 1) {
        *p++ = '/';
        p = write_digits(p, mag(a_p->d));
    }
    return p;
}
