#include "engine/camera/Camera.h"
#include "engine/camera/CameraService.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

namespace wh::camera {
namespace {

using scene::SceneObject;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class CameraTest : public ::testing::Test {
protected:
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    SceneObject& main = runtime.CreateObject("Main Camera");
    Camera& camera = main.AddComponent<Camera>();
    CameraBrain& brain = main.AddComponent<CameraBrain>();

    VirtualCamera& Virtual(const char* name, Vector3 at, int priority = 10) {
        SceneObject& o = runtime.CreateObject(name);
        o.GetTransform().SetPosition(at);
        VirtualCamera& v = o.AddComponent<VirtualCamera>();
        v.Priority = priority;
        return v;
    }
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

TEST_F(CameraTest, LiveCameraIsHighestPriorityThenLatestEnabled) {
    VirtualCamera& a = Virtual("a", {0, 0, 0});
    VirtualCamera& b = Virtual("b", {10, 0, 0});
    Frames(1);
    EXPECT_EQ(brain.LiveCamera(), &b) << "equal priority: the one enabled last";
    ExpectNear(main.GetTransform().Position(), {10, 0, 0}); // "the first live camera is taken at once"
    b.SetEnabled(false);
    EXPECT_EQ(CameraBrain::FindLive(), &a);
    a.Priority = 5;
    b.SetEnabled(true);
    a.Priority = 20;
    EXPECT_EQ(CameraBrain::FindLive(), &a) << "priority before recency";
    a.SetEnabled(false);
    b.SetEnabled(false);
    EXPECT_EQ(CameraBrain::FindLive(), nullptr);
    Frames(1);
    ExpectNear(main.GetTransform().Position(), {10, 0, 0}); // "without a live camera the view stays"
}

TEST_F(CameraTest, SwitchingBlendsOverTheBlendTime) {
    brain.DefaultBlend = 1;
    VirtualCamera& run = Virtual("run", {0, 0, 0});
    VirtualCamera& pedestal = Virtual("pedestal", {8, 0, 0});
    pedestal.SetEnabled(false);
    Frames(1);
    ASSERT_EQ(brain.LiveCamera(), &run);
    // The switch a camera request makes: enable the wanted one, disable the other.
    pedestal.SetEnabled(true);
    run.SetEnabled(false);
    Frames(2); // half the blend: smoothstep(0.5) is the midpoint
    EXPECT_EQ(brain.LiveCamera(), &pedestal);
    EXPECT_TRUE(brain.IsBlending());
    ExpectNear(main.GetTransform().Position(), {4, 0, 0});
    Frames(2);
    EXPECT_FALSE(brain.IsBlending());
    ExpectNear(main.GetTransform().Position(), {8, 0, 0});
}

TEST_F(CameraTest, FollowOffsetTurnsWithTheTargetAndLookAtAims) {
    SceneObject& target = runtime.CreateObject("target");
    target.GetTransform().SetPosition({0, 0, 10});
    target.GetTransform().SetRotation(math::LookRotation({1, 0, 0}));
    VirtualCamera& v = Virtual("v", {0, 0, 0});
    v.PositionDamping = 0;
    v.AimDamping = 0;
    v.Follow = &target;
    v.LookAt = &target;
    Frames(1);
    ExpectNear(v.StatePosition(), {-10, 5, 10});
    ExpectNear(main.GetTransform().Position(), {-10, 5, 10});
    ExpectNear(main.GetTransform().Forward(), glm::normalize(Vector3(10, -5, 0)));
    v.Space = OffsetSpace::World;
    Frames(1);
    ExpectNear(v.StatePosition(), {0, 5, 0});
}

TEST_F(CameraTest, DampingApproachesTheTargetSmoothly) {
    SceneObject& target = runtime.CreateObject("target");
    VirtualCamera& v = Virtual("v", {0, 0, 0});
    v.Space = OffsetSpace::World;
    v.FollowOffset = {0, 0, 0};
    v.PositionDamping = 0.5f;
    v.Follow = &target;
    Frames(1); // enabling snaps to the target
    target.GetTransform().SetPosition({10, 0, 0});
    Frames(1);
    const float x = v.StatePosition().x;
    EXPECT_GT(x, 0.0f);
    EXPECT_LT(x, 10.0f);
    Frames(40);
    EXPECT_NEAR(v.StatePosition().x, 10.0f, 1e-3f);
}

TEST_F(CameraTest, ScreenPointsAndRaysAgree) {
    Camera::SetScreenSize({800, 600});
    main.GetTransform().SetPosition({1, 2, 3});
    main.GetTransform().SetRotation(math::LookRotation({0, 0, 1}));
    const Ray centre = camera.ScreenPointToRay({400, 300});
    ExpectNear(centre.Direction, {0, 0, 1});
    EXPECT_NEAR(centre.Origin.z, 3 + camera.NearClip, 1e-3f);
    const Vector3 s = camera.WorldToScreenPoint({1, 2, 13});
    ExpectNear(s, {400, 300, 10});
    // A point up and right on screen maps to a ray through the same world point.
    const Vector3 world(3, 3, 13);
    const Vector3 screen = camera.WorldToScreenPoint(world);
    EXPECT_GT(screen.x, 400);
    EXPECT_GT(screen.y, 300) << "screen y grows upward";
    const Ray r = camera.ScreenPointToRay({screen.x, screen.y});
    const float t = glm::dot(world - r.Origin, r.Direction);
    ExpectNear(r.Origin + r.Direction * t, world);
    EXPECT_EQ(Camera::Main(), &camera);
}

// The lists and the screen size belong to one engine: a second engine starts with none of them, and a
// camera leaves the list it joined whichever engine is current.
TEST(CameraService, EachEngineHasItsOwnCamerasAndScreen) {
    Engine first;
    auto& firstRuntime = scene::Runtime::Install(first);
    Camera& firstCamera = firstRuntime.CreateObject("cam").AddComponent<Camera>();
    VirtualCamera& firstVirtual = firstRuntime.CreateObject("v").AddComponent<VirtualCamera>();
    Camera::SetScreenSize({800, 600});
    CameraService& firstService = CameraService::Of(first);
    {
        Engine second; // current from here (one scene runtime at a time, so it has none)
        EXPECT_EQ(Camera::Main(), nullptr);
        EXPECT_EQ(CameraBrain::FindLive(), nullptr);
        EXPECT_EQ(Camera::ScreenSize(), Vector2(1280, 720));
        Camera::SetScreenSize({300, 300});
        firstCamera.SetEnabled(false);
        firstVirtual.SetEnabled(false);
        EXPECT_TRUE(firstService.Cameras().empty());
        EXPECT_TRUE(firstService.VirtualCameras().empty());
    }
    EXPECT_EQ(Camera::ScreenSize(), Vector2(800, 600));
    firstCamera.SetEnabled(true);
    EXPECT_EQ(Camera::Main(), &firstCamera);
    EXPECT_NEAR(firstCamera.Aspect(), 800.0f / 600.0f, 1e-6f);
}

// Added after the runtime, the service dies first when the engine does; the cameras destroyed after it
// must not reach it (the sanitizer build sees it if they do).
TEST(CameraService, DyingBeforeItsCamerasLeavesThemUnlisted) {
    bool serviceWasGone = false;
    struct Probe : scene::Behaviour {
        bool* Gone = nullptr;
        void OnDisabled() override {
            if (Gone) *Gone = CameraService::Find() == nullptr && Camera::Main() == nullptr;
        }
    };
    {
        Engine engine;
        auto& runtime = scene::Runtime::Install(engine);
        runtime.CreateObject("probe").AddComponent<Probe>().Gone = &serviceWasGone;
        SceneObject& main = runtime.CreateObject("cam");
        main.AddComponent<Camera>();
        main.AddComponent<CameraBrain>();
        runtime.CreateObject("v").AddComponent<VirtualCamera>();
        engine.Frame(0.02f);
        ASSERT_NE(CameraBrain::FindLive(), nullptr);
    }
    EXPECT_TRUE(serviceWasGone) << "the case under test: the service died before the cameras";
}

} // namespace
} // namespace wh::camera
