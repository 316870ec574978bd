/*
 * Tests generational keys in SlotMap and the serial numbers by which OwnerRegistry finds live
 * objects. A key pairs a slot index with a generation, so freeing a slot makes its old keys stale
 * while the index and the stored value are reused. The typed tests run for both storage layouts;
 * the plain ones cover address stability, generation exhaustion and misuse that asserts. The
 * registry tests check that a serial finds its owner while that owner lives and is not handed out
 * again.
 */
#include "engine/core/SlotMap.h"
#include "engine/core/OwnerRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace wh {
namespace {

template <class Map> class SlotMapTest : public ::testing::Test {};
using Layouts = ::testing::Types<SlotMap<std::string>, SlotMap<std::string, SlotStorage::Stable>>;
TYPED_TEST_SUITE(SlotMapTest, Layouts);

TYPED_TEST(SlotMapTest, AllocateFindAndFree) {
    TypeParam map;
    const SlotKey a = map.Allocate();
    const SlotKey b = map.Allocate();
    *map.Find(a) = "a";
    *map.Find(b) = "b";
    EXPECT_NE(a, b);
    EXPECT_EQ(*map.Find(a), "a");
    EXPECT_TRUE(map.Free(a));
    EXPECT_EQ(map.Find(a), nullptr);
    EXPECT_FALSE(map.IsLive(a));
    EXPECT_EQ(*map.Find(b), "b");
    // A default key is never live, so it can stand for no slot.
    EXPECT_FALSE(map.Find(SlotKey{}));
    EXPECT_FALSE(map.Find(SlotKey{7, 1})) << "an index never handed out";
}

TYPED_TEST(SlotMapTest, AReusedSlotNeverAnswersAnOldKey) {
    TypeParam map;
    const SlotKey first = map.Allocate();
    map.Free(first);
    const SlotKey second = map.Allocate();
    EXPECT_EQ(second.Index, first.Index) << "the last freed index is reused first";
    EXPECT_NE(second.Generation, first.Generation);
    EXPECT_EQ(map.Find(first), nullptr);
    EXPECT_NE(map.Find(second), nullptr);
    map.Free(second);
    EXPECT_FALSE(map.IsLive(map.KeyAt(second.Index))) << "a free slot's own key is not live";
}

TYPED_TEST(SlotMapTest, FreeingAStaleKeyChangesNothing) {
    TypeParam map;
    const SlotKey stale = map.Allocate();
    map.Free(stale);
    const SlotKey live = map.Allocate();
    *map.Find(live) = "kept";
    EXPECT_FALSE(map.Free(stale));
    EXPECT_FALSE(map.Free(stale));
    ASSERT_NE(map.Find(live), nullptr);
    EXPECT_EQ(*map.Find(live), "kept");
    const SlotKey next = map.Allocate();
    // Had the stale free queued the index again, this allocation would share a slot with the live
    // key.
    EXPECT_NE(next.Index, live.Index) << "the stale free put nothing on the free list";
}

// Free does not reset the value, so whoever allocates must not expect a fresh one.
TYPED_TEST(SlotMapTest, AFreedSlotKeepsItsValueForTheNextUse) {
    TypeParam map;
    const SlotKey a = map.Allocate();
    *map.Find(a) = "pooled";
    map.Free(a);
    const SlotKey b = map.Allocate();
    EXPECT_EQ(*map.Find(b), "pooled");
}

TYPED_TEST(SlotMapTest, HeldReuseWaitsForTheLastRelease) {
    TypeParam map;
    const SlotKey a = map.Allocate();
    map.HoldReuse();
    // Holds are counted: after two of them, the first release still keeps the freed index back,
    // and the allocations take new indices until the second.
    map.HoldReuse();
    map.Free(a);
    EXPECT_NE(map.Allocate().Index, a.Index);
    map.ReleaseReuse();
    EXPECT_NE(map.Allocate().Index, a.Index);
    map.ReleaseReuse();
    EXPECT_EQ(map.Allocate().Index, a.Index);
}

TEST(SlotMap, StableStorageKeepsAddressesWhileGrowing) {
    SlotMap<std::string, SlotStorage::Stable> map;
    const SlotKey first = map.Allocate();
    // A pointer kept across growth is valid for Stable storage; this test makes no such promise
    // for Contiguous.
    const std::string* address = map.Find(first);
    for (int i = 0; i < 1000; ++i) map.Allocate();
    EXPECT_EQ(map.Find(first), address);
}

TEST(SlotMap, AGenerationThatWouldWrapRetiresTheSlotInsteadOfRevivingAKey) {
    // 8-bit generations wrap after 127 uses of a slot; the 32-bit ones of the engine behave the same way.
    SlotMap<int, SlotStorage::Contiguous, uint8_t> map;
    std::vector<SlotKey> keys;
    // 200 uses are more than one slot's generations allow but fit in two slots, hence the size of
    // 2 below.
    for (int use = 0; use < 200; ++use) {
        const SlotKey key = map.Allocate();
        keys.push_back(key);
        map.Free(key);
    }
    EXPECT_EQ(map.Size(), 2u) << "slot 0 retired after its last generation, slot 1 took over";
    for (const SlotKey& key : keys) EXPECT_FALSE(map.IsLive(key));
    const SlotKey live = map.Allocate();
    for (const SlotKey& key : keys) {
        if (key != live) {
            EXPECT_FALSE(map.IsLive(key)) << key.Index << "/" << key.Generation;
        }
    }
    EXPECT_TRUE(map.IsLive(live));
}

struct Thing {
    // Registers the enclosing object under a new serial, with its type taken from the pointer, and
    // the entry ends with the object.
    OwnerSerial Serial{this};
};

TEST(OwnerRegistry, FindsLiveOwnersOnlyAndNeverReusesASerial) {
    auto a = std::make_unique<Thing>();
    const uint32_t serialA = a->Serial.Value();
    EXPECT_EQ(OwnerRegistry::Find<Thing>(serialA), a.get());
    EXPECT_EQ(OwnerRegistry::Find<Thing>(0), nullptr);
    EXPECT_EQ(OwnerRegistry::Find<int>(serialA), nullptr) << "an owner of another type";
    a.reset();
    EXPECT_EQ(OwnerRegistry::Find<Thing>(serialA), nullptr);
    EXPECT_FALSE(OwnerRegistry::IsLive(serialA));
    std::vector<uint32_t> serials{serialA};
    for (int i = 0; i < 300; ++i) {
        // Each Thing dies at the end of its pass, so a new one may get the same address; its
        // serial must still differ.
        Thing t;
        serials.push_back(t.Serial.Value());
        EXPECT_EQ(OwnerRegistry::Find<Thing>(t.Serial.Value()), &t);
    }
    std::sort(serials.begin(), serials.end());
    // Sorting puts equal serials side by side, so finding no adjacent pair proves that all are
    // distinct.
    EXPECT_EQ(std::adjacent_find(serials.begin(), serials.end()), serials.end());
}

TEST(OwnerRegistry, ManyLiveOwnersAreEachFound) {
    std::vector<std::unique_ptr<Thing>> things;
    for (int i = 0; i < 20; ++i) things.push_back(std::make_unique<Thing>());
    for (int round = 0; round < 2; ++round)
        for (auto& t : things) EXPECT_EQ(OwnerRegistry::Find<Thing>(t->Serial.Value()), t.get());
    // Compared with a count taken beforehand, so owners living elsewhere do not matter.
    const std::size_t before = OwnerRegistry::LiveCount();
    things.erase(things.begin() + 5);
    EXPECT_EQ(OwnerRegistry::LiveCount(), before - 1);
    for (auto& t : things) EXPECT_EQ(OwnerRegistry::Find<Thing>(t->Serial.Value()), t.get());
}

TEST(SlotMapDeathTest, FreeingAFreeSlotByIndexOrUnbalancedReleaseAsserts) {
    SlotMap<int> map;
    const SlotKey key = map.Allocate();
    // FreeAt takes a bare index with no generation to expose a stale caller, so a second free
    // asserts instead of returning false.
    map.FreeAt(key.Index);
    // A death test runs its statement in a child process, so the map here is unchanged for the
    // next check.
    EXPECT_DEATH(map.FreeAt(key.Index), "not in use");
    EXPECT_DEATH(map.ReleaseReuse(), "unbalanced");
}

} // namespace
} // namespace wh
