// Small numeric services and measure-number strings.
#include "core/numutil.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/defines.h"
#include "core/errors.h"
#include "core/ssv.h"
#include "text/istring.h"

namespace {
std::vector<short> Primes;    // the sieve of the largest n asked so far
std::vector<short> Factors;   // exponents of the last n factored
int Factored = -1;
}

const int Letshift[7] = {5, 6, 0, 1, 2, 3, 4};

int drmo(int n)
{
    if (n == 0) {
        pfatal("0 was passed to drmo");
    }
    unsigned u = (unsigned)n;
    int i = 0;
    // Shifting until the low bit is 1 would never end for 0, which is why 0 is fatal above. For 12
    // (binary 1100) two shifts are made and the result is 2.
    while ((u & 1u) == 0) {
        u >>= 1;
        i++;
    }
    return i;
}

short *findprimes(int n)
{
    if (n < 1) {
        n = 1;
    }
    // A table built for a larger n is reused, so it can hold more than n + 1 entries. Rebuilding
    // below may move it, which makes pointers from earlier calls stale.
    if ((int)Primes.size() >= n + 1) {
        return Primes.data();
    }
    Primes.assign(n + 1, 1);
    Primes[0] = 0;
    Primes[1] = 0;
    for (long d = 2; d * d <= n; d++) {
        if (Primes[d]) {
            for (long m = d * d; m <= n; m += d) {
                Primes[m] = 0;
            }
        }
    }
    return Primes.data();
}

short *factor(int n)
{
    if (n < 1) {
        n = 1;
    }
    if (Factored == n) {
        return Factors.data();
    }
    // The single table is refilled here, so the exponents of the previous n are lost to whoever
    // still holds the pointer.
    Factors.assign(n + 1, 0);
    int rest = n;
    for (int p = 2; (long)p * p <= rest; p++) {
        while (rest % p == 0) {
            Factors[p]++;
            rest /= p;
        }
    }
    // A rest above 1 is a prime factor the loop did not reach. For 12 the loop counts 2 twice and
    // leaves 3, which is counted here.
    if (rest > 1) {
        Factors[rest]++;
    }
    Factored = n;
    return Factors.data();
}

int index_type(int index)
{
    switch (index) {
    case RX: case RE: case RW:
        return RX;
    case RY: case RN: case RS:
        return RY;
    case AX: case AE: case AW:
        return AX;
    case AY: case AN: case AS:
        return AY;
    case INCHPERWHOLE:
        return INCHPERWHOLE;
    default:
        pfatal("bad index type %d pass to index_type()", index);
    }
}

std::string mnum_string(int num)
{
    std::string text = std::to_string(num);
    switch (Score.measnumstyle) {
    case 1: text = "\\[" + text + "\\]"; break;
    case 2: text = "\\{" + text + "\\}"; break;
    default: break;
    }
    // Two header bytes, then the raw text; fix_string converts it in place
    // and the converted text is never longer than the raw one.
    std::vector<char> buf(text.size() + 3, 0);
    std::memcpy(buf.data() + 2, text.c_str(), text.size() + 1);
    fix_string(buf.data(), Score.measnumfamily + Score.measnumfont, Score.measnumsize,
               nullptr, -1);
    // The length is measured from behind the two header bytes, so their values cannot cut the
    // string short.
    return std::string(buf.data(), 2 + std::strlen(buf.data() + 2));
}
