/*
 * Checks which entities a filter lists, in what order, and what happens when the world changes
 * before, during and after a walk. A filter is a shared view of a World, selected by included and
 * excluded types and ordered by entity index outside iterations. While a range-for runs, the list
 * keeps its size and positions: entities that leave are skipped, and those that join appear once
 * the outermost loop ends. Deleting an entity's last component destroys it, so many tests add a
 * spare component to keep it alive. The ForEach tests hold that walk to the same results as the
 * range-for.
 */
#include "engine/ecs/Ecs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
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
// Without members this is a tag: its presence matters, but it holds no value.
struct X {};

// The loop yields positions in the filter, not entity indices; GetEntity turns a position into its
// entity.
template <class F> std::vector<uint32_t> Indices(const F& filter) {
    std::vector<uint32_t> result;
    for (int i : filter) result.push_back(filter.GetEntity(i).Index);
    return result;
}

// Eight entities carrying every combination of A, B and C (entity i has A if bit 0 of i is set, ...).
struct Combinations {
    World world;
    std::vector<Entity> entities;
    Combinations() {
        for (int i = 0; i < 8; ++i) {
            Entity e = world.NewEntity();
            e.Get<X>(); // keeps entity 0 alive
            // The values encode both entity and type, so entity 7 carries 7, 70 and 700 and a
            // mixed-up getter would show.
            if (i & 1) e.Get<A>().Value = i;
            if (i & 2) e.Get<B>().Value = 10 * i;
            if (i & 4) e.Get<C>().Value = 100 * i;
            entities.push_back(e);
        }
    }
};

TEST(Filter, IncludedAndExcludedTypesSelectTheRightEntities) {
    struct Case {
        const char* Name;
        std::vector<uint32_t> (*Query)(World&);
        std::vector<uint32_t> Expected;
    };
    // The expected indices follow from the bits: "A B" needs bits 0 and 1, which gives 3 and 7,
    // while "tag X not C" needs bit 2 clear, which gives 0 to 3.
    const std::vector<Case> cases = {
        {"A", [](World& w) { return Indices(w.GetFilter<Inc<A>>()); }, {1, 3, 5, 7}},
        {"A B", [](World& w) { return Indices(w.GetFilter<Inc<A, B>>()); }, {3, 7}},
        {"A B C", [](World& w) { return Indices(w.GetFilter<Inc<A, B, C>>()); }, {7}},
        {"A not B", [](World& w) { return Indices(w.GetFilter<Inc<A>, Exc<B>>()); }, {1, 5}},
        {"B C not A", [](World& w) { return Indices(w.GetFilter<Inc<B, C>, Exc<A>>()); }, {6}},
        {"tag X not C", [](World& w) { return Indices(w.GetFilter<Inc<X>, Exc<C>>()); }, {0, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Combinations fixture; // filter created after the entities
        EXPECT_EQ(c.Query(fixture.world), c.Expected);
    }
}

TEST(Filter, FilterCreatedBeforeTheEntitiesFollowsEveryChange) {
    World world;
    // Taken while the world is empty, so every entry has to come from later changes. Entity 7
    // matches after its B arrives and drops out again when it gets C.
    auto ab = world.GetFilter<Inc<A, B>, Exc<C>>();
    std::vector<Entity> entities;
    for (int i = 0; i < 8; ++i) {
        Entity e = world.NewEntity();
        e.Get<X>();
        if (i & 1) e.Get<A>();
        if (i & 2) e.Get<B>();
        if (i & 4) e.Get<C>();
        entities.push_back(e);
    }
    EXPECT_EQ(Indices(ab), (std::vector<uint32_t>{3}));
    entities[7].Del<C>(); // losing the excluded type brings it in
    EXPECT_EQ(Indices(ab), (std::vector<uint32_t>{3, 7}));
    entities[3].Get<C>(); // gaining it takes it out
    EXPECT_EQ(Indices(ab), (std::vector<uint32_t>{7}));
    // Entity 3 is already excluded by its C, so destroying 7 leaves nothing.
    entities[7].Destroy();
    EXPECT_TRUE(ab.IsEmpty());
}

TEST(Filter, GetReturnsTheIncludedComponentsInDeclarationOrder) {
    Combinations f;
    // The order in Inc decides the getters: Get1 is C, Get2 is B and Get3 is A, whatever order the
    // components were added in.
    auto cba = f.world.GetFilter<Inc<C, B, A>>();
    ASSERT_EQ(cba.Count(), 1);
    EXPECT_EQ(cba.Get1(0).Value, 700);
    EXPECT_EQ(cba.Get2(0).Value, 70);
    EXPECT_EQ(cba.Get3(0).Value, 7);
    cba.Get3(0).Value = 8; // mutable references into the world
    EXPECT_EQ(f.entities[7].Get<A>().Value, 8);
}

TEST(Filter, IsSharedPerTypeCombination) {
    World world;
    auto first = world.GetFilter<Inc<A>, Exc<B>>();
    // Constructing a Filter from the world and asking the world for one give handles to the same
    // list, so both see the entity added afterwards.
    Filter<Inc<A>, Exc<B>> second(world);
    world.NewEntity().Get<A>();
    EXPECT_EQ(first.Count(), 1);
    EXPECT_EQ(second.Count(), 1);
    EXPECT_EQ(first.GetEntity(0), second.GetEntity(0));
}

TEST(Filter, OrderIsByEntityIndexWhateverTheHistory) {
    auto run = [](World& world) {
        std::vector<Entity> e;
        for (int i = 0; i < 6; ++i) e.push_back(world.NewEntity());
        // Components arrive out of index order and entity 2 gets none. After the two indices below
        // are reused, the members are 0, 1, 3, 4 and 5.
        for (int i : {4, 1, 5, 0, 3}) e[static_cast<std::size_t>(i)].Get<A>();
        e[1].Destroy();
        world.NewEntity().Get<A>(); // reuses index 1
        e[4].Del<A>();
        e[4] = world.NewEntity(); // index 4 freed by the delete
        e[4].Get<A>();
        return Indices(world.GetFilter<Inc<A>>());
    };
    World first, second;
    const std::vector<uint32_t> order = run(first);
    // Two worlds with the same history must list the same order, which anything that replays a run
    // depends on.
    EXPECT_EQ(order, run(second));
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
    EXPECT_EQ(order.size(), 5u);
}

TEST(Filter, ChangesOutsideAnIterationShowAtOnce) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    Entity e = world.NewEntity();
    e.Get<A>().Value = 3;
    ASSERT_EQ(filter.Count(), 1);
    EXPECT_EQ(filter.Get1(0).Value, 3);
    e.Del<A>();
    EXPECT_EQ(filter.Count(), 0);
}

TEST(Filter, IndexedAccessAfterAChangeSeesTheChange) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    std::vector<Entity> e;
    for (int i = 0; i < 12; ++i) {
        e.push_back(world.NewEntity());
        // The tag keeps entity 0 alive when its A is deleted, so it can return under the same
        // index.
        e.back().Get<X>();
        e.back().Get<A>().Value = i;
    }
    for (int i : filter) (void)filter.Get1(i); // leaves the filter's view on its entries
    EXPECT_EQ(filter.Get1(1).Value, 1);
    // The view kept from the loop above is now out of date. Position 0 has to move to entity 1,
    // and back to entity 0 once its A returns, without another loop in between.
    e[0].Del<A>();
    EXPECT_EQ(filter.Get1(0).Value, 1) << "entry 0 is now the second entity";
    e[0].Get<A>().Value = 100;
    EXPECT_EQ(filter.Get1(0).Value, 100);
    EXPECT_EQ(filter.Get1(11).Value, 11);
}

TEST(Filter, EntitiesThatJoinDuringAnIterationJoinAtItsEnd) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    for (int i = 0; i < 3; ++i) world.NewEntity().Get<A>();
    int visited = 0;
    for (int i : filter) {
        ++visited;
        // The newcomer matches at once but is not listed yet; otherwise each visit would add
        // another and the loop would never end.
        world.NewEntity().Get<A>().Value = 100 + i;
        EXPECT_EQ(filter.Count(), 3) << "the list is stable while iterated";
    }
    EXPECT_EQ(visited, 3);
    // The three newcomers are listed as soon as the loop is over.
    EXPECT_EQ(filter.Count(), 6);
}

TEST(Filter, RemovingEntitiesDuringAnIterationSkipsNobodyElse) {
    struct Case {
        const char* Name;
        void (*Remove)(Entity);
    };
    const std::vector<Case> cases = {
        {"delete the included component", [](Entity e) { e.Del<A>(); }},
        {"add the excluded component", [](Entity e) { e.Get<X>(); }},
        {"destroy", [](Entity e) { e.Destroy(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        World world;
        auto filter = world.GetFilter<Inc<A>, Exc<X>>();
        for (int i = 0; i < 10; ++i) {
            Entity e = world.NewEntity();
            e.Get<A>().Value = i;
            // B keeps the entity alive when A is deleted, so the first case tests leaving the
            // filter and not destruction.
            e.Get<B>();
        }
        std::vector<int> seen;
        for (int i : filter) {
            const int value = filter.Get1(i).Value;
            seen.push_back(value);
            // Removes the even values while they are being visited. If the list closed up at once,
            // the next odd value would slide into the current position and be missed.
            if (value % 2 == 0) c.Remove(filter.GetEntity(i)); // the current one
        }
        EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_EQ(filter.Count(), 5);
        for (int i : filter) EXPECT_EQ(filter.Get1(i).Value % 2, 1);
    }
}

TEST(Filter, AnEntityRemovedAheadOfTheIterationIsNotVisited) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    std::vector<Entity> e;
    for (int i = 0; i < 5; ++i) {
        e.push_back(world.NewEntity());
        e.back().Get<A>().Value = i;
    }
    std::vector<int> seen;
    for (int i : filter) {
        seen.push_back(filter.Get1(i).Value);
        if (filter.Get1(i).Value == 1) {
            e[3].Destroy();
            // A is the only component of this entity, so the delete destroys it too; the loop must
            // skip both kinds of departure and stop after 2.
            e[4].Del<A>();
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(filter.Count(), 3);
}

TEST(Filter, AnEntityRemovedAndAddedAgainDuringAnIterationKeepsItsPlace) {
    World world;
    auto filter = world.GetFilter<Inc<A, B>>();
    std::vector<Entity> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(world.NewEntity());
        e.back().Get<A>().Value = i;
        e.back().Get<B>().Value = i;
        e.back().Get<X>();
    }
    std::vector<int> seen;
    for (int i : filter) {
        seen.push_back(filter.Get2(i).Value);
        if (filter.Get1(i).Value == 0) {
            // The entity leaves the filter ahead of the loop, but its place in the list stays
            // reserved while the iteration runs.
            e[2].Del<B>();
            // This entity has no A and so never joins; it is here to occupy the slot, forcing the
            // B of e[2] into another one. A position remembered with the old slot would then read
            // the wrong component instead of 42.
            world.NewEntity().Get<B>(); // reuses e[2]'s old B slot
            e[2].Get<B>().Value = 42;   // back in, in another slot
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 42, 3}));
    EXPECT_EQ(filter.Count(), 4);
    EXPECT_EQ(filter.Get2(2).Value, 42);
}

TEST(Filter, NestedIterationsOfTheSameFilterDeferUntilTheOuterEnds) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    for (int i = 0; i < 3; ++i) world.NewEntity().Get<A>().Value = i;
    int pairs = 0;
    for (int i : filter) {
        for (int j : filter) {
            ++pairs;
            // The entity is skipped from this point by both loops, though it still counts towards
            // the size until the outer one ends.
            if (i == 0 && j == 0) filter.GetEntity(2).Del<A>(); // leaves during both iterations
            if (i == 0 && j == 1) world.NewEntity().Get<A>();   // joins after the outer loop
        }
        // The end of an inner loop must not apply the pending changes, since the outer loop still
        // relies on its positions.
        EXPECT_EQ(filter.Count(), 3);
    }
    // outer 0: inner 0,1 (2 left); outer 1: inner 0,1; outer 2 is skipped
    EXPECT_EQ(pairs, 4);
    // Deleting A destroyed entity 2, but its index was held back during the iteration, so the
    // newcomer got 3.
    EXPECT_EQ(Indices(filter), (std::vector<uint32_t>{0, 1, 3}));
}

TEST(Filter, IndicesFreedDuringAnIterationAreNotReusedBeforeItEnds) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    for (int i = 0; i < 3; ++i) world.NewEntity().Get<A>();
    std::vector<uint32_t> created;
    for (int i : filter) {
        const uint32_t freed = filter.GetEntity(i).Index;
        // Destroys the entity being visited, then creates another straight away. If index 0 were
        // given out again here, the new entity could be mistaken for the entry still in the list.
        filter.GetEntity(i).Destroy();
        Entity fresh = world.NewEntity();
        EXPECT_NE(fresh.Index, freed);
        fresh.Get<A>();
        created.push_back(fresh.Index);
    }
    // Three entities were there at the start, so the new ones take 3, 4 and 5 while 0 to 2 wait.
    EXPECT_EQ(created, (std::vector<uint32_t>{3, 4, 5}));
    EXPECT_EQ(Indices(filter), created);
    EXPECT_LT(world.NewEntity().Index, 3u) << "reused once the iteration is over";
}

TEST(Filter, LeavingALoopEarlyEndsTheDeferral) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    for (int i = 0; i < 3; ++i) world.NewEntity().Get<A>();
    for (int i : filter) {
        (void)i;
        // Leaving the loop destroys its iterators, and that has to end the deferral; otherwise the
        // entity added next would stay pending and the count would remain 3.
        break;
    }
    world.NewEntity().Get<A>();
    EXPECT_EQ(filter.Count(), 4);
    try {
        for (int i : filter) {
            (void)i;
            // Stack unwinding destroys the iterators in the same way, so the destroy after the
            // catch takes effect at once.
            throw std::runtime_error("stop");
        }
    } catch (const std::runtime_error&) {
    }
    filter.GetEntity(0).Destroy();
    EXPECT_EQ(filter.Count(), 3);
}

TEST(Filter, RemovingATypeFromEveryEntityEmptiesItsFiltersAlsoDuringAnIteration) {
    // The same checks run with the bulk removal inside and outside a loop, as the end state must
    // not depend on it.
    for (bool iterating : {false, true}) {
        SCOPED_TRACE(iterating ? "during an iteration" : "outside iterations");
        World world;
        auto signals = world.GetFilter<Inc<A>>();
        auto both = world.GetFilter<Inc<A, B>>();
        auto withoutA = world.GetFilter<Inc<B>, Exc<A>>();
        for (int i = 0; i < 6; ++i) {
            Entity e = world.NewEntity();
            e.Get<A>().Value = i;
            // Odd entities survive the loss of A thanks to B and then match withoutA; 0, 2 and 4
            // have nothing left.
            if (i % 2) e.Get<B>();
        }
        int visited = 0;
        if (iterating) {
            for (int i : signals) {
                ++visited;
                // Happens on the second visit, so the loop has seen the values 0 and 1 and must
                // find nothing more.
                if (signals.Get1(i).Value == 1) world.DelAll<A>();
            }
        } else {
            world.DelAll<A>();
        }
        EXPECT_EQ(visited, iterating ? 2 : 0) << "entries removed ahead are not visited";
        EXPECT_TRUE(signals.IsEmpty());
        EXPECT_TRUE(both.IsEmpty());
        EXPECT_EQ(Indices(withoutA), (std::vector<uint32_t>{1, 3, 5}));
        EXPECT_EQ(world.EntityCount(), 3u) << "entities left empty are destroyed";
        // A new member must be listed normally after a bulk removal.
        Entity again = world.NewEntity();
        again.Get<A>();
        EXPECT_EQ(signals.Count(), 1);
    }
}

TEST(Filter, ManyChangesKeepTheListExact) {
    // A longer mixed history checked against a brute-force recount.
    World world;
    auto filter = world.GetFilter<Inc<A, B>, Exc<C>>();
    std::vector<Entity> e;
    for (int i = 0; i < 300; ++i) e.push_back(world.NewEntity());
    uint32_t random = 1;
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 60; ++k) {
            // A fixed start and plain unsigned arithmetic, which wraps, give the same 2400 changes
            // on every run, so a failure can be repeated.
            random = random * 1664525u + 1013904223u;
            Entity& target = e[(random >> 8) % e.size()];
            // The target may have died by a destroy or by losing its last component. The reference
            // writes the new handle back into e, so the recount below covers it.
            if (!target.IsAlive()) target = world.NewEntity();
            switch ((random >> 4) % 7) {
            case 0:
                target.Get<A>();
                break;
            case 1:
                target.Get<B>();
                break;
            case 2:
                target.Get<C>();
                break;
            case 3:
                target.Del<A>();
                break;
            case 4:
                target.Del<B>();
                break;
            case 5:
                target.Del<C>();
                break;
            default:
                target.Destroy();
                break;
            }
        }
        std::vector<uint32_t> expected;
        // IsAlive is tested first, so Has is not called on a dead handle. The members are then
        // sorted, because the replacements in e do not follow index order.
        for (Entity x : e)
            if (x.IsAlive() && x.Has<A>() && x.Has<B>() && !x.Has<C>()) expected.push_back(x.Index);
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(Indices(filter), expected) << "round " << round;
        for (int i : filter) {
            // Comparing addresses is stricter than comparing values: the filter must return the
            // entity's own component. Get adds nothing here, since each listed entity already has
            // both types.
            EXPECT_EQ(&filter.Get1(i), &filter.GetEntity(i).Get<A>());
            EXPECT_EQ(&filter.Get2(i), &filter.GetEntity(i).Get<B>());
        }
    }
}

TEST(Filter, SingleTypeFiltersFollowAddRemoveAndReaddBeforeTheNextLook) {
    // A filter over one type takes its members from the pool while it has nothing listed.
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    std::vector<Entity> e;
    for (int i = 0; i < 6; ++i) {
        e.push_back(world.NewEntity());
        e.back().Get<X>();
    }
    e[4].Get<A>().Value = 4;
    e[1].Get<A>().Value = 1;
    // Entity 3 gains and loses A before anyone looks at the filter, so it must not be listed.
    // Entity 5 does the same and gains it again, so it must be listed once.
    e[3].Get<A>();
    e[3].Del<A>();
    e[5].Get<A>();
    e[5].Del<A>();
    e[5].Get<A>().Value = 5;
    EXPECT_EQ(Indices(filter), (std::vector<uint32_t>{1, 4, 5}));
    e[4].Del<A>();
    e[4].Get<A>().Value = 44; // out and back in before the list is looked at: listed once
    e[0].Get<A>();
    e[0].Del<A>();
    EXPECT_EQ(Indices(filter), (std::vector<uint32_t>{1, 4, 5}));
    // Position 1 is entity 4, and it must reach the new component holding 44, not the one it had
    // before.
    EXPECT_EQ(filter.Get1(1).Value, 44);
    world.DelAll<A>();
    EXPECT_TRUE(filter.IsEmpty());
    // After the bulk removal the list must fill again from this single addition.
    e[2].Get<A>().Value = 2;
    ASSERT_EQ(filter.Count(), 1);
    EXPECT_EQ(filter.Get1(0).Value, 2);
}

TEST(Filter, SingleTypeFilterListsAnEntityOnceAfterAddRemoveAndReaddWithOthersListed) {
    World world;
    auto filter = world.GetFilter<Inc<A>>();
    std::vector<Entity> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(world.NewEntity());
        e.back().Get<X>();
    }
    e[0].Get<A>();
    // Looking at the count while e[0] is a member gives the filter something listed, unlike the
    // test above, which starts its changes from an empty list.
    ASSERT_EQ(filter.Count(), 1);
    for (int round = 0; round < 3; ++round) {
        // In the second and third rounds e[2] still has A from the round before, so this Get
        // returns the existing component and the delete is what takes it out.
        e[2].Get<A>();
        e[2].Del<A>();
        e[2].Get<A>().Value = round;
    }
    EXPECT_EQ(Indices(filter), (std::vector<uint32_t>{0, 2}));
    EXPECT_EQ(filter.Get1(1).Value, 2);
}

// A filter over one tag counts its pool until its list is first needed, and its count stays that of the
// list while it is iterated.
TEST(Filter, SingleTagFilterCountsItsPoolAndStaysStableWhileIterated) {
    World world;
    auto tagged = world.GetFilter<Inc<X>>();
    std::vector<Entity> e;
    for (int i = 0; i < 10; ++i) {
        e.push_back(world.NewEntity());
        // A second component keeps each entity alive when its tag is removed.
        e.back().Get<A>();
    }
    for (int i = 0; i < 10; i += 2) e[static_cast<std::size_t>(i)].Get<X>();
    EXPECT_EQ(tagged.Count(), 5);
    // One leaves and one joins, so the count stays at 5 while the members become 0, 2, 5, 6 and 8.
    // Comparing counts alone would not notice the change.
    e[4].Del<X>();
    e[5].Get<X>();
    EXPECT_EQ(tagged.Count(), 5);
    int visited = 0;
    for (int i : tagged) {
        if (visited == 0) {
            // The pool now holds six tags, yet the count has to stay at 5, because the loop
            // positions refer to the list.
            e[7].Get<X>(); // joins at the end of the loop
            EXPECT_EQ(tagged.Count(), 5);
        }
        ++visited;
        EXPECT_TRUE(tagged.GetEntity(i).Has<X>());
    }
    EXPECT_EQ(visited, 5);
    EXPECT_EQ(Indices(tagged), (std::vector<uint32_t>{0, 2, 5, 6, 7, 8}));
    world.DelAll<X>();
    EXPECT_EQ(tagged.Count(), 0);
    // Entity 1 never had the tag, so finding it alone shows that nothing from before the bulk
    // removal remains.
    e[1].Get<X>();
    EXPECT_EQ(Indices(tagged), (std::vector<uint32_t>{1}));
}

TEST(Filter, ComponentsAreFoundAcrossPagesAndScatteredSlots) {
    // Enough entities for several storage pages, components added in an order that scatters the slots,
    // then holes punched in: every access must land on the entity's own component.
    World world;
    auto both = world.GetFilter<Inc<A, B>>();
    auto single = world.GetFilter<Inc<B>>();
    std::vector<Entity> e;
    const int count = 20000;
    for (int i = 0; i < count; ++i) e.push_back(world.NewEntity());
    // A is added in entity order, so its slots run with the indices, unlike those of B below.
    for (int i = 0; i < count; ++i) e[static_cast<std::size_t>(i)].Get<A>().Value = i;
    for (int i = count - 1; i >= 0; --i) // B slots run against the entity order in the second half
        if (i >= count / 2 || i % 3 != 0) e[static_cast<std::size_t>(i)].Get<B>().Value = -i;
    for (int i = 0; i < count / 2; i += 3) e[static_cast<std::size_t>(i)].Get<B>().Value = -i;
    // Deleting every seventh B and then restoring every fourteenth leaves real gaps and also puts
    // some components into reused slots.
    for (int i = 0; i < count; i += 7) e[static_cast<std::size_t>(i)].Del<B>();
    for (int i = 0; i < count; i += 14) e[static_cast<std::size_t>(i)].Get<B>().Value = -i;
    int visited = 0;
    for (int i : both) {
        const Entity owner = both.GetEntity(i);
        // A wrong slot or page would give some other entity's component, which the address
        // comparison catches.
        ASSERT_EQ(&both.Get1(i), &owner.Get<A>());
        ASSERT_EQ(&both.Get2(i), &owner.Get<B>());
        ++visited;
    }
    EXPECT_EQ(visited, both.Count());
    visited = 0;
    for (int i : single) {
        ASSERT_EQ(&single.Get1(i), &single.GetEntity(i).Get<B>());
        ++visited;
    }
    EXPECT_EQ(visited, single.Count());
    // Random access, backwards, as a plain loop may do.
    for (int i = both.Count() - 1; i >= 0; i -= 97) {
        // Entity i was created i-th in a new world, so its index equals i; A holds i and B holds
        // -i, which lets plain values confirm the owner.
        ASSERT_EQ(both.Get1(i).Value, static_cast<int>(both.GetEntity(i).Index));
        ASSERT_EQ(-both.Get2(i).Value, static_cast<int>(both.GetEntity(i).Index));
    }
    for (int i = single.Count() - 1; i >= 0; i -= 89)
        ASSERT_EQ(-single.Get1(i).Value, static_cast<int>(single.GetEntity(i).Index));
    // Multiples of 7 below 20000 number 2858 and multiples of 14 number 1429, so 20000 - 2858 +
    // 1429 = 18571 entities have both.
    EXPECT_EQ(both.Count(), count - (count / 7 + 1) + (count / 14 + 1));
}

TEST(Filter, SingleTypeEntityReaddedDuringAnIterationKeepsItsPlaceWithItsNewComponent) {
    World world;
    auto filter = world.GetFilter<Inc<B>>();
    std::vector<Entity> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(world.NewEntity());
        e.back().Get<B>().Value = i;
        e.back().Get<X>();
    }
    std::vector<int> seen;
    for (int i : filter) {
        seen.push_back(filter.Get1(i).Value);
        if (filter.Get1(i).Value == 0) {
            e[2].Del<B>();
            // B is the filter's one included type, so this entity does join, unlike the similar
            // newcomer in the two-type test.
            world.NewEntity().Get<B>().Value = 7; // takes e[2]'s old slot, joins after the loop
            e[2].Get<B>().Value = 42;
            // The tag keeps the entity alive, but without B it leaves the filter for good. The
            // final members are entities 0, 1, 2 and the newcomer 4, so position 3 holds 7.
            e[3].Del<B>(); // leaves ahead: not visited
        }
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 42}));
    EXPECT_EQ(filter.Count(), 4);
    EXPECT_EQ(filter.Get1(2).Value, 42);
    EXPECT_EQ(filter.Get1(3).Value, 7);
}

} // namespace
} // namespace wh::ecs

namespace wh::ecs {
namespace {

// ForEach walks with the range-for's rules; these cases compare the two on the same changes.
TEST(FilterForEach, VisitsWhatTheRangeForVisitsUnderChanges) {
    struct Case {
        const char* Name;
        // Called for the visited entity; may change the world.
        void (*Change)(World& world, std::vector<Entity>& entities, int visitedValue);
    };
    const Case cases[] = {
        {"no change", [](World&, std::vector<Entity>&, int) {}},
        {"removes the entity ahead",
         [](World&, std::vector<Entity>& es, int v) {
             // Checks the bounds first, since the last entity has none after it, and then that the
             // neighbour is still alive.
             if (v + 1 < static_cast<int>(es.size()) && es[v + 1].IsAlive()) es[v + 1].Del<B>();
         }},
        {"removes itself", [](World&, std::vector<Entity>& es, int v) { es[v].Del<A>(); }},
        {"destroys every third",
         [](World&, std::vector<Entity>& es, int v) {
             if (v % 3 == 0) es[v].Destroy();
         }},
        {"adds a new member",
         [](World& w, std::vector<Entity>&, int v) {
             if (v == 5) {
                 // Joins the filter after the walk, so neither way of walking may visit the value
                 // 1000, but both final counts include it.
                 Entity e = w.NewEntity();
                 e.Get<A>().Value = 1000;
                 e.Get<B>();
             }
         }},
        {"removes one and puts it back",
         [](World&, std::vector<Entity>& es, int v) {
             // Entity 40 lies ahead of the walk, so it has to be visited once, in its old place.
             if (v == 10 && es[40].IsAlive()) {
                 es[40].Del<B>();
                 es[40].Get<B>().Value = 7;
             }
         }},
        {"puts many back (the run table grows under the walk)",
         [](World&, std::vector<Entity>& es, int v) {
             if (v != 0) return;
             // Pairs swap their B slots (the last slot freed is reused first), splitting the runs.
             for (int k = 2; k + 3 < 100; k += 6) {
                 // Swaps pairs that both hold B. In the first layout these run from 2 and 5 up to
                 // 56 and 59; beyond 64 each k + 3 is odd and has no B.
                 if (!es[k].Has<B>() || !es[k + 3].Has<B>()) continue;
                 es[k].Del<B>();
                 es[k + 3].Del<B>();
                 es[k].Get<B>().Value = k;
                 es[k + 3].Get<B>().Value = k + 3;
             }
         }},
    };
    // Which entities get a B: 64 members in one long run, then a stretch of short runs over close entities
    // (every other one lacks B); or members far apart (each a run of its own, walked through the run table).
    struct Layout {
        const char* Name;
        bool (*HasB)(int i);
    };
    // The first layout has 82 members: 0 to 63 and then the even ones. The second has 14: the
    // multiples of 9, plus 40 and 41, which form a run of two.
    const Layout layouts[] = {
        {"long run then close short runs", [](int i) { return i < 64 || i % 2 == 0; }},
        {"scattered members", [](int i) { return i % 9 == 0 || i == 40 || i == 41; }},
    };
    for (const Layout& layout : layouts)
        for (const Case& c : cases) {
            std::vector<int> seen[2];
            for (int pass = 0; pass < 2; ++pass) {
                // Each pass needs a world of its own, because the changes made by the first walk
                // would alter the second.
                World world;
                std::vector<Entity> entities;
                for (int i = 0; i < 100; ++i) {
                    Entity e = world.NewEntity();
                    // The value equals the position in entities, so a Change function can use the
                    // visited value as an index.
                    e.Get<A>().Value = i;
                    if (layout.HasB(i)) e.Get<B>();
                    entities.push_back(e);
                }
                auto filter = world.GetFilter<Inc<A, B>>();
                if (pass == 0) {
                    for (int i : filter) {
                        // Copied before the change runs, as that may delete the very component it
                        // was read from.
                        const int v = filter.Get1(i).Value;
                        seen[0].push_back(v);
                        c.Change(world, entities, v);
                    }
                } else {
                    filter.ForEach([&](A& a, B&) {
                        seen[1].push_back(a.Value);
                        // The value is passed by copy, so the callback no longer needs the
                        // reference once the change has removed or destroyed the entity.
                        c.Change(world, entities, a.Value);
                    });
                }
                // After the walk the filter holds the same entities either way.
                seen[pass].push_back(-filter.Count());
            }
            // One comparison covers which entities were visited, their order and the count left
            // afterwards, which is appended with a minus sign.
            EXPECT_EQ(seen[1], seen[0]) << layout.Name << ": " << c.Name;
        }
}

// Every way ForEach reaches a component (long runs crossing storage pages, short runs over close entities
// through the sparse arrays, scattered runs through the run table, a tag first) lands on the visited
// entity's own component, and visits what the range-for visits.
TEST(FilterForEach, ReachesEachEntitysOwnComponentsOnEveryPath) {
    World world;
    std::vector<Entity> e;
    const int count = 6000;
    for (int i = 0; i < count; ++i) {
        e.push_back(world.NewEntity());
        e.back().Get<A>().Value = i;
    }
    for (int i = 0; i < count; ++i) {
        const bool longRuns = i < 3000;                  // across several pages
        const bool closeShort = i >= 3000 && i < 4500;   // two of every three
        const bool scattered = i >= 4500 && i % 37 == 0; // far apart
        // The three stretches are cut so that one walk meets long runs, runs of two and isolated
        // members in turn.
        if (longRuns || (closeShort && i % 3 != 0) || scattered) {
            e[static_cast<std::size_t>(i)].Get<B>().Value = -i;
            e[static_cast<std::size_t>(i)].Get<X>();
        }
    }
    // B's slots follow the entity order; C's run against it in the second half, cutting the runs there.
    for (int i = count - 1; i >= count / 2; --i) e[static_cast<std::size_t>(i)].Get<C>().Value = i;
    // Added after the second half, in entity order, so C has long runs here while the runs of the
    // second half are broken by C alone.
    for (int i = 0; i < count / 2; ++i) e[static_cast<std::size_t>(i)].Get<C>().Value = i;

    auto abc = world.GetFilter<Inc<A, B, C>>();
    std::vector<uint32_t> walked;
    abc.ForEach([&](A& a, B& b, C& c) {
        // Looks the owner up from the value in A, which equals the entity index, so the check does
        // not rely on the walk's own idea of the current entity.
        const Entity owner = world.HandleOf(static_cast<uint32_t>(a.Value));
        // A failing ASSERT returns from the callback alone and the walk goes on; the index is then
        // not recorded, so the comparison after the walk fails as well.
        ASSERT_EQ(&a, &owner.Get<A>());
        ASSERT_EQ(&b, &owner.Get<B>());
        ASSERT_EQ(&c, &owner.Get<C>());
        walked.push_back(owner.Index);
    });
    EXPECT_EQ(walked, Indices(abc));

    auto tagFirst = world.GetFilter<Inc<X, A>>();
    walked.clear();
    // X holds no data, so the check is on A: a tag in first place must not shift the component
    // that follows it.
    tagFirst.ForEach([&](X&, A& a) {
        ASSERT_EQ(&a, &world.HandleOf(static_cast<uint32_t>(a.Value)).Get<A>());
        walked.push_back(static_cast<uint32_t>(a.Value));
    });
    EXPECT_EQ(walked, Indices(tagFirst));
    // 3000 from the long run, 1000 from two in every three of 1500, and 41 multiples of 37 from
    // 4514 to 5994.
    EXPECT_EQ(walked.size(), std::size_t{3000 + 1000 + 41});
}

// A callback object keeps the state it gathers, whichever way the walk takes (long runs walk a private
// copy of it and hand its state back).
TEST(FilterForEach, ACallbackObjectKeepsItsStateAcrossTheWalk) {
    struct Tally {
        int Visits = 0;
        long Sum = 0;
        void operator()(A& a, B&) {
            ++Visits;
            Sum += a.Value;
        }
    };
    World world;
    long expected = 0;
    for (int i = 0; i < 300; ++i) {
        Entity e = world.NewEntity();
        e.Get<A>().Value = i;
        // Gives 200 members in a row and 20 more at 200, 205 up to 295, so the tally should see
        // 220 visits and a sum of 24850.
        if (i < 200 || i % 5 == 0) { // a long run, then scattered members
            e.Get<B>();
            expected += i;
        }
    }
    auto filter = world.GetFilter<Inc<A, B>>();
    Tally tally;
    // Passed as a named object, so the totals must be in tally itself when ForEach returns, even
    // if part of the walk used a copy.
    filter.ForEach(tally);
    EXPECT_EQ(tally.Visits, filter.Count());
    EXPECT_EQ(tally.Sum, expected);
    int calls = 0;
    // This lambda counts through a reference, so copying it does no harm; it covers the other
    // common kind of callback.
    filter.ForEach([&calls](A&, B&) { ++calls; });
    EXPECT_EQ(calls, filter.Count());
}

TEST(FilterForEach, PassesTagsAndMutableComponents) {
    World world;
    for (int i = 0; i < 20; ++i) {
        Entity e = world.NewEntity();
        e.Get<A>().Value = i;
        e.Get<X>();
    }
    auto filter = world.GetFilter<Inc<A, X>>();
    // The reference leads to the stored component, so the doubling must be visible to the
    // range-for below: 0 to 19 add up to 190, and to 380 afterwards.
    filter.ForEach([](A& a, X&) { a.Value *= 2; });
    int sum = 0;
    for (int i : filter) sum += filter.Get1(i).Value;
    EXPECT_EQ(sum, 2 * (19 * 20 / 2));
}

} // namespace
} // namespace wh::ecs
