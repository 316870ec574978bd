/*
 * Runs small scenes through the fixed-step solver and checks where dynamic bodies end up: falling,
 * being pushed, sliding to rest, being held by distance joints and being moved out of overlaps.
 * Each scene is built with the fixture's helpers, stepped with StepFrame and judged by positions,
 * velocities and the events that Take returns. Results are compared with hand-computed physics,
 * within tolerances that leave room for stepping. A step lasts 0.02 seconds, so 50 steps are one
 * second. Ragdoll adds a jointed five-bone body shared by the first two tests.
 */
#include "PhysicsFixture.h"

#include "engine/core/Log.h"

namespace wh::physics::test {
namespace {

// A small ragdoll authored switched off (kinematic bodies, colliders off), as a character carries it.
class Ragdoll : public PhysicsFixture {
protected:
    // Borrowed pointers to one body part; the entry does not own the object or its components.
    struct Bone {
        scene::SceneObject* Object;
        Rigidbody* Body;
        Collider* Shape;
        // A sphere uses its radius. A leg uses 0.4, half its height of 0.8, which is the lowest
        // point only while the capsule is upright.
        float Bottom; // distance from the centre to the lowest point
    };

    Ragdoll() {
        // hips and chest below are references into this vector and are used after further bones
        // are added. Room for 8 covers the five bones, so no push reallocates and leaves those
        // references dangling.
        bones.reserve(8);
        ground = &Make("Ground", {0, -0.5f, 0});
        Box(*ground, {20, 1, 20});
        Record(*ground);
        root = &Make("Character", {0, 1, 0});
        Bone& hips = AddBone("Hips", {0, 2, 0}, root, 0.2f);
        Bone& chest = AddBone("Chest", {0, 2.5f, 0}, hips.Object, 0.2f);
        AddBone("Head", {0, 2.9f, 0}, chest.Object, 0.15f);
        for (float side : {-0.25f, 0.25f}) {
            scene::SceneObject& leg = Make(side < 0 ? "LegL" : "LegR", {side, 1.45f, 0}, hips.Object);
            auto& c = leg.AddComponent<CapsuleCollider>();
            c.SetRadius(0.1f);
            c.SetHeight(0.8f);
            bones.push_back({&leg, &Body(leg, true), &c, 0.4f});
        }
        for (auto& bone : bones) bone.Shape->SetEnabled(false);
        // Indices follow the order of creation: 0 hips, 1 chest, 2 head, 3 left leg, 4 right leg.
        // The chest and both legs hang from the hips, the head from the chest.
        Join(1, 0);
        Join(2, 1);
        Join(3, 0);
        Join(4, 0);
    }

    Bone& AddBone(const char* name, Vector3 at, scene::SceneObject* parent, float radius) {
        scene::SceneObject& o = Make(name, at, parent);
        bones.push_back({&o, &Body(o, true), &Sphere(o, radius), radius});
        return bones.back();
    }
    // The joint sits on the child and names the parent's body. Distance is left unset, so the
    // first simulated step fills it with the spacing the bones have then.
    void Join(size_t child, size_t parent) {
        auto& j = bones[child].Object->AddComponent<DistanceJoint>();
        j.ConnectedBody = bones[parent].Body;
        joints.push_back(&j);
    }
    // What the character's ragdoll switch does.
    void SetMode(bool enabled) {
        // Both switches must flip together: dynamic bones without colliders would drop through the
        // ground, and kinematic ones would not fall at all.
        for (auto& bone : bones) {
            bone.Shape->SetEnabled(enabled);
            bone.Body->IsKinematic = !enabled;
        }
    }

    scene::SceneObject* ground = nullptr;
    scene::SceneObject* root = nullptr;
    std::vector<Bone> bones;
    std::vector<DistanceJoint*> joints;
};

TEST_F(Ragdoll, StaysPutWhileSwitchedOff) {
    for (int i = 0; i < 50; ++i) StepFrame();
    EXPECT_NEAR(bones[0].Object->GetTransform().Position().y, 2, 1e-5f);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Ragdoll, FallsAndComesToRestOnTheGroundWithItsJointsHeld) {
    SetMode(true);
    bones[1].Body->Velocity = {2, 0, 0}; // knocked over: a blow to the chest
    bones[2].Body->Velocity = {2, 0, 0};
    StepFrame();
    // Read after one step, because the joints have no measured distance before it. The authored
    // spacings are 0.5 from hips to chest, 0.4 from chest to head and about 0.6 from hips to each
    // leg, so all must exceed 0.3.
    std::vector<float> lengths;
    for (DistanceJoint* j : joints) lengths.push_back(j->Distance);
    for (float l : lengths) EXPECT_GT(l, 0.3f);
    for (int i = 0; i < 250; ++i) StepFrame(); // five seconds
    const auto landing = Take();
    // At least one, not exactly one, since a bone may bounce and begin a second contact while
    // landing.
    EXPECT_GE(std::count(landing.begin(), landing.end(), "Ground collision LegR"), 1);
    EXPECT_GE(std::count(landing.begin(), landing.end(), "Ground collision Head"), 1); // it fell over
    for (int i = 0; i < 100; ++i) StepFrame();
    EXPECT_EQ(Take(), std::vector<std::string>{})
        << "a resting ragdoll keeps its contacts: nothing begins again";
    for (const Bone& bone : bones) {
        const float y = bone.Object->GetTransform().Position().y;
        EXPECT_GT(y - bone.Bottom, -0.02f) << bone.Object->Name() << " sank into the ground";
        EXPECT_LT(glm::length(bone.Body->Velocity), 0.05f) << bone.Object->Name() << " still moves";
    }
    EXPECT_LT(bones[0].Object->GetTransform().Position().y, 1.5f); // it did fall
    for (size_t i = 0; i < joints.size(); ++i) {
        const Vector3 a = joints[i]->Object().GetTransform().Position();
        const Vector3 b = joints[i]->ConnectedBody->GetTransform().Position();
        // Three percent of stretch is allowed: for the 0.5 between hips and chest that is 0.015.
        EXPECT_NEAR(glm::length(a - b), lengths[i], lengths[i] * 0.03f) << "joint " << i;
    }
}

TEST_F(PhysicsFixture, VelocityAndGravityMoveOnlyDynamicBodies) {
    scene::SceneObject& drifting = Make("Drifting", {0, 0, 0});
    Rigidbody& d = Body(drifting, false);
    d.UseGravity = false;
    d.Velocity = {1, 0, 0};
    scene::SceneObject& falling = Make("Falling", {0, 10, 0});
    Body(falling, false);
    scene::SceneObject& held = Make("Held", {0, 20, 0});
    Body(held, true);
    for (int i = 0; i < 50; ++i) StepFrame();
    EXPECT_NEAR(drifting.GetTransform().Position().x, 1, 1e-3f);
    // One second of free fall covers 4.905. Summing it in 50 steps with velocity updated first
    // gives about 5.003, which the tolerance of 0.1 still admits.
    EXPECT_NEAR(falling.GetTransform().Position().y, 10 - 0.5f * 9.81f, 0.1f);
    EXPECT_NEAR(falling.GetComponent<Rigidbody>()->Velocity.y, -9.81f, 0.05f);
    EXPECT_EQ(held.GetTransform().Position().y, 20);
}

TEST_F(PhysicsFixture, KinematicBodyPushesADynamicOneAndIsNotPushedBack) {
    scene::SceneObject& pusher = Make("Pusher", {0, 0, 0});
    Body(pusher, true);
    Box(pusher, {1, 1, 1});
    // The crate's near face is at 0.7 and the pusher's at 0.5, so the 0.2 gap closes on the fourth
    // step of 0.05. With the pusher ending at x = 1, two unit boxes side by side put the crate at
    // 2 or beyond.
    scene::SceneObject& crate = Make("Crate", {1.2f, 0, 0});
    Body(crate, false).UseGravity = false;
    Box(crate, {1, 1, 1});
    for (int i = 1; i <= 20; ++i) {
        pusher.GetTransform().SetPosition({0.05f * static_cast<float>(i), 0, 0});
        StepFrame();
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 1, 1e-5f);
    EXPECT_GE(crate.GetTransform().Position().x, 1.99f);
}

// Friction takes the sliding away: a crate shoved along the ground stops after about v^2 / (2 * 0.6 * g).
TEST_F(PhysicsFixture, CrateShovedAlongTheGroundStopsWithinItsFrictionDistance) {
    scene::SceneObject& ground = Make("Ground", {0, -0.5f, 0});
    Box(ground, {100, 1, 100});
    scene::SceneObject& crate = Make("Crate", {0, 0.5f, 0});
    Rigidbody& body = Body(crate, false);
    Box(crate, {1, 1, 1});
    for (int i = 0; i < 10; ++i) StepFrame(); // settle onto the ground
    const float start = crate.GetTransform().Position().x;
    body.Velocity = {4, 0, 0};
    for (int i = 0; i < 100; ++i) StepFrame(); // two seconds
    const float slid = crate.GetTransform().Position().x - start;
    EXPECT_LT(glm::length(body.Velocity), 0.01f) << "it came to rest";
    // 16 / 11.772 is about 1.36 units. At a deceleration of 5.886 the crate stops after some 0.68
    // seconds, well inside the two simulated.
    EXPECT_NEAR(slid, 4.0f * 4.0f / (2 * 0.6f * 9.81f), 0.15f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
}

// A joint's distance of 0 is a real distance: the anchors are pulled together, not kept as they were.
TEST_F(PhysicsFixture, JointOfDistanceZeroPullsTheAnchorsTogether) {
    scene::SceneObject& a = Make("A", {0, 0, 0});
    Rigidbody& bodyA = Body(a, false);
    bodyA.UseGravity = false;
    scene::SceneObject& b = Make("B", {2, 0, 0});
    Rigidbody& bodyB = Body(b, false);
    bodyB.UseGravity = false;
    auto& joint = a.AddComponent<DistanceJoint>();
    joint.ConnectedBody = &bodyB;
    joint.Distance = 0;
    scene::SceneObject& c = Make("C", {0, 4, 0});
    Rigidbody& bodyC = Body(c, false);
    bodyC.UseGravity = false;
    auto& pin = c.AddComponent<DistanceJoint>();
    // With no ConnectedBody, the connected anchor is a point in the world, so only c moves.
    pin.ConnectedAnchor = {3, 5, 0};
    pin.Distance = 0;
    for (int i = 0; i < 5; ++i) StepFrame();
    // The distances must still read 0: a solver that took 0 for "not set" would have overwritten
    // them with the measured 2 and about 3.16.
    EXPECT_EQ(joint.Distance, 0);
    EXPECT_EQ(pin.Distance, 0);
    EXPECT_NEAR(glm::length(a.GetTransform().Position() - b.GetTransform().Position()), 0, 1e-3f);
    EXPECT_NEAR(a.GetTransform().Position().x, 1, 1e-3f) << "equal masses meet half way";
    EXPECT_NEAR(glm::length(c.GetTransform().Position() - Vector3(3, 5, 0)), 0, 1e-3f);
    EXPECT_LT(glm::length(bodyA.Velocity) + glm::length(bodyB.Velocity) + glm::length(bodyC.Velocity), 1e-2f);
}

// Bodies held by a joint pass through each other unless the joint lets them collide.
TEST_F(PhysicsFixture, JoinedBodiesCollideOnlyWhenTheJointEnablesIt) {
    for (bool enable : {false, true}) {
        SCOPED_TRACE(enable);
        scene::SceneObject& a = Make("A", {0, 0, 0});
        Body(a, false).UseGravity = false;
        Sphere(a, 0.5f);
        Record(a);
        // Radii of 0.5 at a distance of 0.6 overlap by 0.4, so a contact would push the spheres
        // apart while the joint holds them at 0.6.
        scene::SceneObject& b = Make("B", {0.6f, 0, 0});
        Rigidbody& bodyB = Body(b, false);
        bodyB.UseGravity = false;
        Sphere(b, 0.5f);
        auto& joint = a.AddComponent<DistanceJoint>();
        joint.ConnectedBody = &bodyB;
        joint.EnableCollision = enable;
        for (int i = 0; i < 5; ++i) StepFrame();
        const float apart = glm::length(a.GetTransform().Position() - b.GetTransform().Position());
        if (enable) {
            EXPECT_EQ(Take(), std::vector<std::string>{"A collision B"});
            EXPECT_GT(apart, 0.7f) << "pushed apart";
        } else {
            EXPECT_EQ(Take(), std::vector<std::string>{});
            EXPECT_NEAR(apart, 0.6f, 1e-4f) << "overlapping, held by the joint alone";
        }
        runtime.DestroyImmediate(a);
        runtime.DestroyImmediate(b);
        StepFrame();
        // Empties the event list so that the second pass starts clean.
        Take();
    }
}

// Bodies placed inside something are pushed out of it, and the push is a move, not a velocity that
// carries them on after the step.
TEST_F(PhysicsFixture, OverlapIsResolvedByMovingTheBodyWithoutLaunchingIt) {
    scene::SceneObject& ground = Make("Ground", {0, -0.5f, 0});
    Box(ground, {20, 1, 20});
    std::vector<Rigidbody*> bodies;
    std::vector<scene::SceneObject*> crates;
    for (int i = 0; i < 3; ++i) { // a stack spawned sunk into the ground and into each other
        // Centres at 0.2, 0.9 and 1.6 sink each crate 0.3 into what lies below. At rest they
        // belong at 0.5, 1.5 and 2.5, so the top one has to rise 0.9.
        scene::SceneObject& o = Make("Crate", {0, 0.2f + 0.7f * static_cast<float>(i), 0});
        bodies.push_back(&Body(o, false));
        Box(o, {1, 1, 1});
        crates.push_back(&o);
    }
    float fastest = 0;
    for (int i = 0; i < 50; ++i) {
        StepFrame();
        for (Rigidbody* b : bodies) fastest = std::max(fastest, glm::length(b->Velocity));
    }
    // Had a 0.3 correction in one step been turned into velocity, it would read 15 units per
    // second.
    EXPECT_LT(fastest, 0.5f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(crates[i]->GetTransform().Position().y, 0.5f + static_cast<float>(i), 0.02f)
            << "crate " << i;
        EXPECT_LT(glm::length(bodies[i]->Velocity), 0.05f) << "crate " << i;
    }
}

TEST_F(PhysicsFixture, JointWhoseConnectedBodyIsGoneHoldsNothing) {
    scene::SceneObject& hook = Make("Hook", {0, 1, 0});
    Body(hook, true);
    scene::SceneObject& weight = Make("Weight", {0, 0, 0});
    Rigidbody& body = Body(weight, false);
    weight.AddComponent<DistanceJoint>().ConnectedBody = hook.GetComponent<Rigidbody>();
    for (int i = 0; i < 25; ++i) StepFrame();
    EXPECT_NEAR(weight.GetTransform().Position().y, 0, 1e-3f) << "hangs from the kinematic hook";
    // A joint whose body was destroyed must let go, not fall back to a world point as a joint that
    // never had a body does.
    runtime.DestroyImmediate(hook);
    for (int i = 0; i < 50; ++i) StepFrame();
    EXPECT_LT(weight.GetTransform().Position().y, -3.0f) << "falls once the hook is gone";
    EXPECT_LT(body.Velocity.y, -9.0f);
}

TEST_F(PhysicsFixture, JointWithoutABodyIsReportedOnceAndHoldsNothing) {
    LogCapture log;
    scene::SceneObject& anchor = Make("Anchor", {0, 5, 0});
    anchor.AddComponent<DistanceJoint>();
    scene::SceneObject& weight = Make("Weight", {0, 4, 0});
    Body(weight, false);
    auto& hanging = weight.AddComponent<DistanceJoint>(); // tied to the world point (0, 5, 0)
    hanging.ConnectedAnchor = {0, 5, 0};
    for (int i = 0; i < 50; ++i) StepFrame();
    // One warning over 50 steps: the anchor's joint is not reported again each step, and the
    // weight's joint, which has a body but no connected one, is not reported at all.
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("DistanceJoint on \"Anchor\" has no enabled Rigidbody"));
    EXPECT_NEAR(hanging.Distance, 1, 1e-5f);
    EXPECT_NEAR(weight.GetTransform().Position().y, 4, 1e-3f); // hangs from the world anchor
}

} // namespace
} // namespace wh::physics::test
