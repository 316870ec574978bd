/*
 * Runs camera switching through a real ECS pipeline. A request is an entity with a
 * SwitchCameraSignal; a run enables the cameras bound to its id, disables the others, sets the
 * targets and removes the request. Tests put requests straight into the world before a run, or
 * into a list that a later step turns into entities during the run. The outcome is read from the
 * camera components, in binding order.
 */
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Runtime.h"
#include "services/CameraSystems.h"

#include <gtest/gtest.h>

#include <vector>

namespace wh::services {
namespace {

// Three cameras bound as 0, 1 and 1, the "CameraUtils" group, and a step before and after it that can
// put requests in.
class CameraSwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene::SceneObject& rig = runtime.CreateObject("Cameras");
        bindings = &rig.AddComponent<CameraBindings>();
        for (int id : {0, 1, 1}) {
            auto& cam = runtime.CreateObject("VCam", &rig).AddComponent<camera::VirtualCamera>();
            cams.push_back(&cam);
            // Id 1 is bound twice, so a single request can switch on two cameras.
            bindings->Cameras.push_back({id, &cam});
        }
        provider = &rig.AddComponent<CameraUtilsProvider>();
        provider->_cameraBindings = bindings;
        // Steps run in the order they are added, so Requester comes after the switch and its
        // requests wait for the next run. Init comes last, once the whole pipeline is in place; it
        // also creates the camera entities.
        main.Add(provider->GetSystems(world, endFrame, main));
        main.Add<Requester>(late);
        main.Init();
    }
    void TearDown() override { main.Destroy(); }

    struct Requester : ecs::IRunSystem {
        explicit Requester(std::vector<game::SwitchCameraSignal>& pending) : Pending(&pending) {}
        void Inject(ecs::Injector& in) override { in(World); }
        void Run() override {
            // Each signal gets an entity of its own. The list is then cleared, or every later run
            // would make the same requests again.
            for (const auto& s : *Pending) World->Get<game::SwitchCameraSignal>(World->NewEntity()) = s;
            Pending->clear();
        }
        // Points at the fixture's list instead of copying it, so a test can still add requests
        // after SetUp.
        std::vector<game::SwitchCameraSignal>* Pending;
        ecs::World* World = nullptr;
    };

    void Request(int id, scene::TransformRef target) {
        world.Get<game::SwitchCameraSignal>(world.NewEntity()) = {target, target, id};
    }
    std::vector<bool> Enabled() const {
        std::vector<bool> out;
        for (auto* c : cams) out.push_back(c->Enabled());
        return out;
    }

    // The order of declaration matters: the runtime is installed into the engine, and both Systems
    // are built on the world, so each must come after what it uses.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    ecs::World world;
    ecs::Systems main{world};
    ecs::Systems endFrame{world, "EndFrame"};
    CameraBindings* bindings = nullptr;
    CameraUtilsProvider* provider = nullptr;
    std::vector<camera::VirtualCamera*> cams;
    std::vector<game::SwitchCameraSignal> late;
};

TEST_F(CameraSwitchTest, InitRegistersEveryBoundCameraInOrder) {
    ecs::Filter<ecs::Inc<VirtualCamera>> cameras(world);
    ASSERT_EQ(cameras.Count(), 3);
    std::vector<int> ids;
    for (int i = 0; i < cameras.Count(); ++i) ids.push_back(cameras.Get1(i).id);
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(cameras.Get1(0).Camera.Get(), cams[0]);
}

TEST_F(CameraSwitchTest, RequestEnablesTheCamerasWithItsIdAndSetsTheirTargets) {
    scene::SceneObject& target = runtime.CreateObject("Target");
    Request(1, &target);
    main.Run();
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, true}));
    for (int i : {1, 2}) {
        EXPECT_EQ(cams[static_cast<size_t>(i)]->Follow.Get(), &target.GetTransform());
        EXPECT_EQ(cams[static_cast<size_t>(i)]->LookAt.Get(), &target.GetTransform());
    }
    EXPECT_FALSE(cams[0]->Follow);
    // The three left are the camera entities made by Init; the request would have been a fourth.
    EXPECT_EQ(world.EntityCount(), 3u) << "the handled request entity is gone";
}

TEST_F(CameraSwitchTest, UnknownIdDisablesEveryCamera) {
    Request(7, {});
    main.Run();
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, false, false}));
}

TEST_F(CameraSwitchTest, LastRequestOfARunDecidesAndEmptyTargetsAreSetEmpty) {
    scene::SceneObject& target = runtime.CreateObject("Target");
    Request(1, &target);
    Request(0, {});
    main.Run();
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, false, false}));
    EXPECT_FALSE(cams[0]->Follow);
    EXPECT_FALSE(cams[0]->LookAt);
}

TEST_F(CameraSwitchTest, RequestMadeAfterTheSwitchRanIsAppliedInTheNextRun) {
    late.push_back({{}, {}, 1});
    main.Run();
    // The first run finds no request when the switch runs, so this also shows that the cameras
    // start enabled and Init leaves them so.
    EXPECT_EQ(Enabled(), (std::vector<bool>{true, true, true})) << "untouched in the run it was made";
    main.Run();
    EXPECT_EQ(Enabled(), (std::vector<bool>{false, true, true}));
}

TEST_F(CameraSwitchTest, DestroyedCameraIsSkipped) {
    runtime.DestroyImmediate(cams[1]->Object());
    Request(1, {});
    main.Run();
    // The cameras are read one by one because cams[1] now dangles, and Enabled() would dereference
    // it.
    EXPECT_FALSE(cams[0]->Enabled());
    EXPECT_TRUE(cams[2]->Enabled());
}

} // namespace
} // namespace wh::services
