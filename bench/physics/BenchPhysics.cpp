// One physics step of a level-sized scene: N colliders of which 200 move (kinematic bodies moved by their
// transforms, as walkers and cars are; half carry a contact trigger like the player's) and 50 are static
// pickup triggers. The movers' triggers touch what they pass, so contacts begin, continue and end.
//
// `Step/N` is our world on a road of one length, so more colliders stand closer together and the movers
// touch more; `StepLongRoad/N` lengthens the road with N, the standing colliders as dense as in
// `Step/5000`, so what grows is only what stands. `BulletStep/N` and `BulletStepLongRoad/N`, when the
// benchmark is built with Bullet, are the same scenes in a btCollisionWorld over a btDbvtBroadphase, their
// touching pairs diffed into begin / continue / end the same way. All run in one program, so the ratios
// printed at the end are free of the machine's load.
#include "bench/physics/BenchScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

#if WH_BENCH_BULLET
#include "bench/physics/BulletScene.h"
#endif

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace wh;
using bench::physics::SceneDesc;
using bench::physics::ShapeKind;

class Counter : public scene::Behaviour {
public:
    int64_t Seen = 0;
    void OnTriggerBegin(const scene::TriggerContact&) override { ++Seen; }
    void OnTriggerContinue(const scene::TriggerContact&) override { ++Seen; }
    void OnTriggerEnd(const scene::TriggerContact&) override { ++Seen; }
};

physics::Collider& AddCollider(scene::SceneObject& o, const bench::physics::ColliderDesc& desc) {
    physics::Collider* c = nullptr;
    switch (desc.Kind) {
    case ShapeKind::Box:
        c = &o.AddComponent<physics::BoxCollider>();
        static_cast<physics::BoxCollider*>(c)->SetSize(desc.Size);
        break;
    case ShapeKind::Sphere:
        c = &o.AddComponent<physics::SphereCollider>();
        static_cast<physics::SphereCollider*>(c)->SetRadius(desc.Radius);
        break;
    case ShapeKind::Capsule: {
        auto& capsule = o.AddComponent<physics::CapsuleCollider>();
        capsule.SetRadius(desc.Radius);
        capsule.SetHeight(desc.Height);
        c = &capsule;
        break;
    }
    }
    c->SetIsTrigger(desc.Trigger);
    return *c;
}

void RunOurs(benchmark::State& state, const SceneDesc& desc) {
    Log::SetConsoleEnabled(false);
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    physics::PhysicsWorld& world = physics::Install(engine);
    std::vector<Counter*> counters;
    for (const auto& s : desc.Statics) {
        scene::SceneObject& o = runtime.CreateObject("Static");
        o.GetTransform().SetPosition(s.Position);
        AddCollider(o, s.Shape);
        if (s.Shape.Trigger) counters.push_back(&o.AddComponent<Counter>());
    }
    std::vector<scene::SceneObject*> movers;
    for (const auto& m : desc.Movers) {
        scene::SceneObject& o = runtime.CreateObject("Mover");
        o.GetTransform().SetPosition(m.Position);
        o.AddComponent<physics::Rigidbody>().IsKinematic = true;
        AddCollider(o, m.Shape);
        counters.push_back(&o.AddComponent<Counter>());
        movers.push_back(&o);
    }
    int64_t step = 0;
    auto advance = [&] {
        for (size_t i = 0; i < movers.size(); ++i) {
            scene::Transform& t = movers[i]->GetTransform();
            t.SetPosition(bench::physics::Advance(t.Position(), i, step, desc.RoadLength));
        }
        world.Step(bench::physics::StepSeconds);
        ++step;
    };
    for (int i = 0; i < bench::physics::WarmUpSteps; ++i) advance(); // the statics settle into the grid
    int64_t seenBefore = 0;
    for (const Counter* c : counters) seenBefore += c->Seen;
    for (auto _ : state) advance();
    int64_t seen = -seenBefore;
    for (const Counter* c : counters) seen += c->Seen;
    state.counters["contacts"] = static_cast<double>(world.ContactCount());
    state.counters["events/step"] = static_cast<double>(seen) / static_cast<double>(state.iterations());
}

void Step(benchmark::State& state) {
    RunOurs(state, bench::physics::MakeScene(static_cast<int>(state.range(0))));
}
void StepLongRoad(benchmark::State& state) {
    RunOurs(state, bench::physics::MakeLongRoadScene(static_cast<int>(state.range(0))));
}

#if WH_BENCH_BULLET
void RunBullet(benchmark::State& state, const SceneDesc& desc) {
    bench::physics::BulletScene scene(desc);
    int64_t step = 0;
    for (int i = 0; i < bench::physics::WarmUpSteps; ++i) scene.Advance(step++);
    const int64_t eventsBefore = scene.Events();
    for (auto _ : state) scene.Advance(step++);
    state.counters["contacts"] = static_cast<double>(scene.ContactCount());
    state.counters["events/step"] =
        static_cast<double>(scene.Events() - eventsBefore) / static_cast<double>(state.iterations());
}
void BulletStep(benchmark::State& state) {
    RunBullet(state, bench::physics::MakeScene(static_cast<int>(state.range(0))));
}
void BulletStepLongRoad(benchmark::State& state) {
    RunBullet(state, bench::physics::MakeLongRoadScene(static_cast<int>(state.range(0))));
}
BENCHMARK(BulletStep)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BulletStepLongRoad)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
#endif

BENCHMARK(Step)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);
BENCHMARK(StepLongRoad)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Reports as the console does and keeps each run's time per step for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Micros;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                Micros[r.benchmark_name()] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

void PrintRatios(const std::map<std::string, double>& micros) {
    auto find = [&](const std::string& name) {
        auto it = micros.find(name);
        return it == micros.end() ? -1.0 : it->second;
    };
    struct Family {
        const char* Ours;
        const char* Bullet;
        std::vector<const char*> Sizes;
    };
    for (const Family& f : {Family{"Step", "BulletStep", {"1000", "5000", "20000"}},
                            Family{"StepLongRoad", "BulletStepLongRoad", {"5000", "20000"}}}) {
        std::printf("\n%-20s %12s %12s %14s\n", f.Ours, "ours (us)", "Bullet (us)", "Bullet / ours");
        for (const char* n : f.Sizes) {
            const double ours = find(std::string(f.Ours) + "/" + n);
            const double bullet = find(std::string(f.Bullet) + "/" + n);
            if (ours < 0) continue;
            if (bullet < 0)
                std::printf("%-20s %12.1f %12s %14s\n", n, ours, "-", "-");
            else
                std::printf("%-20s %12.1f %12.1f %13.2fx\n", n, ours, bullet, bullet / ours);
        }
        const std::string small = std::string(f.Ours) + "/5000", large = std::string(f.Ours) + "/20000";
        if (find(small) > 0 && find(large) > 0)
            std::printf("%s / %s: %.2f\n", large.c_str(), small.c_str(), find(large) / find(small));
    }
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintRatios(reporter.Micros);
    return 0;
}
