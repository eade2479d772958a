// Exact fractions for musical time: 32-bit numerator and denominator,
// always reduced, passed by value.
#pragma once
#include <cstdint>

struct RATIONAL {
    int32_t n = 0;
    int32_t d = 1;
};

extern const RATIONAL Zero, One_fourth, One_third, One_half, Two_thirds,
    Three_fourths, One, Two, Three, Four, Maxtime;

extern int raterrno;                 // 0 ok, 1 overflow, 2 division by zero, 3 invalid
extern void (*raterrfuncp)(int);     // error hook; NULL prints a plain message

RATIONAL radd(RATIONAL a, RATIONAL b);
RATIONAL rsub(RATIONAL a, RATIONAL b);
RATIONAL rmul(RATIONAL a, RATIONAL b);
RATIONAL rdiv(RATIONAL a, RATIONAL b);
RATIONAL rneg(RATIONAL a);
// a + b (a - b) into *result_p when it fits; false, without calling the
// error hook and leaving *result_p alone, when it does not (user-given times).
bool radd_fits(RATIONAL a, RATIONAL b, RATIONAL *result_p);
bool rsub_fits(RATIONAL a, RATIONAL b, RATIONAL *result_p);
RATIONAL rinv(RATIONAL a);
RATIONAL rrai(RATIONAL a, int k);
void rred(RATIONAL *a_p);
int gtrat(RATIONAL a, RATIONAL b);
const char *ator(RATIONAL *a_p, const char *text);
char *rtoa(char *buffer, const RATIONAL *a_p);

// Comparison helpers used all over the passes.
inline bool EQ(RATIONAL a, RATIONAL b) { return a.n == b.n && a.d == b.d; }
inline bool NE(RATIONAL a, RATIONAL b) { return !EQ(a, b); }
inline bool GT(RATIONAL a, RATIONAL b) { return gtrat(a, b) != 0; }
inline bool LT(RATIONAL a, RATIONAL b) { return gtrat(b, a) != 0; }
inline bool GE(RATIONAL a, RATIONAL b) { return !LT(a, b); }
inline bool LE(RATIONAL a, RATIONAL b) { return !GT(a, b); }
inline bool ZE(RATIONAL a) { return a.n == 0; }
