// The output writer: one gate (Printflag), one stream, one error state.
#include "postscript/psout.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/defines.h"

int Printflag = YES;

namespace {

std::string *Capture_p = nullptr;
bool Write_failed = false;
bool Bad_number_reported = false;

// Beyond this many points a real is out of any page and near the limits of
// the interpreter's single-precision reals.
constexpr double MAXPSNUM = 1.0e15;

} // namespace

void ps_write(const char *text, std::size_t len)
{
    if (Printflag != YES || len == 0) {
        return;
    }
    if (Capture_p != nullptr) {
        Capture_p->append(text, len);
        return;
    }
    if (fwrite_unlocked(text, 1, len, stdout) != len || std::ferror(stdout) != 0) {
        Write_failed = true;
    }
}

void ps_decimal(long n)
{
    char buf[24];
    char *end = buf + sizeof(buf);
    char *p = end;
    // Negated as unsigned so that the most negative value has its digits too.
    unsigned long mag = n < 0 ? 0UL - static_cast<unsigned long>(n) : static_cast<unsigned long>(n);
    do {
        *--p = static_cast<char>('0' + static_cast<int>(mag % 10));
        mag /= 10;
    } while (mag != 0);
    if (n < 0) {
        *--p = '-';
    }
    ps_write(p, static_cast<std::size_t>(end - p));
}

void ps_puts(const char *text)
{
    ps_write(text, std::char_traits<char>::length(text));
}

void ps_printf(const char *fmt, ...)
{
    if (Printflag != YES) {
        return;
    }
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    char small[256];
    int n = std::vsnprintf(small, sizeof(small), fmt, ap);
    va_end(ap);
    if (n < 0) {
        va_end(ap2);
        Write_failed = true;
        return;
    }
    if (static_cast<std::size_t>(n) < sizeof(small)) {
        va_end(ap2);
        ps_write(small, static_cast<std::size_t>(n));
        return;
    }
    std::vector<char> big(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(big.data(), big.size(), fmt, ap2);
    va_end(ap2);
    ps_write(big.data(), static_cast<std::size_t>(n));
}

double ps_finite(double value)
{
    if (std::isfinite(value) && std::fabs(value) <= MAXPSNUM) {
        return value;
    }
    if (!Bad_number_reported) {
        Bad_number_reported = true;
        l_yyerror(nullptr, -1,
                  "a position or size in the output is out of range; 0 is printed instead");
    }
    return 0.0;
}

namespace {

// The fixed-point formats the writers use: "%[W][.P]f", with no flags but a
// leading 0 with no width.  Anything else goes to snprintf.
bool fixed_format(const char *fmt, int *width_p, int *prec_p)
{
    const char *p = fmt;
    if (*p++ != '%') {
        return false;
    }
    if (*p == '0') {
        if (p[1] != '.') {
            return false;  // zero padding
        }
        p++;
    }
    int width = 0;
    while (*p >= '0' && *p <= '9' && width < 100) {
        width = width * 10 + (*p++ - '0');
    }
    int prec = 6;
    if (*p == '.') {
        p++;
        prec = 0;
        while (*p >= '0' && *p <= '9' && prec < 100) {
            prec = prec * 10 + (*p++ - '0');
        }
    }
    if (*p++ != 'f' || *p != '\0' || prec > 9 || width > 32) {
        return false;
    }
    *width_p = width;
    *prec_p = prec;
    return true;
}

// The text printf gives a finite value under "%W.Pf" (P at most 9): the exact
// binary value scaled by 10^P and rounded to the nearest integer, ties to
// even, as the C library does in the default rounding mode.  Returns the
// length, or 0 when the value is too large for the exact integer arithmetic
// (the caller then uses snprintf).
std::size_t format_fixed(char *buf, double value, int width, int prec)
{
    auto bits = std::bit_cast<std::uint64_t>(value);
    bool negative = (bits >> 63) != 0;
    int field = static_cast<int>((bits >> 52) & 0x7FF);
    std::uint64_t mant = bits & ((std::uint64_t{1} << 52) - 1);
    int shift = 1074;  // value = mant / 2^shift
    if (field != 0) {
        mant |= std::uint64_t{1} << 52;
        shift = 1075 - field;
    }
    if (shift < 0) {  // 2^53 or more
        return 0;
    }
    std::uint64_t pow10 = 1;
    for (int i = 0; i < prec; i++) {
        pow10 *= 10;
    }
    using u128 = unsigned __int128;
    u128 scaled = static_cast<u128>(mant) * pow10;  // below 2^83
    u128 q = 0;
    if (shift == 0) {
        q = scaled;
    } else if (mant != 0 && shift < 128) {
        q = scaled >> shift;
        u128 rem = scaled - (q << shift);
        u128 half = static_cast<u128>(1) << (shift - 1);
        if (rem > half || (rem == half && (q & 1) != 0)) {
            q++;
        }
    }
    // The digits, last first; q is below 2^53 * 10^9 < 10^25, and nearly
    // always fits 64 bits, where division is cheap.
    char digits[48];
    int n = 0;
    while (q > UINT64_MAX) {
        digits[n++] = static_cast<char>('0' + static_cast<int>(q % 10));
        q /= 10;
    }
    auto q64 = static_cast<std::uint64_t>(q);
    do {
        digits[n++] = static_cast<char>('0' + static_cast<int>(q64 % 10));
        q64 /= 10;
    } while (q64 != 0);
    while (n < prec + 1) {
        digits[n++] = '0';
    }
    int len = n + (negative ? 1 : 0) + (prec > 0 ? 1 : 0);
    std::size_t at = 0;
    for (int pad = len; pad < width; pad++) {
        buf[at++] = ' ';
    }
    if (negative) {
        buf[at++] = '-';
    }
    for (int i = n - 1; i >= 0; i--) {
        buf[at++] = digits[i];
        if (i == prec && prec > 0) {
            buf[at++] = '.';
        }
    }
    return at;
}

}  // namespace

std::size_t ps_format_number(char *buf, std::size_t size, const char *fmt, double value)
{
    int width = 0;
    int prec = 0;
    // The fast path writes at most 32 characters (the width, or a sign,
    // 25 digits and the point).
    if (size > 32 && std::isfinite(value) && fixed_format(fmt, &width, &prec)) {
        std::size_t n = format_fixed(buf, value, width, prec);
        if (n != 0) {
            buf[n] = '\0';
            return n;
        }
    }
    int n = std::snprintf(buf, size, fmt, value);
    if (n < 0 || static_cast<std::size_t>(n) >= size) {
        return size;
    }
    return static_cast<std::size_t>(n);
}

void ps_number(const char *fmt, double value)
{
    if (Printflag != YES) {
        return;
    }
    value = ps_finite(value);
    char buf[64];
    std::size_t n = ps_format_number(buf, sizeof(buf) - 1, fmt, value);
    if (n >= sizeof(buf) - 1) {
        pfatal("bad number format for the output");
    }
    buf[n++] = ' ';
    ps_write(buf, n);
}

int ps_write_failed()
{
    if (Capture_p == nullptr && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) {
        Write_failed = true;
    }
    return Write_failed ? YES : NO;
}

void ps_capture(std::string *buf)
{
    Capture_p = buf;
}

std::string dsc_text(const char *name)
{
    std::string out;
    if (name == nullptr) {
        return out;
    }
    for (const char *p = name; *p != '\0'; p++) {
        unsigned char c = static_cast<unsigned char>(*p);
        out += (c < 0x20 || c == 0x7F) ? '?' : static_cast<char>(c);
    }
    return out;
}
