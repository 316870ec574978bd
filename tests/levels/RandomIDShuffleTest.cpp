/*
 * Checks a shuffle that hands out offsets 0 to amount - 1 by a growing index, redraws its order
 * when a cycle ends, and saves the last index and offset on Get. A new object, or Load, picks that
 * position up again, so the tests fill the store before constructing one.
 */
#include "LevelsTestSupport.h"

#include "levels/RandomIDShuffle.h"

#include <algorithm>

namespace wh::levels {
namespace {

using RandomIDShuffleTest = testing::PrefsFixture;

// Takes a copy because it sorts. In a sorted permutation position i holds i, so {0, 0, 2} fails at
// position 1. An empty list passes.
bool IsPermutation(std::vector<int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    for (size_t i = 0; i < ids.size(); ++i)
        if (ids[i] != static_cast<int32_t>(i)) return false;
    return true;
}

TEST_F(RandomIDShuffleTest, FreshShuffleIsAPermutationAndWritesNothing) {
    RandomIDShuffle s("k", 8);
    EXPECT_TRUE(IsPermutation(s.IDS));
    EXPECT_EQ(s.Current, 0);
    EXPECT_FALSE(s.HasSave());
    EXPECT_TRUE(store.Values().empty());
}

TEST_F(RandomIDShuffleTest, NewCycleNeverOpensWithThePreviousLast) {
    // With three offsets, an unguarded redraw would open with the old last about one time in
    // three, so 199 seeds would show it.
    for (uint64_t seed = 1; seed < 200; ++seed) {
        Random::Seed(seed);
        RandomIDShuffle s("k", 3);
        const int32_t last = s.IDS.back();
        s.Shuffle();
        ASSERT_TRUE(IsPermutation(s.IDS));
        ASSERT_NE(s.IDS.front(), last) << "seed " << seed;
    }
}

TEST_F(RandomIDShuffleTest, SaveKeysCarryTheSuffixAndHasSaveNeedsBoth) {
    RandomIDShuffle s("levels_collection_s", 4);
    s.Get(2);
    EXPECT_EQ(store.GetInt("M_LS_SHUFFLE_last_id_value_levels_collection_s", -1), 2);
    EXPECT_EQ(store.GetInt("M_LS_SHUFFLE_last_value_levels_collection_s", -1), s.IDS[2]);
    EXPECT_TRUE(s.HasSave());
    store.DeleteKey("M_LS_SHUFFLE_last_value_levels_collection_s");
    EXPECT_FALSE(s.HasSave());
}

TEST_F(RandomIDShuffleTest, LoadPutsTheStoredOffsetWhereTheStoredIndexLooks) {
    struct Case {
        int32_t Amount, StoredIndex, StoredOffset, ExpectedCurrent;
        bool Found;
    };
    // For amount 5 and index 12, slot 12 % 5 = 2 must hold offset 1 while Current stays 12,
    // unreduced. Offset 7 doesn't exist among 3, so that save is dropped and Current is 0.
    const Case cases[] = {
        {5, 3, 4, 3, true},
        {5, 12, 1, 12, true}, // an index past the amount is reduced modulo it
        {5, 0, 0, 0, true},
        {3, 4, 7, 0, false}, // the collection shrank: the offset no longer exists
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "amount " << k.Amount << " index " << k.StoredIndex);
        store = prefs::MemoryStore();
        store.SetInt("M_LS_SHUFFLE_last_id_value_x", k.StoredIndex);
        store.SetInt("M_LS_SHUFFLE_last_value_x", k.StoredOffset);
        RandomIDShuffle s("x", k.Amount);
        EXPECT_TRUE(IsPermutation(s.IDS));
        EXPECT_EQ(s.Current, k.ExpectedCurrent);
        if (k.Found) {
            EXPECT_EQ(s.IDS[static_cast<size_t>(k.StoredIndex % k.Amount)], k.StoredOffset);
            EXPECT_EQ(s.Get(k.StoredIndex), k.StoredOffset) << "same index, same offset, no reshuffle";
        }
    }
}

TEST_F(RandomIDShuffleTest, ReloadWithAVanishedOffsetStartsTheFreshOrderFromIndexZero) {
    RandomIDShuffle s("x", 4);
    s.Get(6);
    ASSERT_EQ(s.Current, 6);
    store.SetInt("M_LS_SHUFFLE_last_value_x", 9); // an offset no order of 4 holds
    // Current was 6 and has to be reset here, not just left alone, when the stored offset can't be
    // found.
    s.Load();
    EXPECT_TRUE(IsPermutation(s.IDS));
    EXPECT_EQ(s.Current, 0);
}

TEST_F(RandomIDShuffleTest, DamagedNegativeIndexIsServedWithoutCrashing) {
    store.SetInt("M_LS_SHUFFLE_last_id_value_x", -3);
    store.SetInt("M_LS_SHUFFLE_last_value_x", 1);
    // -3 % 4 is -3 in C++, so the slot has to be brought into range both when loading and when
    // serving.
    RandomIDShuffle s("x", 4);
    EXPECT_EQ(s.Current, -3);
    const int32_t offset = s.Get(-3);
    EXPECT_EQ(offset, 1);
}

TEST_F(RandomIDShuffleTest, SingleEntryAlwaysServesIt) {
    // With one offset the rule against repeating across cycles can't hold and must not block the
    // redraw.
    RandomIDShuffle s("x", 1);
    for (int32_t id = 0; id < 10; ++id) EXPECT_EQ(s.Get(id), 0);
}

} // namespace
} // namespace wh::levels
