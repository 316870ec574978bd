// Counts heap allocations made while a flag is set, through replaced global operators new and delete.
#include "engine/ecs/Ecs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
bool gCounting = false;
long gAllocations = 0;

void* Allocate(std::size_t size) {
    if (gCounting) ++gAllocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) {
    return Allocate(size);
}
void* operator new[](std::size_t size) {
    return Allocate(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace wh::ecs {
namespace {

struct Position {
    float X = 0;
};
struct Velocity {
    float X = 1;
};
struct Hit {
    int Damage = 0;
};
struct Frozen {};

long CountAllocations(void (*work)(void*), void* context) {
    gAllocations = 0;
    gCounting = true;
    work(context);
    gCounting = false;
    return gAllocations;
}

struct Mover : IRunSystem {
    void Inject(Injector& in) override { in(_movers); }
    void Run() override {
        for (int i : _movers) _movers.Get1(i).X += _movers.Get2(i).X;
    }
    Filter<Inc<Position, Velocity>, Exc<Frozen>> _movers;
};

// Every run hits a few entities (a one-frame component) and freezes or thaws one.
struct Hitter : IRunSystem {
    void Inject(Injector& in) override { in(_world)(_movers); }
    void Run() override {
        ++_frame;
        for (int i : _movers)
            if ((i + _frame) % 10 == 0) _movers.GetEntity(i).Get<Hit>().Damage = 3;
        Entity target = _movers.GetEntity(_frame % 10); // the same ten entities freeze and thaw
        if (target.Has<Frozen>())
            target.Del<Frozen>();
        else
            target.Get<Frozen>();
    }
    World* _world = nullptr;
    Filter<Inc<Position, Velocity>> _movers;
    int _frame = 0;
};

struct HitReader : IRunSystem {
    void Inject(Injector& in) override { in(_hits); }
    void Run() override {
        for (int i : _hits) Total += _hits.Get1(i).Damage;
    }
    Filter<Inc<Hit>> _hits;
    long Total = 0;
};

struct Pipeline {
    World world;
    Systems root{world};
    std::vector<Entity> entities;
    Pipeline() {
        for (int i = 0; i < 500; ++i) {
            Entity e = world.NewEntity();
            e.Get<Position>();
            e.Get<Velocity>();
            entities.push_back(e);
        }
        root.Add<Hitter>().Add<HitReader>().Add<Mover>().OneFrame<Hit>();
        root.Init();
        for (int i = 0; i < 50; ++i) root.Run(); // pools, filters and free lists reach their size
    }
};

TEST(Allocation, NoneInSteadyStateRuns) {
    Pipeline p;
    EXPECT_EQ(CountAllocations(
                  [](void* c) {
                      auto& pipeline = *static_cast<Pipeline*>(c);
                      for (int i = 0; i < 200; ++i) pipeline.root.Run();
                  },
                  &p),
              0);
}

TEST(Allocation, NoneInGetOfAnExistingComponentOrInIteration) {
    Pipeline p;
    EXPECT_EQ(CountAllocations(
                  [](void* c) {
                      auto& pipeline = *static_cast<Pipeline*>(c);
                      float sum = 0;
                      for (Entity e : pipeline.entities)
                          sum += e.Get<Position>().X + pipeline.world.Get<Velocity>(e).X;
                      auto filter = pipeline.world.GetFilter<Inc<Position, Velocity>>();
                      for (int i : filter) sum += filter.Get1(i).X;
                      for (int i : filter)
                          for (int j : filter) sum += filter.Get2(j).X * static_cast<float>(i);
                      EXPECT_GT(sum, 0);
                  },
                  &p),
              0);
}

// A loss puts a few components on the player and the round takes them off again: a filter over them
// empties and fills again. The freed slots come back in the reverse order, so the second fill lays the
// components out differently from the first (one run per entity, not one in all); once both layouts have
// been seen, nothing more is allocated.
struct RefillWorld {
    World world;
    std::vector<Entity> entities;
    Filter<Inc<Hit>> hits{world};
    Filter<Inc<Position, Hit>, Exc<Frozen>> hitMovers{world};
    RefillWorld() {
        for (int i = 0; i < 300; ++i) {
            Entity e = world.NewEntity();
            e.Get<Position>();
            entities.push_back(e);
        }
    }
    void FillAndEmpty() {
        for (Entity e : entities) e.Get<Hit>();
        EXPECT_EQ(hits.Count(), 300);
        EXPECT_EQ(hitMovers.Count(), 300);
        for (int i : hitMovers) static_cast<void>(hitMovers.Get2(i));
        for (Entity e : entities) e.Del<Hit>();
        EXPECT_EQ(hitMovers.Count(), 0);
        for (int i : hits) static_cast<void>(i);
    }
};

TEST(Allocation, NoneWhenAFilterEmptiesAndFillsAgain) {
    RefillWorld w;
    w.FillAndEmpty(); // pools and lists reach their size
    w.FillAndEmpty();
    EXPECT_EQ(CountAllocations(
                  [](void* c) {
                      for (int i = 0; i < 4; ++i) static_cast<RefillWorld*>(c)->FillAndEmpty();
                  },
                  &w),
              0);
}

TEST(Allocation, CounterSeesAllocations) {
    // The counter itself works: a growing vector allocates.
    EXPECT_GT(CountAllocations(
                  [](void*) {
                      std::vector<int> v;
                      for (int i = 0; i < 100; ++i) v.push_back(i);
                  },
                  nullptr),
              0);
}

} // namespace
} // namespace wh::ecs
