#include "game/GameReport.h"

#include "app/EcsStartup.h"
#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "flow/StateFactory.h"
#include "game/GameMain.h"
#include "game/core/GameStates.h"
#include "levels/LevelComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game {
namespace {

TEST(GameReport, TellsEachNewStateAndEachStageOfALevelOnce) {
    std::vector<std::string> events;
    GameReport report([&](const GameEvent& e) {
        events.push_back(std::to_string(e.Frame) + " " + e.Kind + " " + e.Detail);
    });
    ecs::World world;
    ecs::Entity next = flow::StateFactory::CreateState<flow::NextLevelState>(world);
    ecs::Entity asset = world.NewEntity();
    asset.Get<levels::AddressableLevelAsset>().TargetAddres = "Levels/A";
    report.Observe(world, 1);
    report.Observe(world, 2);
    asset.Get<levels::AssetSpawnedTag>();
    ecs::Entity broken = world.NewEntity();
    broken.Get<levels::AddressableLevelAsset>().TargetAddres = "Levels/Broken";
    report.Observe(world, 3);
    broken.Get<levels::AddressableLevelAsset>().ErrorReported = true;
    next.Destroy();
    flow::StateFactory::CreateState<RoundBarrierState>(world); // may reuse the freed index
    report.Observe(world, 4);
    report.Observe(world, 5);
    const std::vector<std::string> expected{
        "1 state_entered NextLevelState",    "1 level_requested Levels/A",
        "3 level_spawned Levels/A",          "3 level_requested Levels/Broken",
        "4 state_entered RoundBarrierState", "4 level_load_failed Levels/Broken"};
    EXPECT_EQ(events, expected);
}

// The startup is looked for once per set of loaded scenes: the report follows it into a scene loaded
// later and goes quiet when its scene is gone, without missing a state entered in between.
TEST(GameReport, FollowsTheStartupOfTheLoadedScenes) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    std::vector<std::string> events;
    GameReport report(
        [&](const GameEvent& e) { events.push_back(std::to_string(e.Frame) + " " + e.Detail); });
    auto startIn = [&](scene::Scene& s) -> app::EcsStartup& {
        scene::SceneObject& root = runtime.CreateObject("Root", nullptr, &s);
        return runtime.CreateObject("Systems", &root).AddComponent<app::EcsStartup>();
    };

    report.AfterFrame(1); // nothing loaded yet
    scene::Scene& first = runtime.CreateScene("First", 0);
    app::EcsStartup& firstStartup = startIn(first);
    ASSERT_NE(firstStartup.GetWorld(), nullptr);
    flow::StateFactory::CreateState<flow::NextLevelState>(*firstStartup.GetWorld());
    report.AfterFrame(2);
    flow::StateFactory::CreateState<flow::GamePlayState>(*firstStartup.GetWorld());
    report.AfterFrame(3);

    scene::Scene& second = runtime.CreateScene("Second", 1);
    app::EcsStartup& secondStartup = startIn(second);
    runtime.UnloadScene(first);
    flow::StateFactory::CreateState<flow::RoundFailedState>(*secondStartup.GetWorld());
    report.AfterFrame(4);
    runtime.UnloadScene(second);
    report.AfterFrame(5);
    const std::vector<std::string> expected{"2 NextLevelState", "3 GamePlayState", "4 RoundFailedState"};
    EXPECT_EQ(events, expected);
}

} // namespace
} // namespace wh::game
