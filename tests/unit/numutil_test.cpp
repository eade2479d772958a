// Small numeric services: lowest set bit, primes, factors, axis classes.
#include <gtest/gtest.h>

#include "core/defines.h"
#include "core/numutil.h"

TEST(Numutil, DrmoGivesLowestSetBit)
{
    struct { int n, want; } cases[] = {{1, 0}, {8, 3}, {12, 2}, {256, 8}, {6, 1}, {1 << 30, 30}};
    for (auto c : cases) {
        EXPECT_EQ(drmo(c.n), c.want) << c.n;
    }
    EXPECT_EQ(drmo(-8), 3);
}

TEST(Numutil, FindprimesMarksPrimes)
{
    short *t = findprimes(10);
    int want[11] = {0, 0, 1, 1, 0, 1, 0, 1, 0, 0, 0};
    for (int k = 0; k <= 10; k++) {
        EXPECT_EQ(t[k], want[k]) << k;
    }
    // A larger request replaces the table; a smaller one reuses it.
    t = findprimes(100);
    EXPECT_EQ(t[97], 1);
    EXPECT_EQ(t[91], 0);
    EXPECT_EQ(findprimes(20), t);
}

TEST(Numutil, FactorGivesExponents)
{
    short *f = factor(12);
    EXPECT_EQ(f[2], 2);
    EXPECT_EQ(f[3], 1);
    EXPECT_EQ(f[5], 0);
    f = factor(97);
    EXPECT_EQ(f[97], 1);
    f = factor(1);
    EXPECT_EQ(f[1], 0);
}

TEST(Numutil, IndexTypeGivesAxis)
{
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
    EXPECT_DEATH(drmo(0), "0 was passed to drmo");
    EXPECT_DEATH(index_type(13), "bad index type 13 pass to index_type");
}
