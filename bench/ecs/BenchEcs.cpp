// Entity-component framework benchmarks; each reports items processed, so figures read per entity/event.
#include "engine/ecs/Ecs.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

using namespace wh::ecs;

struct Position {
    float X = 0, Y = 0, Z = 0;
};
struct Velocity {
    float X = 0, Y = 0, Z = 0;
};
struct Health {
    float Value = 1;
};
struct Frozen {};
struct Tag {};
struct Event {};

std::vector<Entity> MakeMovers(World& world, int count) {
    std::vector<Entity> entities;
    entities.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        Entity e = world.NewEntity();
        e.Get<Position>() = {float(i), 0, 0};
        e.Get<Velocity>() = {1, 2, 3};
        entities.push_back(e);
    }
    return entities;
}

// A uniform index below count from a 32-bit random value.
std::size_t PickIndex(uint32_t random, int count) {
    return static_cast<std::size_t>((uint64_t{random} * static_cast<uint64_t>(count)) >> 32);
}

// The systems' update, through the filter's fastest walk.
template <class F> void Move(const F& filter, float dt) {
    filter.ForEach([dt](Position& p, const Velocity& v) {
        p.X += v.X * dt;
        p.Y += v.Y * dt;
        p.Z += v.Z * dt;
    });
}

// The same through the range-for over indices that most systems use.
template <class F> void MoveRangeFor(const F& filter, float dt) {
    for (int i : filter) {
        Position& p = filter.Get1(i);
        const Velocity& v = filter.Get2(i);
        p.X += v.X * dt;
        p.Y += v.Y * dt;
        p.Z += v.Z * dt;
    }
}

void Iterate2(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    MakeMovers(world, count);
    auto filter = world.GetFilter<Inc<Position, Velocity>>();
    for (auto _ : state) {
        Move(filter, 0.016f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Iterate2)->Arg(1000000);

void Iterate2RangeFor(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    MakeMovers(world, count);
    auto filter = world.GetFilter<Inc<Position, Velocity>>();
    for (auto _ : state) {
        MoveRangeFor(filter, 0.016f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(Iterate2RangeFor)->Arg(1000000);

// The floor for Iterate2: the same update over two plain arrays.
void PlainArrays(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    std::vector<Position> positions(count);
    std::vector<Velocity> velocities(count, Velocity{1, 2, 3});
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) {
            positions[i].X += velocities[i].X * 0.016f;
            positions[i].Y += velocities[i].Y * 0.016f;
            positions[i].Z += velocities[i].Z * 0.016f;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(PlainArrays)->Arg(1000000);

// Three included types and one excluded over 1 M entities, 1 % matching: every entity moves, every 50th
// has a health, every other one of those is frozen. The matches are scattered over the movers' pools.
struct SparseWorld {
    World world;
    std::vector<Entity> entities;
    std::vector<Entity> healthy; // the holders of a health, frozen or not
    int matches = 0;
    Filter<Inc<Position, Velocity, Health>, Exc<Frozen>> filter;

    explicit SparseWorld(int count) : entities(MakeMovers(world, count)) {
        for (int i = 0; i < count; i += 50) {
            Entity e = entities[static_cast<std::size_t>(i)];
            e.Get<Health>().Value = 0.5f;
            healthy.push_back(e);
            if (i % 100 == 0)
                e.Get<Frozen>();
            else
                ++matches;
        }
        filter = world.GetFilter<Inc<Position, Velocity, Health>, Exc<Frozen>>();
    }
    void Walk() const {
        filter.ForEach([](Position& p, const Velocity& v, const Health& h) {
            p.X += v.X * h.Value;
            p.Y += v.Y * h.Value;
            p.Z += v.Z * h.Value;
        });
    }
};

void SparseFilter(benchmark::State& state) {
    SparseWorld sparse(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        sparse.Walk();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * sparse.matches);
}
BENCHMARK(SparseFilter)->Arg(1000000);

// The same world with the filter kept packed: its members' components are the first slots of their pools.
// Repack runs every iteration as the frame loop runs it; nothing changed, so nothing moves.
void SparseFilterPacked(benchmark::State& state) {
    SparseWorld sparse(static_cast<int>(state.range(0)));
    sparse.filter.KeepPacked();
    sparse.world.Repack();
    for (auto _ : state) {
        sparse.world.Repack();
        sparse.Walk();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * sparse.matches);
}
BENCHMARK(SparseFilterPacked)->Arg(1000000);

// The cost of keeping it packed: each iteration 1 % of the matches' number of health holders (spread,
// starting one further each time) gain or lose the frozen tag, so about as many join as leave; then the
// repack and the walk. With `withMovers` the world also holds the movers' filter over the same pools (not
// walked here): each repack patches its run table where components moved.
void SparseChurnWith(benchmark::State& state, bool withMovers) {
    SparseWorld sparse(static_cast<int>(state.range(0)));
    Filter<Inc<Position, Velocity>> movers;
    if (withMovers) movers = sparse.world.GetFilter<Inc<Position, Velocity>>();
    sparse.filter.KeepPacked();
    sparse.world.Repack();
    const int toggles = sparse.matches / 100;
    const int holders = static_cast<int>(sparse.healthy.size());
    const int stride = holders / toggles;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (int k = 0; k < toggles; ++k) {
            Entity e = sparse.healthy[static_cast<std::size_t>((k * stride + frame % stride) % holders)];
            if (e.Has<Frozen>())
                e.Del<Frozen>();
            else
                e.Get<Frozen>();
        }
        sparse.world.Repack();
        sparse.Walk();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * sparse.matches);
}
void SparseFilterPackedChurn(benchmark::State& state) {
    SparseChurnWith(state, false);
}
void SparseFilterPackedChurnOverMovers(benchmark::State& state) {
    SparseChurnWith(state, true);
}
BENCHMARK(SparseFilterPackedChurn)->Arg(1000000);
BENCHMARK(SparseFilterPackedChurnOverMovers)->Arg(1000000);

// The floor for SparseFilter while components stay where they are: the same matches and update over plain
// arrays, each match's index and health position read from a list. Every match still reaches two cache
// lines of the movers' arrays that no other match shares.
void SparsePlainArrays(benchmark::State& state) {
    const std::size_t count = static_cast<std::size_t>(state.range(0));
    std::vector<Position> positions(count);
    std::vector<Velocity> velocities(count, Velocity{1, 2, 3});
    std::vector<Health> healths(count / 50, Health{0.5f});
    struct Match {
        uint32_t Index, HealthIndex;
    };
    std::vector<Match> matches;
    for (std::size_t i = 50; i < count; i += 100)
        matches.push_back({static_cast<uint32_t>(i), static_cast<uint32_t>(i / 50)});
    for (auto _ : state) {
        for (const Match& m : matches) {
            Position& p = positions[m.Index];
            const Velocity& v = velocities[m.Index];
            const float h = healths[m.HealthIndex].Value;
            p.X += v.X * h;
            p.Y += v.Y * h;
            p.Z += v.Z * h;
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(matches.size()));
}
BENCHMARK(SparsePlainArrays)->Arg(1000000);

// Picks the entities that change in one frame: `Spread` takes every 100th, starting one further each frame
// (even coverage, like events spread over a level); `Scattered` draws them at random (every change is a
// cache miss).
enum class Pick { Spread, Scattered };

struct Picker {
    Pick Mode;
    int Count;
    uint32_t Random = 12345;
    int Frame = 0;
    void NextFrame() { ++Frame; }
    std::size_t At(int k) {
        if (Mode == Pick::Spread) return static_cast<std::size_t>((k * 100 + Frame % 100) % Count);
        Random = Random * 1664525u + 1013904223u;
        return PickIndex(Random, Count);
    }
};

template <Pick Mode> void FilterChurnWith(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    std::vector<Entity> entities = MakeMovers(world, count);
    auto filter = world.GetFilter<Inc<Position, Velocity>, Exc<Frozen>>();
    const int churn = count / 100;
    Picker picker{Mode, count};
    for (auto _ : state) {
        picker.NextFrame();
        for (int k = 0; k < churn; ++k) {
            Entity e = entities[picker.At(k)];
            if (e.Has<Frozen>())
                e.Del<Frozen>();
            else
                e.Get<Frozen>();
        }
        Move(filter, 0.016f);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
void FilterChurn(benchmark::State& state) {
    FilterChurnWith<Pick::Spread>(state);
}
void FilterChurnScattered(benchmark::State& state) {
    FilterChurnWith<Pick::Scattered>(state);
}
BENCHMARK(FilterChurn)->Arg(100000);
BENCHMARK(FilterChurnScattered)->Arg(100000);

void AddRemoveTag(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    std::vector<Entity> entities = MakeMovers(world, count);
    for (auto _ : state) {
        for (Entity e : entities) e.Get<Tag>();
        for (Entity e : entities) e.Del<Tag>();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(AddRemoveTag)->Arg(100000);

void CreateDestroy(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    std::vector<Entity> entities;
    entities.reserve(static_cast<std::size_t>(count));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            Entity e = world.NewEntity();
            e.Get<Position>().X = float(i);
            e.Get<Velocity>().Y = 1;
            entities.push_back(e);
        }
        for (Entity e : entities) e.Destroy();
        entities.clear();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(CreateDestroy)->Arg(100000);

void GetExisting(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    std::vector<Entity> entities = MakeMovers(world, count);
    for (auto _ : state) {
        float sum = 0;
        for (Entity e : entities) sum += world.Get<Position>(e).X;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(GetExisting)->Arg(100000);

// A system that reacts to the event, as the game's systems do; the end group removes it.
struct EventCounter : IRunSystem {
    void Inject(Injector& in) override { in(_events); }
    void Run() override { Seen += _events.Count(); }
    Filter<Inc<Event>> _events;
    int64_t Seen = 0;
};

template <Pick Mode> void OneFrameWith(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    const int events = count / 100;
    World world;
    std::vector<Entity> entities = MakeMovers(world, count);
    Systems systems(world);
    systems.Add<EventCounter>().OneFrame<Event>();
    systems.Init();
    Picker picker{Mode, count};
    for (auto _ : state) {
        picker.NextFrame();
        for (int k = 0; k < events; ++k) entities[picker.At(k)].Get<Event>();
        systems.Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * events);
}
void OneFrame(benchmark::State& state) {
    OneFrameWith<Pick::Spread>(state);
}
void OneFrameScattered(benchmark::State& state) {
    OneFrameWith<Pick::Scattered>(state);
}
BENCHMARK(OneFrame)->Arg(100000);
// Every entity gets the event in the frame.
void OneFrameAll(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    World world;
    std::vector<Entity> entities = MakeMovers(world, count);
    Systems systems(world);
    systems.Add<EventCounter>().OneFrame<Event>();
    systems.Init();
    for (auto _ : state) {
        for (Entity e : entities) e.Get<Event>();
        systems.Run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(OneFrameAll)->Arg(100000);
BENCHMARK(OneFrameScattered)->Arg(100000);

} // namespace

BENCHMARK_MAIN();
