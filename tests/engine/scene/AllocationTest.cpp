// Building, waking, starting and destroying objects adds no allocations of the runtime's own once its work
// lists have grown: what a steady stream of spawned and destroyed objects allocates is the objects alone.
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include "tests/support/CountAllocations.h"

#include <memory>
#include <vector>

namespace wh::scene {
namespace {

testsupport::AllocationCount* g_count = nullptr;
long g_objectAllocations = 0; // allocations made by creating objects and adding behaviours

SceneObject& Create(const char* name, SceneObject* parent) {
    const long before = g_count->Now();
    SceneObject& o = Engine::CurrentService<Runtime>().CreateObject(name, parent);
    g_objectAllocations += g_count->Now() - before;
    return o;
}

void Add(SceneObject& o, std::unique_ptr<Behaviour> b) {
    const long before = g_count->Now();
    o.AddBehaviour(std::move(b));
    g_objectAllocations += g_count->Now() - before;
}

struct Spawner : Behaviour {
    // A build of its own while the outer build wakes its objects, as an instantiating OnCreated does.
    void OnCreated() override {
        Runtime& runtime = Engine::CurrentService<Runtime>();
        runtime.BeginBuild();
        Create("nested", &Object());
        runtime.EndBuild();
    }
};

struct Mourner : Behaviour {
    // Destroys another object from inside a tear-down, as effects and level cleanup do.
    ObjectRef Other;
    void OnDestroyed() override {
        if (SceneObject* o = Other.Get()) Engine::CurrentService<Runtime>().DestroyImmediate(*o);
    }
};

TEST(SceneAllocation, BuildWakeAndDestroyReuseTheirWorkLists) {
    Engine engine;
    Runtime& runtime = Runtime::Install(engine);
    auto round = [&] {
        // The behaviours are made before counting: only the runtime and the objects are counted.
        std::vector<std::unique_ptr<Behaviour>> spawners;
        for (int i = 0; i < 3; ++i) spawners.push_back(std::make_unique<Spawner>());
        auto mourner = std::make_unique<Mourner>();
        Mourner& m = *mourner;
        testsupport::AllocationCount count;
        g_count = &count;
        g_objectAllocations = 0;
        runtime.BeginBuild();
        SceneObject& root = Create("root", nullptr);
        for (auto& s : spawners) Add(Create("child", &root), std::move(s));
        Add(root, std::move(mourner));
        runtime.EndBuild();
        m.Other = Create("other", nullptr);
        runtime.RunUpdate();
        runtime.Destroy(root);
        runtime.RunDestruction();
        const long overhead = count.Stop() - g_objectAllocations;
        g_count = nullptr;
        return overhead;
    };
    for (int i = 0; i < 4; ++i) round();
    EXPECT_EQ(round(), 0);
    EXPECT_EQ(runtime.ObjectCount(), 0u) << "root, children, nested and the other object all went";
}

} // namespace
} // namespace wh::scene
