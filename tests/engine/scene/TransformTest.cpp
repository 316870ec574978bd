/*
 * Checks the placement maths of scene objects: local values combined down a parent chain, world
 * values turned back into local ones, and facing a target. Apart from the Euler round trip, which
 * needs no objects, the tests build small trees in the fixture's runtime, set placements and
 * compare the results within a tolerance.
 */
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

namespace wh::scene {
namespace {

void ExpectNear(const Vector3& a, const Vector3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    Runtime& runtime = Runtime::Install(engine);
};

TEST_F(TransformTest, WorldFollowsParentChain) {
    SceneObject& parent = runtime.CreateObject("p");
    SceneObject& child = runtime.CreateObject("c", &parent);
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    parent.GetTransform().SetLocalRotation(math::FromEuler({0, 90, 0}));
    parent.GetTransform().SetLocalScale({2, 2, 2});
    child.GetTransform().SetLocalPosition({0, 0, 1});
    // +z rotated 90 degrees about y is +x; scaled by 2.
    ExpectNear(child.GetTransform().Position(), {12, 0, 0});
    ExpectNear(child.GetTransform().Forward(), {1, 0, 0});
    // Only the parent changes, yet the child must follow: its offset is still (2, 0, 0), so a
    // remembered world position of (12, 0, 0) would fail here.
    parent.GetTransform().SetLocalPosition({0, 5, 0});
    ExpectNear(child.GetTransform().Position(), {2, 5, 0});
}

TEST_F(TransformTest, SetWorldPositionUnderAParent) {
    SceneObject& parent = runtime.CreateObject("p");
    SceneObject& child = runtime.CreateObject("c", &parent);
    parent.GetTransform().SetLocalPosition({1, 2, 3});
    parent.GetTransform().SetLocalRotation(math::FromEuler({0, 45, 0}));
    child.GetTransform().SetPosition({5, 5, 5});
    ExpectNear(child.GetTransform().Position(), {5, 5, 5});
    // The offset (4, 3, 2) from the parent, turned back by 45 degrees, gives a local position near
    // (1.414, 3, 4.243).
    ExpectNear(parent.GetTransform().InverseTransformPoint({5, 5, 5}), child.GetTransform().LocalPosition());
}

TEST_F(TransformTest, ReparentingKeepsWorldPlacementOnRequest) {
    SceneObject& a = runtime.CreateObject("a");
    SceneObject& b = runtime.CreateObject("b");
    SceneObject& child = runtime.CreateObject("c", &a);
    a.GetTransform().SetLocalPosition({3, 0, 0});
    b.GetTransform().SetLocalPosition({0, 0, 7});
    b.GetTransform().SetLocalRotation(math::FromEuler({0, 90, 0}));
    child.GetTransform().SetLocalPosition({1, 1, 1});
    const Vector3 before = child.GetTransform().Position();
    const Vector3 forwardBefore = child.GetTransform().Forward();
    // To stay at world (4, 1, 1) under b, the local position has to become (6, 1, 4).
    child.SetParent(&b, true);
    ExpectNear(child.GetTransform().Position(), before);
    ExpectNear(child.GetTransform().Forward(), forwardBefore);
    child.SetParent(&a, false);
    // With false no world placement is promised; the check only ties the world position to a's
    // transform of whatever local position the child has now.
    ExpectNear(child.GetTransform().Position(),
               a.GetTransform().TransformPoint(child.GetTransform().LocalPosition()));
    child.SetParent(nullptr, true);
    EXPECT_EQ(child.Parent(), nullptr);
}

TEST_F(TransformTest, LookAtFacesTheTarget) {
    SceneObject& o = runtime.CreateObject("o");
    o.GetTransform().SetPosition({1, 0, 1});
    o.GetTransform().LookAt({1, 0, 10});
    ExpectNear(o.GetTransform().Forward(), {0, 0, 1});
    o.GetTransform().LookAt({-5, 0, 1});
    ExpectNear(o.GetTransform().Forward(), {-1, 0, 0});
}

TEST_F(TransformTest, EulerRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0}, {10, 20, 30}, {-45, 90, 0}, {0, -135, 15}};
    for (const Vector3& e : cases) {
        const Quaternion q = math::FromEuler(e);
        const Quaternion back = math::FromEuler(math::ToEuler(q));
        // q and -q are the same rotation, and one rotation can have several sets of angles, so the
        // quaternions are compared, by the absolute value of their dot product.
        EXPECT_NEAR(std::abs(glm::dot(q, back)), 1.0f, 1e-4f) << e.x << "," << e.y << "," << e.z;
    }
}

} // namespace
} // namespace wh::scene
