/*
 * Checks that the shared generator behind Random repeats its sequence for a seed and keeps to its
 * ranges. The state is static, so each test seeds it before drawing.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace wh {
namespace {

TEST(Random, SameSeedSameSequence) {
    Random::Seed(42);
    std::vector<int> first;
    for (int i = 0; i < 100; ++i) first.push_back(Random::Range(0, 1000));
    Random::Seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(Random::Range(0, 1000), first[static_cast<size_t>(i)]);
    Random::Seed(43);
    int same = 0;
    // Two unrelated sequences over 1000 values agree about 0.1 times in 100 draws, so fewer than
    // 10 leaves ample room.
    for (int i = 0; i < 100; ++i) same += Random::Range(0, 1000) == first[static_cast<size_t>(i)] ? 1 : 0;
    EXPECT_LT(same, 10);
}

TEST(Random, RangesStayInBounds) {
    Random::Seed(7);
    int counts[5] = {};
    for (int i = 0; i < 5000; ++i) {
        const int v = Random::Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        // Shifts -2..2 to the array indices 0..4; 5000 draws put about 1000 in each.
        ++counts[v + 2];
        const float f = Random::Range(1.5f, 2.5f);
        ASSERT_GE(f, 1.5f);
        ASSERT_LE(f, 2.5f);
    }
    for (int c : counts) EXPECT_GT(c, 800); // roughly uniform
    EXPECT_EQ(Random::Range(4, 4), 4);
    // An empty or reversed range gives its lower argument.
    EXPECT_EQ(Random::Range(4, 1), 4);
}

TEST(Random, KnownFirstValuesForSeedOne) {
    // Pinned so that a change of generator, which would change every replay, is noticed.
    Random::Seed(1);
    EXPECT_EQ(Random::NextUInt(), 3380776849u);
    EXPECT_EQ(Random::NextUInt(), 361947764u);
}

} // namespace
} // namespace wh
