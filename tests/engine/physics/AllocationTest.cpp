// Counts heap allocations during steady-state frames: contacts continuing, bodies moving and resting.
#include "PhysicsFixture.h"

#include "tests/support/CountAllocations.h"

#include <cmath>
#include <optional>

namespace wh::physics::test {
namespace {

class Counter : public scene::Behaviour {
public:
    int Begins = 0, Continues = 0, Collisions = 0;
    void OnTriggerBegin(const scene::TriggerContact&) override { ++Begins; }
    void OnTriggerContinue(const scene::TriggerContact& c) override { Continues += c.Other ? 1 : 0; }
    void OnCollisionBegin(const scene::CollisionContact&) override { ++Collisions; }
};

TEST_F(PhysicsFixture, SteadyStateFramesAllocateNothing) {
    scene::SceneObject& ground = Make("Ground", {0, -0.5f, 0});
    Box(ground, {100, 1, 100});
    for (int i = 0; i < 300; ++i) {
        const int row = i / 20;
        scene::SceneObject& o =
            Make("Static", {static_cast<float>(i % 20) * 2, 0.5f, static_cast<float>(row) * 2});
        Box(o, {1, 1, 1}, i % 4 == 0);
    }
    std::vector<scene::SceneObject*> walkers;
    Counter* counter = nullptr;
    for (int i = 0; i < 20; ++i) {
        scene::SceneObject& o = Make("Walker", {static_cast<float>(i) * 2, 0.5f, 0});
        Body(o, true);
        Sphere(o, 0.6f, true);
        counter = &o.AddComponent<Counter>();
        walkers.push_back(&o);
    }
    scene::SceneObject& ball = Make("Ball", {5, 3, 5});
    Body(ball, false);
    Sphere(ball, 0.4f);
    std::optional<testsupport::AllocationCount> count;
    for (int frame = 0; frame < 400; ++frame) {
        if (frame == 300) count.emplace(); // the ball has long come to rest; walkers keep their contacts
        for (size_t i = 0; i < walkers.size(); ++i) {
            const float x = static_cast<float>(i) * 2 + 0.3f * std::sin(0.05f * static_cast<float>(frame));
            walkers[i]->GetTransform().SetPosition({x, 0.5f, 0});
        }
        StepFrame();
    }
    EXPECT_EQ(count->Stop(), 0);
    EXPECT_GT(counter->Continues, 100); // contacts really continued during the counted frames
    EXPECT_GT(world.ContactCount(), 20u);
}

} // namespace
} // namespace wh::physics::test
