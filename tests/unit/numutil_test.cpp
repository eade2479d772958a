// Small numeric services: lowest set bit, primes, factors, axis classes,
// measure-number strings.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/numutil.h"
#include "core/ssv.h"
#include "text/charnames.h"
#include "text/fontdata.h"
#include "text/fonts.h"
#include "text/istring.h"

#include <string>
#include <vector>

TEST(Numutil, DrmoGivesLowestSetBit)
{
    // Bits count from 0 at the low end: 12 is binary 1100, so its lowest set bit is 2, and 6 is
    // 110, giving 1. Bit 30 is the highest value bit of a positive 32-bit int.
    struct { int n, want; } cases[] = {{1, 0}, {8, 3}, {12, 2}, {256, 8}, {6, 1}, {1 << 30, 30}};
    for (auto c : cases) {
        EXPECT_EQ(drmo(c.n), c.want) << c.n;
    }
    // In two's complement -8 ends in 1000 with ones above, so the answer is the same 3 as for 8.
    EXPECT_EQ(drmo(-8), 3);
}

TEST(Numutil, FindprimesMarksPrimes)
{
    // The table is indexed by the number itself and includes the limit, so a request for 10 has 11
    // readable entries. 0 and 1 count as not prime.
    short *t = findprimes(10);
    int want[11] = {0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0};
    for (int k = 0; k <= 10; k++) {
        EXPECT_EQ(t[k], want[k]) << k;
    }
    // A larger request replaces the table; a smaller one reuses it.
    t = findprimes(100);
    EXPECT_EQ(t[97], 1);
    // 91 is 7 * 13, so it is struck out only if multiples of 7 are handled, not just those of 2, 3
    // and 5.
    EXPECT_EQ(t[91], 0);
    // Comparing the pointers shows that the same table comes back.
    EXPECT_EQ(findprimes(20), t);
}

TEST(Numutil, FactorGivesExponents)
{
    // The result is indexed by prime and holds that prime's exponent: 12 = 2 * 2 * 3 gives 2 at
    // index 2 and 1 at index 3.
    short *f = factor(12);
    EXPECT_EQ(f[2], 2);
    EXPECT_EQ(f[3], 1);
    EXPECT_EQ(f[5], 0);
    f = factor(97);
    EXPECT_EQ(f[97], 1);
    f = factor(1);
    // 1 has no prime factors, so it is not counted as a factor of itself.
    EXPECT_EQ(f[1], 0);
}

TEST(Numutil, IndexTypeGivesAxis)
{
    // E and W fold onto X, N and S onto Y, and relative indexes stay apart from absolute ones.
    // INCHPERWHOLE belongs to neither axis and maps to itself.
    struct { int index, want; } cases[] = {
        {RX, RX}, {RE, RX}, {RW, RX}, {RY, RY}, {RN, RY}, {RS, RY},
        {AX, AX}, {AE, AX}, {AW, AX}, {AY, AY}, {AN, AY}, {AS, AY},
        {INCHPERWHOLE, INCHPERWHOLE}};
    for (auto c : cases) {
        EXPECT_EQ(index_type(c.index), c.want) << c.index;
    }
}

TEST(NumutilDeath, DrmoOfZeroIsInternal)
{
    // Each death statement runs in a child process, so the second check still runs after the first
    // one has died.
    EXPECT_DEATH(drmo(0), "0 was passed to drmo");
    EXPECT_DEATH(index_type(13), "bad index type 13 pass to index_type");
}

TEST(Numutil, MnumStringInEachStyle)
{
    // The font tables last for the whole process, and a null psname means that no earlier test has
    // loaded them.
    if (Fontinfo[0].psname == nullptr) {
        init_psfont_metrics();
        init_musfont_metrics();
        init_charinfo_table();
    }
    // The Score fields are filled in after this call, so that its defaults can't replace them.
    initstructs();
    Score.measnumfamily = 4;
    Score.measnumfont = FONT_TB;
    Score.measnumsize = 11;
    struct {
        int style, num;
        std::vector<int> want;  // the bytes after the header
    } cases[] = {
        {0, 17, {'1', '7'}},
        {1, 17, {STR_BOX, '1', '7', STR_BOX_END}},
        {2, 5, {STR_CIR, '5', STR_CIR_END}},
        {0, 123456789, {'1', '2', '3', '4', '5', '6', '7', '8', '9'}},
    };
    for (auto &c : cases) {
        Score.measnumstyle = (short)c.style;
        std::string s = mnum_string(c.num);
        ASSERT_GE(s.size(), 2u) << c.num;
        // The font byte is the family offset plus the face, here 4 + FONT_TB; the size byte
        // follows it.
        EXPECT_EQ((unsigned char)s[0], 4 + FONT_TB) << c.num;
        EXPECT_EQ((unsigned char)s[1], 11) << c.num;
        std::vector<int> got;
        for (size_t i = 2; i < s.size(); i++) {
            // The cast keeps codes above 127 from turning negative where char is signed, so they
            // can equal the ints in want.
            got.push_back((unsigned char)s[i]);
        }
        EXPECT_EQ(got, c.want) << c.style << " " << c.num;
    }
}

TEST(Numutil, LetshiftCountsStepsAboveC)
{
    const char *letters = "cdefgab";
    for (int i = 0; i < 7; i++) {
        // The table is indexed by alphabet position but holds steps from c: entry 0, for a, is 5,
        // and entry 2, for c, is 0.
        EXPECT_EQ(Letshift[letters[i] - 'a'], i) << letters[i];
    }
}
