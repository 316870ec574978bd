// The finish walk and the sprint race as the game's group runs them (the state cleanup, then the finish
// walk and the race, then the end group), over a finish, a player, competitors and the two HUD panels
// made in code. Each Frame runs the pipeline once and then the tweens, as the engine's frame does.
#pragma once

#include "app/TimeService.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "flow/StateCleanupSystem.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "game/core/EntityTemplates.h"
#include "game/core/GameConfig.h"
#include "game/core/GameStates.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/ViewElement.h"
#include "game/roundend/CompetitorViewComponent.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "game/roundend/RoundFinishEnterSystem.h"
#include "game/roundend/RoundFinishSprintSystem.h"
#include "game/roundend/SprintComponents.h"
#include "levels/ProgressionInfo.h"
#include "ui/hud/FinishSprintPanel.h"
#include "ui/hud/SprintButton.h"
#include "ui/hud/WealthLevelPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace wh::game::roundend::testing {

class RaceFixture : public ::testing::Test {
protected:
    static constexpr float Dt = 1.0f / 60.0f;
    static constexpr float Distance = 30; // the finish's SprintDistance
    static constexpr float PodiumZ = Distance + 8;

    struct Player {
        ecs::Entity Entity;
        scene::SceneObject* Object;
        scene::SceneObject* Visuals;
        scene::SceneObject* Canvas;
        scene::SceneObject* CameraTarget;
        anim::Animator* Animator;
        spline::SplineFollower* Follower;
    };
    struct Runner {
        ecs::Entity Entity;
        scene::SceneObject* Object;
        anim::Animator* Animator;
    };

    void SetUp() override {
        prefs::Prefs::SetStore(store);
        levels::ProgressionInfo::CurrentLevel = 0;
        config.FullDecelerationTime = 1.5f;
        config.AccelerationPerClick = 0.25f;
        time.DeltaTime = Dt;
        MakeFinish();
        MakePanels();
    }
    void TearDown() override {
        pipeline.Destroy();
        prefs::Prefs::ResetStore();
    }

    // The finish at the origin, racing along +z: start line at z 0, finish line at z Distance, the pedestal
    // beyond it facing back down the track (-z).
    void MakeFinish() {
        scene::SceneObject& o = runtime.CreateObject("Finish");
        finishObject = &o;
        finish = &o.AddComponent<FinishSprintViewComponent>();
        finish->SprintDistance = Distance;
        finish->MaxPlayerSpeedPerGrade = {10, 11, 12, 13, 14};
        finish->MinPlayerSpeedPerGrade = {2, 2, 3, 3, 4};
        finish->PlayerStartPoint = &Child(o, "StartPoint", {0, 0, 0});
        finish->PlayerFinishPoint = &Child(o, "FinishPoint", {0, 0, Distance});
        scene::SceneObject& podium = Child(o, "Podium", {0, 0, PodiumZ});
        podium.GetTransform().SetLocalRotation(glm::angleAxis(glm::radians(180.0f), Vector3(0, 1, 0)));
        finish->PedestalTransform = &podium;
        places = {&Child(o, "First", {0, 1, PodiumZ}), &Child(o, "Second", {-1.5f, 0.7f, PodiumZ}),
                  &Child(o, "Third", {1.5f, 0.5f, PodiumZ})};
        for (scene::SceneObject* p : places) finish->PedestalPlaces.emplace_back(p);
        auto& element = o.AddComponent<ViewElement>();
        element._components = {finish};
        Spawn(element);
        holder.Finish = finish;
    }
    void MakePanels() {
        scene::SceneObject& panel = runtime.CreateObject("FinishSprintPanel");
        sprintPanel = &panel.AddComponent<hud::FinishSprintPanel>();
        scene::SceneObject& buttonObject = runtime.CreateObject("SprintButton", &panel);
        button = &buttonObject.AddComponent<hud::SprintButton>();
        sprintPanel->SprintUI = {&buttonObject};
        sprintPanel->Init(world, ecs::Entity());
        button->Init(world, ecs::Entity());

        scene::SceneObject& wealth = runtime.CreateObject("WealthLevelPanel");
        wealthPanel = &wealth.AddComponent<hud::WealthLevelPanel>();
        wealthPanel->MainGameObject = &wealth;
        placeText = &runtime.CreateObject("TextPlace", &wealth).AddComponent<ui::TextLabel>();
        wealthPanel->TextPlace = placeText;
        wealthPanel->PlacesNames = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
        wealthPanel->Init(world, ecs::Entity());
    }

    // The player walking the road, `behind` units before the start line, at wealth grade `grade`.
    Player MakePlayer(float behind = 4, int32_t grade = 2) {
        Player p;
        p.Object = &runtime.CreateObject("Player");
        p.Object->GetTransform().SetPosition({0, 0, -behind});
        p.Follower = &p.Object->AddComponent<spline::SplineFollower>();
        p.Animator = &p.Object->AddComponent<anim::Animator>();
        p.Visuals = &runtime.CreateObject("Visuals", p.Object);
        p.Canvas = &runtime.CreateObject("PlayerCanvas", p.Object);
        p.Canvas->SetActive(false);
        p.CameraTarget = &Child(*p.Object, "PlayerCameraTarget", {0, 1.5f, 0});
        auto& t = p.Object->AddComponent<PlayerTemplate>();
        t._splineFollower = p.Follower;
        t.Animator = p.Animator;
        t.PlayerObject = p.Object;
        t.VisualsParent = p.Visuals;
        t.PlayerCanvas = p.Canvas;
        t.PlayerCameraTarget = p.CameraTarget;
        p.Entity = Spawn(t);
        p.Entity.Get<PlayerView>().CurrentAppearance = grade;
        p.Animator->SetBool("Walk", true); // walking the road
        return p;
    }
    // A competitor in the lane at `x`, reaching `maxSpeed` after `timeToMax` seconds of race.
    Runner MakeRunner(float x, float maxSpeed, float timeToMax = 1) {
        Runner r;
        r.Object = &runtime.CreateObject("Competitor");
        r.Object->GetTransform().SetPosition({x, 0, 0});
        r.Animator = &r.Object->AddComponent<anim::Animator>();
        auto& view = r.Object->AddComponent<CompetitorViewComponent>();
        view.Animator = r.Animator;
        view.MaxSpeed = maxSpeed;
        view.CompetitorTimeToMaxSpeed = timeToMax;
        view.StartPoint = &Child(*finishObject, "LaneStart", {x, 0, 0});
        view.FinishPoint = &Child(*finishObject, "LaneEnd", {x, 0, Distance});
        auto& element = r.Object->AddComponent<ViewElement>();
        element._components = {&view};
        r.Entity = Spawn(element);
        return r;
    }

    // Builds the pipeline; objects made before it are spawned already, as a level is before its first run.
    void Build() {
        auto game = std::make_unique<ecs::Systems>(world, "WHGame");
        game->Add<flow::StateCleanupSystem>();
        enter = new RoundFinishEnterSystem;
        game->Add(std::unique_ptr<ecs::ISystem>(enter));
        sprint = new RoundFinishSprintSystem;
        game->Add(std::unique_ptr<ecs::ISystem>(sprint));
        game->Inject<GameConfig>(config);
        game->Inject<LevelDataHolder>(holder);
        endFrame->OneFrame<flow::StateEnter>();
        endFrame->OneFrame<SprintButtonClickSignal>();
        pipeline.Add(std::move(game));
        pipeline.Add(std::move(endFrame));
        pipeline.Inject(time);
        pipeline.Init();
    }
    void Frame(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            pipeline.Run();
            tweens.Step(Dt, Dt);
            time.Time += Dt;
        }
    }
    // Enters the finish as the finish trigger's contact does, and waits out the walk to the start line.
    void ReachStartLine() {
        finish->OnTriggerBegin({});
        Frame(static_cast<int>(std::ceil(8 / Dt)));
    }
    // Taps once before each frame until the race is decided or `frames` have run.
    void RaceTapping(int frames) {
        for (int i = 0; i < frames && !sprint->Finished(); ++i) {
            button->Click();
            Frame();
        }
    }
    // Runs until the round's end state has been entered (the decided race's sequence takes 4 seconds).
    void WaitForRoundEnd() {
        for (int i = 0; i < 400 && !HasEndState(); ++i) Frame();
    }
    bool HasEndState() { return Count<flow::RoundCompletedState>() + Count<flow::RoundFailedState>() > 0; }
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(world).Count(); }

    ecs::Entity Spawn(ViewElement& element) {
        const ecs::Entity e = world.NewEntity();
        element.Spawn(e, world);
        return e;
    }
    scene::SceneObject& Child(scene::SceneObject& parent, const char* name, Vector3 at) {
        scene::SceneObject& o = runtime.CreateObject(name, &parent);
        o.GetTransform().SetPosition(at);
        return o;
    }

    prefs::MemoryStore store;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    tween::TweenManager& tweens = tween::TweenManager::Install(engine);
    GameConfig config;
    LevelDataHolder holder;
    app::TimeService time;
    ecs::World world;
    ecs::Systems pipeline{world};
    std::unique_ptr<ecs::Systems> endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");

    scene::SceneObject* finishObject = nullptr;
    FinishSprintViewComponent* finish = nullptr;
    std::vector<scene::SceneObject*> places;
    hud::FinishSprintPanel* sprintPanel = nullptr;
    hud::SprintButton* button = nullptr;
    hud::WealthLevelPanel* wealthPanel = nullptr;
    ui::TextLabel* placeText = nullptr;
    RoundFinishEnterSystem* enter = nullptr;
    RoundFinishSprintSystem* sprint = nullptr;
};

} // namespace wh::game::roundend::testing
