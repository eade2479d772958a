// The output writer: one gate (Printflag), one stream, one error state.
#include "postscript/psout.h"

#include <cmath>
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
    if (std::fwrite(text, 1, len, stdout) != len || std::ferror(stdout) != 0) {
        Write_failed = true;
    }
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

void ps_number(const char *fmt, double value)
{
    if (Printflag != YES) {
        return;
    }
    value = ps_finite(value);
    char buf[64];
    int n = std::snprintf(buf, sizeof(buf) - 1, fmt, value);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof(buf) - 1) {
        pfatal("bad number format for the output");
    }
    buf[n++] = ' ';
    ps_write(buf, static_cast<std::size_t>(n));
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
