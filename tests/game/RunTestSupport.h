// The game's own group ("WHGame") and the end group, with the time record and the application container,
// as the game scene runs them; and the run's scene objects made in code: a straight road along +z, the
// player, the girls crowd and girls, each spawned through its template so that its entity is what a level
// gives. Runs are driven by hand (Run), tweens by TurnTime.
#pragma once

#include "app/MonoContainer.h"
#include "app/TimeService.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/prefs/Prefs.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "game/WHProvider.h"
#include "game/core/EntityTemplates.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/run/GirlViewComponent.h"
#include "game/run/GirlsCrowdTemplate.h"
#include "levels/ProgressionInfo.h"
#include "tests/game/TestWallets.h"

#include "services/WalletsFacade.h"
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace wh::game::testing {

// Fills a config and a provider with known values, makes road, player, crowd and girls on demand,
// and steps a pipeline over one shared world. A test makes its objects first, each becoming an
// entity at once, then calls Build, then Run. Build hands over the end group, so it can be called
// once per test. Run moves the time record but not the tweens, which TurnTime moves alone.
class RunFixture : public ::testing::Test {
protected:
    // Serves both as DeltaTime and as the step of Time in Run, so 60 runs add about one second.
    static constexpr float Dt = 1.0f / 60.0f;

    // The current level and the last idle parameter are static and outlive a fixture, so they are
    // reset here; otherwise a test would start from what the previous one left.
    void SetUp() override {
        prefs::Prefs::SetStore(store);
        levels::ProgressionInfo::CurrentLevel = 0;
        run::GirlViewComponent::lastIdleParam = 0;
        runtime.BeginBuild();
        // The container must exist before Build: without one the provider returns an empty group
        // and asks for a scene load, as WHProviderTest checks.
        runtime.CreateObject("AppContainer").AddComponent<app::AppContainer>();
        runtime.EndBuild();
        config.SetAssetIdentity("config/GameConfig", "GameConfig");
        config.ForwardMoveSpeed = 8;
        // With the forward speed of 8 these give 8, 10, 12, 14 and 16.
        config.ForwardSpeedMults = {1, 1.25f, 1.5f, 1.75f, 2};
        config.HorizontalMoveSpeed = 5;
        config.HorizontalSpeedMults = {1, 2, 3, 4, 5};
        config.TrackWidth = 6;
        provider.gameConfig = &config;
        time.DeltaTime = Dt;
    }
    // The pipeline goes while the world and the engine still live, and the prefs let go of the
    // store before that member is destroyed.
    void TearDown() override {
        pipeline.Destroy();
        prefs::Prefs::ResetStore();
    }
    // Builds the pipeline; objects made before it are spawned already, as a level is before its first run.
    void Build() {
        // The provider gets the end group by reference, so this call must come before the move
        // below, which leaves endFrame null. The order of the two Add calls puts the game's
        // systems ahead of the end group's.
        pipeline.Add(provider.GetSystems(world, *endFrame, pipeline));
        pipeline.Add(std::move(endFrame));
        // Given before Init, so that the systems have the time record and the wallets when they
        // initialise.
        pipeline.Inject(time).Inject(game::testing::TestWallets());
        pipeline.Init();
    }
    // Time moves after each run, so the first run sees the starting value; Run(30) ends half a
    // second later.
    void Run(int runs = 1) {
        for (int i = 0; i < runs; ++i) {
            pipeline.Run();
            time.Time += Dt;
        }
    }
    // Advances every tween by `seconds`.
    void TurnTime(float seconds) { tweens.Step(seconds, seconds); }
    void EnterPlay() { flow::StateFactory::CreateState<flow::GamePlayState>(world); }

    ecs::Entity Spawn(ViewElement& element) {
        const ecs::Entity e = world.NewEntity();
        element.Spawn(e, world);
        return e;
    }
    spline::SplinePath& Road() {
        scene::SceneObject& road = runtime.CreateObject("Road");
        auto& path = road.AddComponent<spline::SplinePath>();
        // Three points in line, 50 apart, so the middle one lies halfway along the 100 units.
        path.Points = {{0, 0, 0}, {0, 0, 50}, {0, 0, 100}};
        auto& t = road.AddComponent<RoadTemplate>();
        // Set before Spawn, which takes the spline from the template into the entity's RoadView.
        t._spline = &path;
        Spawn(t);
        return path;
    }
    struct Player {
        ecs::Entity Entity;
        spline::SplineFollower* Follower;
        anim::Animator* Animator;
        scene::SceneObject* Object;
    };
    Player MakePlayer(Vector3 at = {0, 0, 0}) {
        scene::SceneObject& o = runtime.CreateObject("Player");
        o.GetTransform().SetPosition(at);
        auto& follower = o.AddComponent<spline::SplineFollower>();
        // The follower starts switched off and at speed zero, so the player stays at its start
        // until something sets it going.
        follower.Follow = false;
        follower.FollowSpeed = 0;
        auto& animator = o.AddComponent<anim::Animator>();
        auto& t = o.AddComponent<PlayerTemplate>();
        t._splineFollower = &follower;
        t.Animator = &animator;
        return {Spawn(t), &follower, &animator, &o};
    }
    // Left and Right are filled in step, so the same index in both names one row. The pointers are
    // handles into the runtime's scene and own nothing.
    struct Crowd {
        ecs::Entity Entity;
        spline::SplineFollower* Follower;
        scene::SceneObject* Object;
        scene::SceneObject* LeftPoint;
        scene::SceneObject* RightPoint;
        std::vector<scene::SceneObject*> Left, Right;
    };
    // Slots at (∓1, 0, -1 - i) under the crowd, gathering points at (∓2, 0, 0).
    Crowd MakeCrowd(int slotsPerSide, Vector3 at = {0, 0, 0}) {
        Crowd c;
        c.Object = &runtime.CreateObject("GirlsCrowd");
        c.Object->GetTransform().SetPosition(at);
        c.Follower = &c.Object->AddComponent<spline::SplineFollower>();
        c.Follower->Follow = false;
        c.Follower->FollowSpeed = 0;
        auto& t = c.Object->AddComponent<run::GirlsCrowdTemplate>();
        c.LeftPoint = &runtime.CreateObject("LeftGathering", c.Object);
        c.LeftPoint->GetTransform().SetLocalPosition({-2, 0, 0});
        c.RightPoint = &runtime.CreateObject("RightGathering", c.Object);
        c.RightPoint->GetTransform().SetLocalPosition({2, 0, 0});
        for (int i = 0; i < slotsPerSide; ++i) {
            c.Left.push_back(&runtime.CreateObject("LeftSlot", c.Object));
            // Local to the crowd, so the slots move with it: with the crowd at (0, 0, 10), the
            // left slot of row 0 stands at (-1, 0, 9) and that of row 2 at (-1, 0, 7).
            c.Left.back()->GetTransform().SetLocalPosition({-1, 0, -1.0f - static_cast<float>(i)});
            c.Right.push_back(&runtime.CreateObject("RightSlot", c.Object));
            c.Right.back()->GetTransform().SetLocalPosition({1, 0, -1.0f - static_cast<float>(i)});
            t.LeftPositions.emplace_back(c.Left.back());
            t.RightPositions.emplace_back(c.Right.back());
        }
        t.LeftWalkAroundPoint = c.LeftPoint;
        t.RightWalkAroundPoint = c.RightPoint;
        t.SplineFollower = c.Follower;
        // Comes last, after the slots, the gathering points and the follower are in the template,
        // because Spawn builds the entity from what it finds there.
        c.Entity = Spawn(t);
        return c;
    }
    struct GirlObject {
        ecs::Entity Entity;
        scene::SceneObject* Object;
        scene::SceneObject* Visuals;
        anim::Animator* Animator;
    };
    GirlObject MakeGirl(Vector3 at) {
        GirlObject g;
        g.Object = &runtime.CreateObject("Girl");
        g.Object->GetTransform().SetPosition(at);
        g.Animator = &g.Object->AddComponent<anim::Animator>();
        g.Visuals = &runtime.CreateObject("Visuals", g.Object);
        auto& view = g.Object->AddComponent<run::GirlViewComponent>();
        view.Animator = g.Animator;
        view.Visuals = g.Visuals;
        auto& element = g.Object->AddComponent<ViewElement>();
        // A plain ViewElement has no fields for a girl, so the view takes part in the spawn by
        // being listed here.
        element._components = {&view};
        g.Entity = Spawn(element);
        return g;
    }

    prefs::MemoryStore store;
    // The services below install themselves into the engine and the pipeline is built on the
    // world, so engine and world must be declared before what uses them; members are destroyed in
    // reverse order.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneManager& manager = scene::SceneManager::Install(engine);
    input::Input& input = input::Input::Install(engine);
    tween::TweenManager& tweens = tween::TweenManager::Install(engine);
    // The pedestals' price labels count in timed routines.
    routines::RoutineRunner& routineRunner = routines::RoutineRunner::Install(engine);
    GameConfig config;
    WHProvider provider;
    app::TimeService time;
    ecs::World world;
    ecs::Systems pipeline{world};
    std::unique_ptr<ecs::Systems> endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");
};

} // namespace wh::game::testing
