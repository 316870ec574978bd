#include "engine/ecs/Ecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace wh::ecs {
namespace {

struct A {
    int Value = 0;
};
struct B {
    int Value = 0;
};
struct C {
    int Value = 0;
};
struct Off {};

// Counts its reset routine's runs: moving a component must not run it.
struct Counted {
    static inline int Resets = 0;
    static void Reset(Counted& c) {
        ++Resets;
        c.Value = -1;
    }
    int Value = -1;
};

using Packed = Filter<Inc<A, B>, Exc<Off>>;

// What a walk of the packed filter saw: entity index and both values, in walk order.
struct Seen {
    uint32_t Entity;
    int AValue, BValue;
    friend bool operator==(const Seen&, const Seen&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Seen& s) {
        return out << "entity " << s.Entity << ": " << s.AValue << ", " << s.BValue;
    }
};

std::vector<Seen> Walk(const Packed& filter) {
    std::vector<Seen> seen;
    for (int i : filter)
        seen.push_back({filter.GetEntity(i).Index, filter.Get1(i).Value, filter.Get2(i).Value});
    return seen;
}

// Address steps between consecutive members that are not one element: pages end there, nowhere else.
template <class F> int AddressBreaks(const F& filter) {
    int breaks = 0;
    for (int i = 1; i < filter.Count(); ++i) {
        if (&filter.Get1(i) != &filter.Get1(i - 1) + 1) ++breaks;
        if (&filter.Get2(i) != &filter.Get2(i - 1) + 1) ++breaks;
    }
    return breaks;
}

// Entities with A (value i); every third also B (value 10 i), every seventh of all is Off.
struct PackedWorld : ::testing::Test {
    World world;
    std::vector<Entity> entities;
    Packed filter;

    void Make(int count) {
        for (int i = 0; i < count; ++i) {
            Entity e = world.NewEntity();
            e.Get<A>().Value = i;
            if (i % 3 == 0) e.Get<B>().Value = 10 * i;
            if (i % 7 == 0) e.Get<Off>();
            entities.push_back(e);
        }
        filter = world.GetFilter<Inc<A, B>, Exc<Off>>();
        filter.KeepPacked();
    }
    // The members as the world's own lookups give them, in entity order.
    std::vector<Seen> Expected() {
        std::vector<Seen> expected;
        for (Entity e : entities)
            if (e.IsAlive() && e.Has<A>() && e.Has<B>() && !e.Has<Off>())
                expected.push_back({e.Index, e.Get<A>().Value, e.Get<B>().Value});
        // Entities made later may reuse lower indices.
        std::sort(expected.begin(), expected.end(),
                  [](const Seen& a, const Seen& b) { return a.Entity < b.Entity; });
        return expected;
    }
    // Every member's components found through the filter are the ones its entity's lookups reach.
    void ExpectSameAddressesAsLookups() {
        for (int i = 0; i < filter.Count(); ++i) {
            Entity e = filter.GetEntity(i);
            ASSERT_EQ(&filter.Get1(i), &e.Get<A>()) << "entity " << e.Index;
            ASSERT_EQ(&filter.Get2(i), &e.Get<B>()) << "entity " << e.Index;
        }
    }
};

TEST_F(PackedWorld, RepackKeepsOrderAndValuesAndMakesTheMembersConsecutive) {
    Make(900); // 257 members in the first page of every pool
    const std::vector<Seen> before = Walk(filter);
    ASSERT_EQ(before, Expected());
    EXPECT_GT(AddressBreaks(filter), 0); // the A components are spread out before

    world.Repack();
    EXPECT_EQ(Walk(filter), before);
    EXPECT_EQ(AddressBreaks(filter), 0);
    ExpectSameAddressesAsLookups();
    // The same through ForEach.
    std::vector<std::pair<int, int>> values;
    filter.ForEach([&](const A& a, const B& b) { values.emplace_back(a.Value, b.Value); });
    ASSERT_EQ(values.size(), before.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], std::make_pair(before[i].AValue, before[i].BValue));
}

TEST_F(PackedWorld, ARepackWithoutMembershipChangesMovesNothing) {
    Make(300);
    world.Repack();
    const A* first = &filter.Get1(0);
    const B* last = &filter.Get2(filter.Count() - 1);
    // Changes that touch no member's membership: values, a type the filter does not name, a non-member.
    filter.Get1(0).Value = 77;
    entities[1].Get<C>();
    entities[2].Get<Off>(); // entity 2 has no B: not a member either way
    world.Repack();
    EXPECT_EQ(&filter.Get1(0), first);
    EXPECT_EQ(&filter.Get2(filter.Count() - 1), last);
    EXPECT_EQ(filter.Get1(0).Value, 77);
}

// Every listed entity's components through the filter are the ones its lookups reach.
template <class F> void ExpectFilterReachesOwnComponents(const F& filter, const char* name) {
    SCOPED_TRACE(name);
    for (int i : filter) {
        const Entity e = filter.GetEntity(i);
        ASSERT_EQ(&filter.Get1(i), &e.Get<std::remove_reference_t<decltype(filter.Get1(i))>>()) << e.Index;
    }
}

// Rounds of random membership changes, each followed by a repack; the members span several pages. Other
// filters over the moved pools, walked in some rounds only, keep up.
TEST_F(PackedWorld, MembershipChurnThenRepackStaysExactAcrossPages) {
    Make(20000); // about 5,700 members: past the first page of every pool
    auto allA = world.GetFilter<Inc<A>>();
    auto bWithoutC = world.GetFilter<Inc<B>, Exc<C>>();
    uint32_t random = 99;
    const auto next = [&random](int below) {
        random = random * 1664525u + 1013904223u;
        return static_cast<int>((uint64_t{random} * static_cast<uint64_t>(below)) >> 32);
    };
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        for (int change = 0; change < 300; ++change) {
            Entity& e = entities[static_cast<std::size_t>(next(static_cast<int>(entities.size())))];
            if (!e.IsAlive()) {
                e = world.NewEntity();
                e.Get<A>().Value = next(1000);
                continue;
            }
            switch (next(7)) {
            case 0:
                e.Has<Off>() ? e.Del<Off>() : static_cast<void>(e.Get<Off>());
                break;
            case 1:
                e.Del<B>();
                break; // a hole in the packed range of B
            case 2:
                e.Get<B>().Value = next(1000);
                break;
            case 3:
                e.Del<A>();
                break;
            case 4:
                e.Destroy();
                break;
            case 5:
                e.Has<C>() ? e.Del<C>() : static_cast<void>(e.Get<C>());
                break;
            default:
                e.Get<A>().Value += 1;
                break;
            }
        }
        world.Repack();
        ASSERT_EQ(Walk(filter), Expected());
        EXPECT_LE(AddressBreaks(filter), 4); // at most one page end in each pool
        ExpectSameAddressesAsLookups();
        if (round % 3 != 1) {
            ExpectFilterReachesOwnComponents(allA, "Inc<A>");
            ExpectFilterReachesOwnComponents(bWithoutC, "Inc<B>, Exc<C>");
        }
    }
}

TEST_F(PackedWorld, AHoleInThePackedRangeClosesAtTheNextRepack) {
    Make(300);
    world.Repack();
    const int count = filter.Count();
    const Entity middle = filter.GetEntity(count / 2);
    middle.Del<B>(); // frees a slot among the packed ones
    world.Repack();
    EXPECT_EQ(filter.Count(), count - 1);
    EXPECT_EQ(AddressBreaks(filter), 0);
    ASSERT_EQ(Walk(filter), Expected());
    // The freed slot went back to the pool's free slots, and no slot that a member now holds did: new
    // B components take slots of their own.
    for (int i = 0; i < 3; ++i) {
        Entity fresh = world.NewEntity();
        fresh.Get<A>().Value = -1;
        fresh.Get<B>().Value = -1;
        entities.push_back(fresh);
    }
    world.Repack();
    ASSERT_EQ(Walk(filter), Expected());
    EXPECT_EQ(AddressBreaks(filter), 0);
    ExpectSameAddressesAsLookups();
    for (const Seen& seen : Walk(filter)) {
        if (seen.AValue != -1) {
            EXPECT_EQ(seen.BValue, 10 * seen.AValue) << seen;
        }
    }
}

// Other filters over the moved pools, settled or with changes pending at the repack, keep reaching each
// entity's own components.
TEST_F(PackedWorld, OtherFiltersOverAMovedPoolSeeTheRightComponents) {
    Make(3000);
    for (std::size_t i = 0; i < entities.size(); i += 2)
        entities[i].Get<C>().Value = 100 * static_cast<int>(i);
    auto onlyA = world.GetFilter<Inc<A>>();
    auto withC = world.GetFilter<Inc<C, A>>();
    auto withB = world.GetFilter<Inc<B>, Exc<C>>();
    // Lists built, then changes left pending: a listed entity loses A, another loses C.
    ASSERT_GT(onlyA.Count() + withC.Count() + withB.Count(), 0);
    entities[10].Del<A>();
    entities[12].Del<C>();
    entities[15].Get<Off>(); // a member of the packed filter leaves: the repack moves things
    world.Repack();

    const auto check = [](const auto& f, const char* name, auto&& expect) {
        SCOPED_TRACE(name);
        int visited = 0;
        for (int i : f) {
            expect(f.GetEntity(i), f, i);
            ++visited;
        }
        EXPECT_EQ(visited, f.Count());
    };
    check(onlyA, "Inc<A>", [](Entity e, const auto& f, int i) { EXPECT_EQ(&f.Get1(i), &e.Get<A>()); });
    check(withC, "Inc<C, A>", [](Entity e, const auto& f, int i) {
        EXPECT_EQ(f.Get1(i).Value, 100 * static_cast<int>(e.Index));
        EXPECT_EQ(&f.Get2(i), &e.Get<A>());
    });
    check(withB, "Inc<B>, Exc<C>",
          [](Entity e, const auto& f, int i) { EXPECT_EQ(&f.Get1(i), &e.Get<B>()); });
    EXPECT_EQ(onlyA.Count(), 2999);
    EXPECT_EQ(withC.Count(), 1498); // entity 10 lost A, entity 12 lost C
    // ForEach takes the rebuilt run tables: entity i has A = i and C = 100 i.
    int mismatches = 0;
    withC.ForEach([&](const C& c, const A& a) { mismatches += c.Value != 100 * a.Value; });
    EXPECT_EQ(mismatches, 0);
}

// A filter over one type takes its members from its pool (its own settle path): packing it compacts the
// pool in entity order.
TEST(PackedFilter, ASingleTypeFilterPacksItsWholePoolInEntityOrder) {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 600; ++i) {
        Entity e = world.NewEntity();
        e.Get<A>();
        entities.push_back(e);
    }
    // Created in reverse, so the slots run against entity order.
    for (int i = 599; i >= 0; --i) entities[static_cast<std::size_t>(i)].Get<C>().Value = 100 * i;
    auto filter = world.GetFilter<Inc<C>>();
    filter.KeepPacked();
    const auto expectPacked = [&](int count) {
        ASSERT_EQ(filter.Count(), count);
        for (int i = 0; i < filter.Count(); ++i) {
            EXPECT_EQ(filter.Get1(i).Value, 100 * static_cast<int>(filter.GetEntity(i).Index));
            if (i > 0) {
                EXPECT_EQ(&filter.Get1(i), &filter.Get1(i - 1) + 1);
            }
        }
    };
    world.Repack();
    expectPacked(600);
    for (std::size_t i = 0; i < entities.size(); i += 3) entities[i].Del<C>();
    entities[3].Get<C>().Value = 300;
    world.Repack();
    expectPacked(401);
}

TEST(PackedFilter, MovingComponentsRunsNoResetRoutine) {
    World world;
    std::vector<Entity> entities;
    for (int i = 0; i < 200; ++i) {
        Entity e = world.NewEntity();
        e.Get<Counted>().Value = i;
        if (i % 4 == 0) e.Get<B>().Value = i;
        entities.push_back(e);
    }
    auto filter = world.GetFilter<Inc<B, Counted>>();
    filter.KeepPacked();
    entities[8].Del<B>();
    const int resets = Counted::Resets;
    world.Repack();
    EXPECT_EQ(Counted::Resets, resets);
    for (int i = 0; i < filter.Count(); ++i)
        EXPECT_EQ(filter.Get2(i).Value, static_cast<int>(filter.GetEntity(i).Index));
}

TEST(PackedFilter, ATopLevelGroupRunRepacksAtItsEnd) {
    World world;
    for (int i = 0; i < 100; ++i) {
        Entity e = world.NewEntity();
        e.Get<A>().Value = i;
        if (i % 5 == 0) e.Get<B>();
    }
    auto filter = world.GetFilter<Inc<A, B>>();
    filter.KeepPacked();
    Systems systems(world);
    systems.Add(std::make_unique<Systems>(world, "nested"));
    systems.Init();
    systems.Run();
    for (int i = 1; i < filter.Count(); ++i) EXPECT_EQ(&filter.Get1(i), &filter.Get1(i - 1) + 1);
}

TEST(PackedFilterDeathTest, RepackDuringAWalkAsserts) {
    World world;
    Entity e = world.NewEntity();
    e.Get<A>();
    e.Get<B>();
    auto filter = world.GetFilter<Inc<A, B>>();
    filter.KeepPacked();
    EXPECT_DEATH(filter.ForEach([&](A&, B&) { world.Repack(); }), "repacked during a filter walk");
    EXPECT_DEATH(
        {
            for (int i : filter) {
                static_cast<void>(i);
                world.Repack();
            }
        },
        "repacked during a filter walk");
}

TEST(PackedFilterDeathTest, ASecondFilterKeepingAPackedPoolAssertsNamingBoth) {
    World world;
    world.GetFilter<Inc<A, B>, Exc<Off>>().KeepPacked();
    world.GetFilter<Inc<A, B>, Exc<Off>>().KeepPacked(); // the same shared filter: fine
    world.GetFilter<Inc<C>>().KeepPacked();              // no pool in common: fine
    EXPECT_DEATH((world.GetFilter<Inc<B, C>>().KeepPacked()),
                 "B is packed for Inc<.*A, .*B>, Exc<.*Off>, asked again for Inc<.*B, .*C>");
}

} // namespace
} // namespace wh::ecs
