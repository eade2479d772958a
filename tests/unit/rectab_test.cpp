// The rectangle table: growth by index, contents kept across growth.
#include <gtest/gtest.h>

#include "core/rectab.h"

// Fills the global table through Rectab[Reclim] followed by inc_reclim, and checks that growth
// keeps the contents and leaves a free entry to write to.
TEST(Rectab, GrowsOnlyWhenTwoFreeEntriesWouldNotRemain)
{
    init_rectab();
    EXPECT_EQ(Rectabsize, 100);
    EXPECT_EQ(Reclim, 0);
    for (int i = 0; i < 98; i++) {
        Rectab[Reclim].n = static_cast<float>(i);
        inc_reclim();
    }
    EXPECT_EQ(Reclim, 98);
    EXPECT_EQ(Rectabsize, 100);
    // At 98 of 100 entries two are still free. The next step would leave one, so the size doubles
    // to 200.
    Rectab[Reclim].n = 98.0f;
    inc_reclim();
    EXPECT_EQ(Reclim, 99);
    EXPECT_EQ(Rectabsize, 200);
    EXPECT_EQ(static_cast<int>(Rectab.size()), Rectabsize);
    for (int i = 0; i < 99; i++) {
        EXPECT_EQ(Rectab[i].n, static_cast<float>(i));
    }
    free_rectab();
}

TEST(Rectab, EntryAtReclimAlwaysExists)
{
    init_rectab();
    for (int i = 0; i < 1000; i++) {
        ASSERT_LT(Reclim, static_cast<int>(Rectab.size()));
        // The checked access throws if growth ever lags behind Reclim.
        Rectab.at(Reclim) = RECTAB{1.0f, -1.0f, 2.0f, -2.0f, 1, 0};
        inc_reclim();
    }
    EXPECT_EQ(Reclim, 1000);
    EXPECT_LT(Reclim + 1, static_cast<int>(Rectab.size()));
    // A stacking run restarts at 0 without reallocating.
    int size = Rectabsize;
    Reclim = 0;
    EXPECT_EQ(Rectabsize, size);
    free_rectab();
    EXPECT_EQ(Rectabsize, 0);
    EXPECT_TRUE(Rectab.empty());
}
