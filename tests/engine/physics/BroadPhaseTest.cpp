// The static grid places each settled collider in one cell of the finest level it fits and grows queries by
// the largest member of each level, so every mix of sizes must still give each touching pair exactly once:
// colliders far apart in size, one slab under everything, colliders centred on cell boundaries, a scene
// deep along every axis. Movers of many sizes walk through each scene; every step is compared with a
// brute-force check of every pair.
#include "PhysicsFixture.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

namespace wh::physics::test {
namespace {

struct StaticDesc {
    Vector3 Position;
    Vector3 Size; // a box's
};

struct SizeMix {
    std::string Name;
    std::function<std::vector<StaticDesc>(const std::function<float()>& next)> Statics;
};

std::vector<SizeMix> Mixes() {
    return {
        {"one size on a lattice of cell boundaries",
         [](const auto&) {
             std::vector<StaticDesc> out;
             for (int x = -10; x < 10; ++x)
                 for (int z = -10; z < 10; ++z)
                     out.push_back({{static_cast<float>(x), 0, static_cast<float>(z)}, {1, 1, 1}});
             return out;
         }},
        {"sizes over three orders of magnitude",
         [](const auto& next) {
             std::vector<StaticDesc> out;
             for (int i = 0; i < 400; ++i) {
                 const float size = 0.05f * std::pow(1000.0f, next());
                 out.push_back({{next() * 40 - 20, next() * 2, next() * 40 - 20},
                                {size, size * (0.5f + next()), size * (0.5f + next())}});
             }
             return out;
         }},
        {"a slab under small props",
         [](const auto& next) {
             std::vector<StaticDesc> out{{{0, -0.5f, 0}, {200, 1, 200}}};
             for (int i = 0; i < 300; ++i)
                 out.push_back({{next() * 40 - 20, next(), next() * 40 - 20}, {0.3f, 0.3f, 0.3f}});
             return out;
         }},
        {"a volume deep along every axis",
         [](const auto& next) {
             std::vector<StaticDesc> out;
             for (int i = 0; i < 500; ++i)
                 out.push_back({{next() * 30 - 15, next() * 30 - 15, next() * 30 - 15},
                                {0.5f + next(), 0.5f + next(), 0.5f + next()}});
             return out;
         }},
    };
}

TEST(PhysicsBroadPhase, EveryTouchingPairIsReportedOnceWhateverTheMixOfSizes) {
    for (const SizeMix& mix : Mixes()) {
        SCOPED_TRACE(mix.Name);
        Engine engine;
        scene::Runtime& runtime = scene::Runtime::Install(engine);
        PhysicsWorld& world = Install(engine);
        uint32_t seed = 5;
        const std::function<float()> next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        PairSet reported;
        std::vector<Collider*> all;
        int index = 0;
        for (const StaticDesc& s : mix.Statics(next)) {
            scene::SceneObject& o = runtime.CreateObject("Static");
            o.GetTransform().SetPosition(s.Position);
            auto& box = o.AddComponent<BoxCollider>();
            box.SetSize(s.Size);
            box.SetIsTrigger(index++ % 2 == 0);
            o.AddComponent<PairRecorder>().Out = &reported;
            all.push_back(&box);
        }
        std::vector<scene::SceneObject*> movers;
        for (int i = 0; i < 24; ++i) {
            scene::SceneObject& o = runtime.CreateObject("Mover");
            o.GetTransform().SetPosition({next() * 30 - 15, next() * 2 - 1, next() * 30 - 15});
            o.AddComponent<Rigidbody>().IsKinematic = true;
            auto& sphere = o.AddComponent<SphereCollider>();
            sphere.SetRadius(0.05f + 3 * next() * next());
            sphere.SetIsTrigger(i % 2 == 0);
            o.AddComponent<PairRecorder>().Out = &reported;
            all.push_back(&sphere);
            movers.push_back(&o);
        }
        int compared = 0;
        for (int step = 0; step < 80; ++step) {
            for (size_t i = 0; i < movers.size(); ++i) {
                const float a = 0.07f * static_cast<float>(step) + static_cast<float>(i);
                scene::Transform& t = movers[i]->GetTransform();
                t.SetPosition(t.Position() +
                              Vector3(std::cos(a), 0.3f * std::sin(2 * a), std::sin(a)) * 0.3f);
            }
            reported.clear();
            engine.Frame(engine.Time().FixedDeltaTime);
            const PairSet expected = TouchingTriggerPairs(all);
            ASSERT_EQ(reported, expected) << "step " << step;
            // A pair found twice would be two contacts of one pair.
            ASSERT_EQ(world.ContactCount(), expected.size()) << "step " << step;
            compared += static_cast<int>(expected.size());
        }
        EXPECT_GT(compared, 200); // the scene really touches
    }
}

} // namespace
} // namespace wh::physics::test
