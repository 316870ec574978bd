// One physics step of a level-sized scene: 5,000 colliders of which 200 move (kinematic bodies moved by
// their transforms, as walkers and cars are; half carry a contact trigger like the player's) and 50 are
// static pickup triggers. The movers' triggers touch what they pass, so contacts begin, continue and end.
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using namespace wh;

class Counter : public scene::Behaviour {
public:
    int64_t Seen = 0;
    void OnTriggerBegin(const scene::TriggerContact&) override { ++Seen; }
    void OnTriggerContinue(const scene::TriggerContact&) override { ++Seen; }
    void OnTriggerEnd(const scene::TriggerContact&) override { ++Seen; }
};

void Step(benchmark::State& state) {
    Log::SetConsoleEnabled(false);
    const int total = static_cast<int>(state.range(0));
    const int moving = 200, triggers = 50;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    physics::PhysicsWorld& world = physics::Install(engine);
    uint32_t seed = 7;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
    };
    // A road 20 wide and 800 long, strewn with obstacles, props and pickups.
    const int statics = total - moving;
    for (int i = 0; i < statics; ++i) {
        scene::SceneObject& o = runtime.CreateObject("Static");
        o.GetTransform().SetPosition({next() * 20 - 10, next() * 2, next() * 800});
        if (i < triggers) {
            auto& c = o.AddComponent<physics::BoxCollider>();
            c.IsTrigger = true;
            o.AddComponent<Counter>();
        } else if (i % 3 == 0) {
            o.AddComponent<physics::BoxCollider>().Size = {0.5f + next(), 0.5f + next(), 0.5f + next()};
        } else if (i % 3 == 1) {
            o.AddComponent<physics::SphereCollider>().Radius = 0.3f + next() * 0.5f;
        } else {
            o.AddComponent<physics::CapsuleCollider>().Radius = 0.3f;
        }
    }
    std::vector<scene::SceneObject*> movers;
    for (int i = 0; i < moving; ++i) {
        scene::SceneObject& o = runtime.CreateObject("Mover");
        o.GetTransform().SetPosition({next() * 20 - 10, 1, next() * 800});
        o.AddComponent<physics::Rigidbody>().IsKinematic = true;
        auto& c = o.AddComponent<physics::CapsuleCollider>();
        c.Radius = 0.4f;
        c.IsTrigger = i % 2 == 0;
        o.AddComponent<Counter>();
        movers.push_back(&o);
    }
    int64_t step = 0;
    auto advance = [&] {
        for (size_t i = 0; i < movers.size(); ++i) {
            scene::Transform& t = movers[i]->GetTransform();
            const float a = 0.02f * static_cast<float>(step) + static_cast<float>(i);
            Vector3 p = t.Position() + Vector3(0.1f * std::cos(a), 0, 0.15f);
            if (p.z > 800) p.z -= 800; // round the road again
            t.SetPosition(p);
        }
        world.Step(0.02f);
        ++step;
    };
    for (int i = 0; i < 20; ++i) advance(); // the static colliders settle into the grid
    for (auto _ : state) advance();
    state.counters["contacts"] = static_cast<double>(world.ContactCount());
}

BENCHMARK(Step)->Arg(5000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
