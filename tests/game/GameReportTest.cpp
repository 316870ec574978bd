#include "game/GameReport.h"

#include "app/EcsStartup.h"
#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "flow/StateFactory.h"
#include "game/GameMain.h"
#include "game/core/GameStates.h"
#include "game/core/LevelDataHolder.h"
#include "levels/LevelComponents.h"
#include "ui/ScreenComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game {
namespace {

TEST(GameReport, TellsEachScreenShownAndHiddenWithItsLayerAndId) {
    std::vector<std::string> events;
    GameReport report([&](const GameEvent& e) {
        std::string line = std::to_string(e.Frame) + " " + e.Kind;
        for (const auto& [key, value] : e.Numbers) line += " " + key + " " + std::to_string(value);
        events.push_back(line);
    });
    ecs::World world;
    // As the screen switch leaves them: a shown screen carries ScreenUpdateTag until the next switch run.
    auto show = [](ecs::Entity e, bool active) {
        e.Get<uicore::UIScreen>().Active = active;
        e.Get<uicore::ScreenUpdateTag>();
    };
    ecs::Entity tts = world.NewEntity();
    tts.Get<uicore::UIScreen>() = {0, 0, true, {}};
    tts.Get<uicore::ScreenUpdateTag>();
    report.Observe(world, 1);
    tts.Del<uicore::ScreenUpdateTag>();
    report.Observe(world, 2); // nothing new
    // The active screen requested again: shown again.
    show(tts, true);
    report.Observe(world, 3);
    tts.Del<uicore::ScreenUpdateTag>();
    // Another screen of the layer: the first is hidden.
    ecs::Entity play = world.NewEntity();
    play.Get<uicore::UIScreen>() = {0, 1, true, {}};
    play.Get<uicore::ScreenUpdateTag>();
    tts.Get<uicore::UIScreen>().Active = false;
    report.Observe(world, 4);
    play.Del<uicore::ScreenUpdateTag>();
    // Shown and hidden again in one frame (two requests of the layer).
    show(tts, false);
    report.Observe(world, 5);
    tts.Del<uicore::ScreenUpdateTag>();
    report.Observe(world, 6);
    const std::vector<std::string> expected{"1 screen_shown layer 0 id 0",  "3 screen_shown layer 0 id 0",
                                            "4 screen_hidden layer 0 id 0", "4 screen_shown layer 0 id 1",
                                            "5 screen_shown layer 0 id 0",  "5 screen_hidden layer 0 id 0"};
    EXPECT_EQ(events, expected);
}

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

std::string Line(const GameEvent& e) {
    std::string line = std::to_string(e.Frame) + " " + e.Kind;
    if (!e.Detail.empty()) line += " " + e.Detail;
    for (const auto& [key, value] : e.Numbers) line += " " + key + "=" + std::to_string(value);
    return line;
}

// The run's values as the pipeline leaves them: the holder injected into a nested group, the player's
// follower in the scene. Each change is told once, in the frame it is seen; the first values are the
// baseline.
TEST(GameReport, TellsEachChangeOfTheRunOnceWithItsFrame) {
    prefs::MemoryStore store;
    prefs::Prefs::SetStore(store);
    store.SetInt(LevelDataHolder::DiamondsKey, 4);
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    auto& follower = runtime.CreateObject("Player").AddComponent<spline::SplineFollower>();

    ecs::World world;
    ecs::Systems pipeline(world, "Main");
    auto game = std::make_unique<ecs::Systems>(world, "WHGame");
    LevelDataHolder holder;
    game->Inject(holder);
    pipeline.Add(std::move(game));
    pipeline.Init();

    std::vector<std::string> events;
    GameReport report([&](const GameEvent& e) { events.push_back(Line(e)); });
    report.Observe(world, 1, &pipeline);
    EXPECT_TRUE(report.Snapshot().HasHolder);
    EXPECT_FALSE(report.Snapshot().HasPlayer);
    EXPECT_EQ(report.Snapshot().DiamondsTotal, 4);

    ecs::Entity player = world.NewEntity();
    player.Get<PlayerView>().CurrentAppearance = -1;
    player.Get<SplineFollowerRef>().Value = &follower;
    holder.CurrentHealth = 20;
    report.Observe(world, 2, &pipeline);
    player.Get<PlayerView>().CurrentAppearance = 0;
    follower.MotionOffset.x = 1.25f;
    report.Observe(world, 3, &pipeline);
    EXPECT_FLOAT_EQ(report.Snapshot().OffsetX, 1.25f);
    report.Observe(world, 4, &pipeline); // nothing changed
    holder.CurrentHealth = 15;
    holder.CollectedDiamondsOnThisLevel(2);
    player.Get<PlayerView>().CurrentAppearance = 1;
    ecs::Entity nurse = world.NewEntity();
    nurse.Get<NurseInject>().InjectTime = 1;
    report.Observe(world, 5, &pipeline);
    nurse.Destroy();
    player.Get<Loser>();
    report.Observe(world, 6, &pipeline);
    report.Observe(world, 7, &pipeline); // still lost: told once
    EXPECT_TRUE(report.Snapshot().Lost);
    EXPECT_EQ(report.Snapshot().Wealth, 1);

    const std::vector<std::string> expected{"2 money value=20 change=20",
                                            "3 wealth level=0",
                                            "5 money value=15 change=-5",
                                            "5 diamonds level=2 total=6",
                                            "5 wealth level=1",
                                            "5 injection_started",
                                            "6 run_lost",
                                            "6 injection_ended"};
    EXPECT_EQ(events, expected);
    pipeline.Destroy();
    prefs::Prefs::ResetStore();
}

// A new world (a restarted game scene, perhaps at the same address) is a new baseline; without a pipeline
// there is no holder to read and the money reads 0 without being told.
TEST(GameReport, ANewWorldIsANewBaseline) {
    std::vector<std::string> events;
    GameReport report([&](const GameEvent& e) { events.push_back(Line(e)); });
    {
        ecs::World world;
        world.NewEntity().Get<Loser>();
        report.Observe(world, 1);
        EXPECT_TRUE(report.Snapshot().Lost);
    }
    ecs::World world;
    report.Observe(world, 2);
    world.NewEntity().Get<Loser>();
    report.Observe(world, 3);
    EXPECT_FALSE(report.Snapshot().HasHolder);
    const std::vector<std::string> expected{"3 run_lost"};
    EXPECT_EQ(events, expected);
}

} // namespace
} // namespace wh::game
