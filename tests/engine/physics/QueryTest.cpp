/*
 * Checks the world's questions about geometry: raycasts, rays through a screen point and the
 * closest point on a collider. The raycast tests share one row of objects along +z, so each
 * expected distance can be read off their positions and sizes. No test here runs a step, so the
 * answers must come from the transforms as they stand at the call.
 */
#include "PhysicsFixture.h"

#include "engine/physics/Shapes.h"

#include <glm/gtc/matrix_transform.hpp>

namespace wh::physics::test {
namespace {

// Three objects in a row on the z axis: the trigger box spans z 1.5 to 2.5, the near box 4.5 to
// 5.5 and the far sphere 9 to 11.
class Raycasts : public PhysicsFixture {
protected:
    Raycasts() {
        near_ = &Make("Near", {0, 0, 5});
        Box(*near_, {1, 1, 1});
        // Only this object leaves the default layer, so a mask on bit 3 separates it from the
        // other two.
        near_->SetLayer(3);
        far_ = &Make("Far", {0, 0, 10});
        Sphere(*far_, 1);
        trigger = &Make("Trigger", {0, 0, 2});
        Box(*trigger, {1, 1, 1}, true);
    }
    scene::SceneObject* near_;
    scene::SceneObject* far_;
    scene::SceneObject* trigger;
};

TEST_F(Raycasts, NearestHitByLayerTriggerAndDistance) {
    struct Row {
        const char* Case;
        float MaxDistance;
        uint32_t Mask;
        bool HitTriggers;
        const char* Expected; // null: no hit
        float Distance;
    };
    // Each row removes what the one before could hit: without triggers the ray passes z 1.5 and
    // stops at 4.5, and without layer 3 it goes on to 9. In the last row the limit of 4 ends short
    // of the near box at 4.5.
    const std::vector<Row> table = {
        {"everything", 100, AllLayers, true, "Trigger", 1.5f},
        {"no triggers", 100, AllLayers, false, "Near", 4.5f},
        {"layer 3 masked out", 100, ~(1u << 3), false, "Far", 9},
        {"only layer 3", 100, 1u << 3, true, "Near", 4.5f},
        {"too short", 4, AllLayers, false, nullptr, 0},
    };
    for (const Row& row : table) {
        // The direction has length 2 on purpose: distances must still come out in world units, 4.5
        // and not 2.25.
        auto hit = world.Raycast({0, 0, 0}, {0, 0, 2}, row.MaxDistance, row.Mask, row.HitTriggers);
        if (!row.Expected) {
            EXPECT_FALSE(hit) << row.Case;
            continue;
        }
        ASSERT_TRUE(hit) << row.Case;
        EXPECT_EQ(hit->Object->Name(), row.Expected) << row.Case;
        EXPECT_NEAR(hit->Distance, row.Distance, 1e-4f) << row.Case;
        EXPECT_NEAR(hit->Normal.z, -1, 1e-4f) << row.Case;
        // The ray starts at z 0, so the hit point's z equals the distance.
        EXPECT_NEAR(hit->Point.z, row.Distance, 1e-4f) << row.Case;
        EXPECT_EQ(hit->Collider.Get(), hit->Object->GetComponent<Collider>()) << row.Case;
    }
}

TEST_F(Raycasts, SeesObjectsMovedSinceTheLastStepAndSkipsTheOneItStartsIn) {
    // No step follows the move, so the raycast itself has to pick up the new place, where the
    // front face is at 0.5.
    near_->GetTransform().SetPosition({0, 0, 1});
    auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 100, AllLayers, false);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->Distance, 0.5f, 1e-4f);
    // Starts at the centre of the moved box, which must not be reported; the next solid object is
    // the sphere.
    auto inside = world.Raycast({0, 0, 1}, {0, 0, 1}, 100, AllLayers, false);
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->Object->Name(), "Far");
}

TEST_F(Raycasts, RaycastAllIsNearestFirst) {
    std::vector<RaycastHit> hits;
    // The trigger is in the result because this call leaves the trigger choice at its default.
    world.RaycastAll({0, 0, 0}, {0, 0, 1}, 100, AllLayers, hits);
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].Object->Name(), "Trigger");
    EXPECT_EQ(hits[1].Object->Name(), "Near");
    EXPECT_EQ(hits[2].Object->Name(), "Far");
}

TEST_F(Raycasts, ScreenRaycasterCastsThroughTheCameraForPointerDispatch) {
    const Matrix4 projection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f);
    const Matrix4 view = glm::lookAt(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    ScreenRaycaster& raycaster = engine.Service<ScreenRaycaster>();
    std::vector<input::WorldHit> hits;
    raycaster.RaycastAllFromScreen({50, 50}, hits);
    EXPECT_TRUE(hits.empty()); // no camera yet
    raycaster.SetCamera(projection * view, {100, 100});
    raycaster.HitTriggers = false;
    raycaster.RaycastAllFromScreen({50, 50}, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].Object->Name(), "Near");
    EXPECT_NEAR(hits[0].Distance, 4.5f - 0.1f, 1e-3f); // from the near plane
    // Drops the two earlier hits, so the last check speaks only of the next ray.
    hits.clear();
    // Pixel 99 of 100 is 0.98 of the way to the edge, and tan 30° is about 0.577, so x grows by
    // about 0.57 per unit of z: about 5.7 at z 10, far outside the sphere's radius of 1.
    raycaster.RaycastAllFromScreen({99, 50}, hits); // the right edge looks well past the boxes
    EXPECT_TRUE(hits.empty());
}

TEST(ScreenPointToRay, CentreLooksForwardAndEdgesSpreadByTheFieldOfView) {
    // The aspect of 2 matches the 200 by 100 screen. The 90 degrees are the vertical field of
    // view, so the top edge lies 45 degrees above the centre.
    const Matrix4 projection = glm::perspective(glm::radians(90.0f), 2.0f, 0.1f, 100.0f);
    const Matrix4 view = glm::lookAt(Vector3(1, 2, 3), Vector3(1, 2, 4), Vector3(0, 1, 0));
    const Ray centre = ScreenPointToRay(projection * view, {100, 50}, {200, 100});
    EXPECT_NEAR(centre.Direction.z, 1, 1e-4f);
    EXPECT_NEAR(centre.Origin.x, 1, 1e-3f);
    const Ray top = ScreenPointToRay(projection * view, {100, 100}, {200, 100});
    EXPECT_NEAR(top.Direction.y, std::sqrt(0.5f), 1e-3f); // 45 degrees up, y up in pixels
}

TEST_F(PhysicsFixture, ClosestPointOnEachColliderFollowsTheWorldTransform) {
    scene::SceneObject& parent = Make("Parent", {10, 0, 0});
    parent.GetTransform().SetLocalScale({2, 2, 2});
    // The quarter turn about y lays the box's local z along world x, so with the scale of 2 the
    // box covers x 8 to 12 and y and z from -1 to 1.
    parent.GetTransform().SetLocalRotation(math::FromEuler({0, 90, 0}));
    scene::SceneObject& child = Make("Child", {10, 0, 0}, &parent);
    auto& box = Box(child, {1, 1, 2}); // world: 4 along x (rotated), 2 up, 2 along z
    auto& sphere = Sphere(Make("S", {0, 5, 0}), 1);
    auto& capsule = Make("C", {0, -5, 0}).AddComponent<CapsuleCollider>();
    capsule.SetRadius(0.5f);
    // The height includes both caps: 3 long with radius 0.5 leaves a core from x -1 to 1, and the
    // tips lie at x ±1.5.
    capsule.SetHeight(3);
    capsule.SetDirection(CapsuleDirection::X);
    struct Row {
        const char* Case;
        Collider* Shape;
        Vector3 Point, Expected;
    };
    // A point inside a shape comes back unchanged. For the capsule's side, the nearest core point
    // to (0.5, -3, 0) is (0.5, -5, 0), and 0.5 up from it gives y -4.5.
    const std::vector<Row> table = {
        {"box, outside along x", &box, {20, 0, 0}, {12, 0, 0}},
        {"box, outside corner", &box, {20, 5, 5}, {12, 1, 1}},
        {"box, inside", &box, {11, 0.5f, 0}, {11, 0.5f, 0}},
        {"sphere, outside", &sphere, {0, 9, 0}, {0, 6, 0}},
        {"sphere, inside", &sphere, {0, 5.5f, 0}, {0, 5.5f, 0}},
        {"capsule, beside the body", &capsule, {0.5f, -3, 0}, {0.5f, -4.5f, 0}},
        {"capsule, past the cap", &capsule, {5, -5, 0}, {1.5f, -5, 0}},
    };
    for (const Row& row : table) {
        const Vector3 p = row.Shape->ClosestPoint(row.Point);
        EXPECT_NEAR(p.x, row.Expected.x, 1e-4f) << row.Case;
        EXPECT_NEAR(p.y, row.Expected.y, 1e-4f) << row.Case;
        EXPECT_NEAR(p.z, row.Expected.z, 1e-4f) << row.Case;
    }
}

} // namespace
} // namespace wh::physics::test
