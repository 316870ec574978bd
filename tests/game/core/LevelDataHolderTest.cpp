/*
 * Checks how the holder keeps a diamond count that outlives the run beside state that belongs to
 * one level. Preferences are redirected to an in-memory store, so a test can plant a stored count,
 * let the holder read it, and then compare the holder's own figure with what was written back.
 */
#include "game/core/LevelDataHolder.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

namespace wh::game {
namespace {

class LevelDataHolderTest : public ::testing::Test {
protected:
    // The holder is built before this runs, which works because it reads the stored count on first
    // use and not on construction.
    void SetUp() override { prefs::Prefs::SetStore(store); }
    void TearDown() override { prefs::Prefs::ResetStore(); }
    prefs::MemoryStore store;
    LevelDataHolder holder;
};

TEST_F(LevelDataHolderTest, DiamondsStartAtZeroAndPersistAtOnce) {
    EXPECT_EQ(holder.CurrentDiamonds(), 0);
    holder.CollectedDiamondsOnThisLevel(3);
    EXPECT_EQ(holder.CurrentDiamonds(), 3);
    EXPECT_EQ(store.GetInt("WH_diamondsNumber", -1), 3);
    EXPECT_EQ(store.SaveCount(), 1);
    // A negative amount changes neither counter: both stay at 3 instead of dropping to 1.
    holder.CollectedDiamondsOnThisLevel(-2);
    EXPECT_EQ(holder.CurrentDiamonds(), 3);
    EXPECT_EQ(holder.DiamondsCollectedOnThisLevel(), 3);
}

TEST_F(LevelDataHolderTest, CountIsReadOncePerStartUp) {
    store.SetInt("WH_diamondsNumber", 40);
    EXPECT_EQ(holder.CurrentDiamonds(), 40);
    store.SetInt("WH_diamondsNumber", 1); // changed behind its back: the cache stands
    EXPECT_EQ(holder.CurrentDiamonds(), 40);
    LevelDataHolder nextStart;
    EXPECT_EQ(nextStart.CurrentDiamonds(), 1);
}

TEST_F(LevelDataHolderTest, MultiplierAppliesToThisLevelsDiamonds) {
    struct Case {
        int Mult, Expected, LevelCounterAfter;
    };
    // With 100 stored and 5 collected the total is 105 before the multiplier. Multiplier 2 adds
    // another 5 and 3 adds another 10, and both then zero the level counter; 0 and 1 leave
    // everything as it was.
    const Case cases[] = {{1, 105, 5}, {0, 105, 5}, {2, 110, 0}, {3, 115, 0}};
    for (const Case& c : cases) {
        store = prefs::MemoryStore();
        store.SetInt("WH_diamondsNumber", 100);
        LevelDataHolder h;
        h.NewLevelStarted();
        h.CollectedDiamondsOnThisLevel(5);
        h.ApplyDiamondsMultiplier(c.Mult);
        EXPECT_EQ(h.CurrentDiamonds(), c.Expected) << "mult " << c.Mult;
        EXPECT_EQ(store.GetInt("WH_diamondsNumber", -1), c.Expected) << "mult " << c.Mult;
        EXPECT_EQ(h.DiamondsCollectedOnThisLevel(), c.LevelCounterAfter) << "mult " << c.Mult;
    }
}

TEST_F(LevelDataHolderTest, ApplyStartsANewRunFromTheLevelData) {
    ecs::World world;
    ecs::Entity level = world.NewEntity();
    level.Get<LevelData>().InitialMoney = 25;
    holder.CurrentHealth = 3;
    holder.AllowFailCheck = true;
    holder.Apply(level, 140, {});
    EXPECT_EQ(holder.CurrentLevelData.InitialMoney, 25);
    EXPECT_EQ(holder.CurrentHealth, 25);
    EXPECT_EQ(holder.HealthOnLevel, 140);
    EXPECT_FALSE(holder.AllowFailCheck);
}

} // namespace
} // namespace wh::game
