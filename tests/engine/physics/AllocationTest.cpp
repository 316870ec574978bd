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

// Static colliders that were still moving when the grid was first built (pickups bobbing as a level
// spawns) settle later and join it in one rebuild, which then needs many times the cells it had: the grid
// was sized for them when it was first built.
TEST_F(PhysicsFixture, StaticCollidersSettlingLaterJoinTheGridWithoutAllocating) {
    for (int i = 0; i < 100; ++i) {
        const int row = i / 10;
        Box(Make("Wall", {static_cast<float>(i % 10) * 2, 0.5f, static_cast<float>(row) * 2}), {1, 1, 1});
    }
    std::vector<scene::SceneObject*> pickups;
    for (int i = 0; i < 700; ++i) {
        const int row = i / 35;
        scene::SceneObject& o =
            Make("Pickup", {static_cast<float>(i % 35) * 6, 0.5f, 40 + static_cast<float>(row) * 6});
        Box(o, {1, 1, 1}, true);
        pickups.push_back(&o);
    }
    for (int frame = 0; frame < 20; ++frame) { // the walls settle into the grid; the pickups bob
        for (scene::SceneObject* o : pickups) {
            Vector3 p = o->GetTransform().Position();
            p.y = 0.5f + 0.1f * static_cast<float>(frame % 2);
            o->GetTransform().SetPosition(p);
        }
        StepFrame();
    }
    testsupport::AllocationCount count;
    for (int frame = 0; frame < 20; ++frame) StepFrame(); // the pickups rest, settle and join the grid
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_EQ(world.ColliderCount(), 800u);
}

// A ragdoll coming on: kinematic bodies turn dynamic, fall and land. The solver's lists of dynamic bodies
// and of contacts were sized when the bodies were added and the pairs found.
TEST_F(PhysicsFixture, KinematicBodiesTurningDynamicAllocateNothing) {
    Box(Make("Ground", {0, -0.5f, 0}), {100, 1, 100});
    std::vector<Rigidbody*> parts;
    for (int i = 0; i < 11; ++i) {
        scene::SceneObject& o =
            Make("Part", {static_cast<float>(i) * 0.3f, 0.4f + 0.1f * static_cast<float>(i), 0});
        parts.push_back(&Body(o, true));
        Sphere(o, 0.2f);
    }
    for (int frame = 0; frame < 30; ++frame) StepFrame();
    testsupport::AllocationCount count;
    for (Rigidbody* part : parts) part->IsKinematic = false;
    for (int frame = 0; frame < 120; ++frame) StepFrame();
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_LT(parts[10]->GetTransform().Position().y, 0.5f) << "the parts fell";
    EXPECT_GT(world.ContactCount(), 0u) << "and landed";
}

} // namespace
} // namespace wh::physics::test
