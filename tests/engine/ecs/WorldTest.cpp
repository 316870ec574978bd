#include "engine/ecs/Ecs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wh::ecs {
namespace {

struct Position {
    float X = 0, Y = 0, Z = 0;
};
struct Health {
    int Value = 0;
    std::string Label;
};
struct Tag {};

// Counts its reset calls and leaves a mark that shows on a recycled slot.
struct Resettable {
    int Value = 0;
    static inline int Resets = 0;
    static void Reset(Resettable& r) {
        ++Resets;
        r.Value = -1;
    }
};

TEST(Entity, NullAndLiveHandles) {
    World world;
    EXPECT_TRUE(Entity::Null().IsNull());
    EXPECT_FALSE(Entity::Null().IsAlive());
    EXPECT_EQ(Entity{}, Entity::Null());
    Entity e = world.NewEntity();
    EXPECT_FALSE(e.IsNull());
    EXPECT_TRUE(e.IsAlive());
    EXPECT_EQ(e.Owner(), &world);
    EXPECT_NE(e, world.NewEntity());
    EXPECT_EQ(world.EntityCount(), 2u);
}

TEST(Entity, DestroyedHandleStaysStaleWhenTheIndexIsReused) {
    World world;
    Entity first = world.NewEntity();
    first.Get<Position>();
    first.Destroy();
    EXPECT_FALSE(first.IsAlive());
    Entity second = world.NewEntity();
    ASSERT_EQ(second.Index, first.Index);
    EXPECT_NE(second.Generation, first.Generation);
    EXPECT_FALSE(first.IsAlive());
    EXPECT_TRUE(second.IsAlive());
    EXPECT_NE(first, second);
    // Operations through the stale handle never touch the new entity.
    second.Get<Position>().X = 5;
    EXPECT_FALSE(first.Has<Position>());
    first.Del<Position>();
    first.Destroy();
    EXPECT_TRUE(second.IsAlive());
    EXPECT_EQ(second.Get<Position>().X, 5);
}

TEST(Entity, HandlesOfAnotherWorldAreNotAlive) {
    World a, b;
    Entity e = a.NewEntity();
    EXPECT_TRUE(a.IsAlive(e));
    EXPECT_FALSE(b.IsAlive(e));
    EXPECT_FALSE(b.Has<Position>(e));
}

TEST(World, GetOrAddValueInitialisesOnceAndReturnsTheSameComponent) {
    World world;
    Entity e = world.NewEntity();
    EXPECT_FALSE(e.Has<Health>());
    Health& h = e.Get<Health>();
    EXPECT_EQ(h.Value, 0);
    EXPECT_TRUE(h.Label.empty());
    h.Value = 7;
    h.Label = "seven";
    EXPECT_TRUE(e.Has<Health>());
    EXPECT_EQ(&e.Get<Health>(), &h);
    EXPECT_EQ(world.Get<Health>(e).Value, 7);
    EXPECT_EQ(world.CountOf<Health>(), 1u);
}

TEST(World, ReaddedComponentStartsFromZeroNotFromTheOldValue) {
    World world;
    Entity keep = world.NewEntity();
    keep.Get<Tag>();
    Entity e = world.NewEntity();
    e.Get<Tag>();
    e.Get<Health>() = {9, "old"};
    e.Del<Health>();
    Entity other = world.NewEntity();
    other.Get<Health>(); // reuses the freed slot
    EXPECT_EQ(other.Get<Health>().Value, 0);
    EXPECT_TRUE(other.Get<Health>().Label.empty());
}

TEST(World, DeleteDestroysTheEntityOnlyWhenItsLastComponentGoes) {
    World world;
    Entity e = world.NewEntity();
    e.Get<Position>();
    e.Get<Tag>();
    e.Del<Tag>();
    EXPECT_TRUE(e.IsAlive());
    EXPECT_FALSE(e.Has<Tag>());
    e.Del<Tag>(); // absent: nothing happens
    EXPECT_TRUE(e.IsAlive());
    e.Del<Position>();
    EXPECT_FALSE(e.IsAlive());
    EXPECT_EQ(world.EntityCount(), 0u);
}

TEST(World, NewEntityWithoutComponentsStaysUntilDestroyed) {
    World world;
    Entity e = world.NewEntity();
    e.Del<Position>(); // nothing to delete: the entity is not "left empty" by this
    EXPECT_TRUE(e.IsAlive());
    world.Destroy(e);
    EXPECT_FALSE(e.IsAlive());
    world.Destroy(e); // a second destroy of the stale handle is harmless
    EXPECT_EQ(world.EntityCount(), 0u);
}

TEST(World, DestroyRemovesEveryComponent) {
    World world;
    Entity e = world.NewEntity();
    e.Get<Position>();
    e.Get<Health>();
    e.Get<Tag>();
    e.Destroy();
    EXPECT_EQ(world.CountOf<Position>(), 0u);
    EXPECT_EQ(world.CountOf<Health>(), 0u);
    EXPECT_EQ(world.CountOf<Tag>(), 0u);
    EXPECT_FALSE(e.Has<Position>());
}

TEST(World, ReferencesSurviveThePoolGrowing) {
    World world;
    Entity e = world.NewEntity();
    Position& p = e.Get<Position>();
    p.X = 1;
    for (int i = 0; i < 20000; ++i) world.NewEntity().Get<Position>().X = float(i);
    p.X += 1; // would be a use-after-free if storage moved
    EXPECT_EQ(e.Get<Position>().X, 2);
    EXPECT_EQ(&e.Get<Position>(), &p);
}

TEST(World, ResetRoutineRunsOnFreshSlotsAndOnEveryRemoval) {
    struct Case {
        const char* Name;
        void (*Remove)(World&, Entity);
    };
    const std::vector<Case> cases = {
        {"delete", [](World&, Entity e) { e.Del<Resettable>(); }},
        {"destroy", [](World&, Entity e) { e.Destroy(); }},
        {"delete all (one-frame step)", [](World& w, Entity) { w.DelAll<Resettable>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        World world;
        Resettable::Resets = 0;
        Entity e = world.NewEntity();
        e.Get<Tag>();
        Resettable& r = e.Get<Resettable>();
        EXPECT_EQ(Resettable::Resets, 1) << "fresh slot";
        EXPECT_EQ(r.Value, -1);
        r.Value = 10;
        c.Remove(world, e);
        EXPECT_EQ(Resettable::Resets, 2) << "removal";
        // The recycled slot is handed out as the reset routine left it, without another reset.
        Entity next = world.NewEntity();
        EXPECT_EQ(next.Get<Resettable>().Value, -1);
        EXPECT_EQ(Resettable::Resets, 2);
    }
}

TEST(World, DestructionRunsTheResetRoutineOfEveryRemainingComponent) {
    Resettable::Resets = 0;
    {
        World world;
        for (int i = 0; i < 5; ++i) world.NewEntity().Get<Resettable>().Value = i;
        Entity freed = world.NewEntity();
        freed.Get<Resettable>();
        freed.Destroy();
        EXPECT_EQ(Resettable::Resets, 6 + 1);
    }
    EXPECT_EQ(Resettable::Resets, 6 + 1 + 5);
}

// A tag pool lists its holders densely: a removal moves the last holder into the hole, the one-frame sweep
// clears the list in one pass. Every holder must stay known, filters must see each change, and entities
// left without components must go.
TEST(World, TagHoldersStayExactThroughRemovalsAndTheSweep) {
    World world;
    auto untagged = world.GetFilter<Inc<Position>, Exc<Tag>>();
    std::vector<Entity> e;
    for (int i = 0; i < 12; ++i) {
        e.push_back(world.NewEntity());
        e.back().Get<Position>().X = float(i);
        e.back().Get<Tag>();
    }
    Entity onlyTagged = world.NewEntity();
    onlyTagged.Get<Tag>();
    e[5].Del<Tag>();  // middle
    e[0].Del<Tag>();  // first
    e[11].Del<Tag>(); // the last holder but one (onlyTagged is last)
    e[5].Get<Tag>();
    e[3].Destroy();
    std::vector<int> expectedUntagged = {0, 11};
    for (int i = 0; i < 12; ++i) {
        if (i == 3) continue;
        const bool untaggedNow = i == 0 || i == 11;
        EXPECT_EQ(e[static_cast<std::size_t>(i)].Has<Tag>(), !untaggedNow) << i;
    }
    EXPECT_EQ(world.CountOf<Tag>(), 9u + 1u);
    std::vector<int> listed;
    for (int i : untagged) listed.push_back(static_cast<int>(untagged.Get1(i).X));
    EXPECT_EQ(listed, expectedUntagged);

    world.DelAll<Tag>();
    EXPECT_EQ(world.CountOf<Tag>(), 0u);
    EXPECT_FALSE(onlyTagged.IsAlive()) << "its last component went";
    EXPECT_EQ(untagged.Count(), 11);
    for (int i = 0; i < 12; ++i) {
        if (i == 3) continue;
        EXPECT_FALSE(e[static_cast<std::size_t>(i)].Has<Tag>()) << i;
    }
    e[7].Get<Tag>();
    e[2].Get<Tag>();
    e[7].Del<Tag>();
    EXPECT_TRUE(e[2].Has<Tag>());
    EXPECT_FALSE(e[7].Has<Tag>());
    EXPECT_EQ(world.CountOf<Tag>(), 1u);
    EXPECT_EQ(untagged.Count(), 10);
}

// An empty type with a reset routine: it runs when the pool first holds that many, and on every removal.
struct ResettableTag {
    static inline int Resets = 0;
    static void Reset(ResettableTag&) { ++Resets; }
};

TEST(World, TagResetRoutineRunsOnFreshHoldersAndOnEveryRemoval) {
    ResettableTag::Resets = 0;
    World world;
    Entity a = world.NewEntity();
    Entity b = world.NewEntity();
    a.Get<Position>();
    b.Get<Position>();
    a.Get<ResettableTag>();
    b.Get<ResettableTag>();
    EXPECT_EQ(ResettableTag::Resets, 2);
    b.Del<ResettableTag>();
    EXPECT_EQ(ResettableTag::Resets, 3);
    b.Get<ResettableTag>(); // as a recycled slot: no reset
    EXPECT_EQ(ResettableTag::Resets, 3);
    world.DelAll<ResettableTag>();
    EXPECT_EQ(ResettableTag::Resets, 5);
}

TEST(World, DeadlyMisuseIsCaught) {
    World world;
    Entity e = world.NewEntity();
    e.Get<Tag>();
    e.Destroy();
    EXPECT_DEATH(e.Get<Position>(), "destroyed entity");
    EXPECT_DEATH(Entity::Null().Get<Position>(), "null entity");
}

TEST(World, AComponentAddedAfterTheOneFrameSweepStartsValueInitialised) {
    World world;
    Entity e = world.NewEntity();
    e.Get<Tag>();
    e.Get<Health>() = {7, "last frame"};
    world.DelAll<Health>();
    EXPECT_FALSE(e.Has<Health>());
    EXPECT_EQ(e.Get<Health>().Value, 0);
    EXPECT_TRUE(e.Get<Health>().Label.empty());
}

TEST(Entity, OwnerIsNullOnceTheWorldIsGone) {
    auto world = std::make_unique<World>();
    Entity e = world->NewEntity();
    e.Get<Tag>();
    EXPECT_EQ(e.Owner(), world.get());
    world.reset();
    EXPECT_EQ(e.Owner(), nullptr);
    EXPECT_FALSE(e.IsAlive());
    EXPECT_FALSE(e.Has<Tag>());
    e.Del<Tag>();
    e.Destroy();
}

TEST(EntityDeathTest, GetOrAddOnAStaleHandleAsserts) {
    World world;
    Entity destroyed = world.NewEntity();
    destroyed.Destroy();
    EXPECT_DEATH(world.Get<Position>(destroyed), "destroyed entity");
    auto gone = std::make_unique<World>();
    Entity orphan = gone->NewEntity();
    gone.reset();
    EXPECT_DEATH(orphan.Get<Position>(), "destroyed world");
    EXPECT_DEATH(world.Get<Position>(orphan), "destroyed entity") << "a handle of another world";
}

} // namespace
} // namespace wh::ecs
