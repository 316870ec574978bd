#include "GameTestSupport.h"
#include "engine/core/Engine.h"

#include "app/MonoContainer.h"
#include "engine/core/Log.h"
#include "flow/States.h"
#include "game/GameReport.h"
#include "game/core/EntityComponents.h"
#include "game/core/PedestalComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/hazards/HighwayComponents.h"
#include "game/roundend/BarrierViewComponent.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "game/roundend/SprintComponents.h"
#include "game/run/GirlComponents.h"
#include "levels/AddressableLevelSpawner.h"
#include "levels/LevelComponents.h"
#include "levels/LevelLoadingView.h"
#include "services/CameraBindings.h"
#include "services/WalletsFacade.h"

#include <string>
#include <vector>

namespace wh::game {
namespace {

using GameStartTest = testing::GameFixture;

template <class... T> int Count(ecs::World& world) {
    return ecs::Filter<ecs::Inc<T...>>(world).Count();
}

// The level's girls crowd and its girls.
int Girls(ecs::World& world) {
    return Count<GirlsCrowd>(world) + Count<run::Girl>(world);
}

// The level's walking obstacles, highways and cars (its nurses carry money: they count as pickups).
int Hazards(ecs::World& world) {
    return Count<CrashObstacle>(world) + Count<hazards::Highway>(world);
}

// The level's finish and its sprint competitors; the finish is the object its level data names.
int RoundEnd(ecs::World& world) {
    int finishes = 0;
    ecs::Filter<ecs::Inc<LevelData>> data(world);
    for (int i : data) finishes += roundend::FinishSprintViewComponent::Of(data.Get1(i).Finish) ? 1 : 0;
    return finishes + Count<roundend::Competitor>(world);
}

ecs::Entity Only(ecs::World& world, int& count) {
    ecs::Filter<ecs::Inc<levels::AddressableLevelAsset>> f(world);
    count = f.Count();
    return count > 0 ? f.GetEntity(0) : ecs::Entity::Null();
}

camera::VirtualCamera* FindCamera(const std::string& name) {
    for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
        if (scene::SceneObject* o = s->Find(name)) return o->GetComponent<camera::VirtualCamera>();
    return nullptr;
}

TEST_F(GameStartTest, InitSceneLoadsTheGameWhichPlaysIntoTheFirstLevelAndReplacesIt) {
    LogCapture log;
    std::vector<GameEvent> events;
    GameReport report([&](const GameEvent& e) { events.push_back(e); });

    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    EXPECT_EQ(ActiveName(), "Init");
    ASSERT_NE(app::AppContainer::Instance(), nullptr);

    // The game scene follows 0.89 s after the init scene's first frame.
    double gameLoadedAt = -1;
    for (int i = 0; i < 120 && gameLoadedAt < 0; ++i) {
        const double before = engine->Time().Time;
        Frame();
        if (ActiveName() == "Game") gameLoadedAt = before;
    }
    ASSERT_GE(gameLoadedAt, 0) << "the game scene never loaded";
    EXPECT_GE(gameLoadedAt, 0.89 - 1e-6);
    EXPECT_LT(gameLoadedAt, 0.89 + 2 * FrameDelta);
    ASSERT_NE(World(), nullptr);
    ecs::World& world = *World();
    const std::vector<std::string> layout{"UnityTimeSystem",  "UserInputSystems", "WHGame",
                                          "Analytics",        "currency",         "currencyUI",
                                          "LevelSpawner",     "UICore",           "CameraUtils",
                                          "UPhysicsProvider", "ViewHubProvider",  "EndFrame"};
    EXPECT_EQ(Startup()->MainLayout(), layout);
    // The application's wallets reach the main pipeline, bound to the game's world.
    services::WalletsFacade* wallets = nullptr;
    ASSERT_TRUE(app::AppContainer::Instance()->SafeGetComponent(wallets));
    EXPECT_EQ(Startup()->MainSystems()->FindInjectedInTree<services::WalletsFacade>(), wallets);
    EXPECT_EQ(wallets->Player().BoundWorld(), &world);

    // Before the first run: the saved level number is loaded and NextLevelState was entered.
    ASSERT_EQ(Count<flow::NextLevelState>(world), 1);
    EXPECT_EQ((Count<flow::NextLevelState, flow::StateEnter>(world)), 1);

    // The first run requests level 0 of the collection.
    Frame();
    report.AfterFrame(engine->Time().FrameCount);
    EXPECT_EQ(Count<flow::StateEnter>(world), 0) << "StateEnter lives one run";
    EXPECT_EQ(Count<levels::SpawnLevelSignal>(world), 0);
    int assets = 0;
    ecs::Entity first = Only(world, assets);
    ASSERT_EQ(assets, 1);
    const levels::AddressableLevelAsset& firstLoad = first.Get<levels::AddressableLevelAsset>();
    EXPECT_EQ(firstLoad.TargetAddres, "Levels/Level01");
    const float requestedAt = firstLoad.StartTime;
    assets::LoadHandle firstHandle = firstLoad.Handle;

    // It spawns in the first run more than 0.3 s after the request, and is announced there.
    float spawnedAt = -1;
    for (int i = 0; i < 120 && spawnedAt < 0; ++i) {
        Frame();
        report.AfterFrame(engine->Time().FrameCount);
        if (Count<levels::LevelSpawnedSignal>(world) == 1) {
            spawnedAt = static_cast<float>(engine->Time().Time);
        } else {
            EXPECT_FALSE(first.Has<levels::AssetSpawnedTag>());
        }
    }
    ASSERT_GT(spawnedAt, 0) << "the level never spawned";
    EXPECT_GT(spawnedAt - requestedAt, levels::AddressableLevelSpawner::MinimumLoadSeconds);
    EXPECT_LT(spawnedAt - requestedAt, levels::AddressableLevelSpawner::MinimumLoadSeconds + 2 * FrameDelta);
    EXPECT_TRUE(first.Has<levels::LevelSpawnedSignal>());
    EXPECT_TRUE(first.Has<levels::AssetSpawnedTag>());

    // The level's entities: its root, its data, the road, the player and the camera target, its hazards, one
    // for each pickup, the girls crowd, the girls, the pedestals, the barriers, and the finish with its
    // competitors.
    EXPECT_EQ(Count<levels::LevelEntityTag>(world),
              5 + Hazards(world) + Count<Health>(world) + Girls(world) + Count<PedestalViewRef>(world) +
                  Count<roundend::BarrierView>(world) + RoundEnd(world));
    ecs::Filter<ecs::Inc<LevelData>> levelData(world);
    ASSERT_EQ(levelData.Count(), 1);
    EXPECT_EQ(levelData.Get1(0).InitialMoney, 20);
    EXPECT_EQ(RoundEnd(world), 4) << "the finish and three competitors";
    ecs::Filter<ecs::Inc<PlayerView, SplineFollowerRef, UnityView>> players(world);
    ASSERT_EQ(players.Count(), 1);
    EXPECT_EQ(players.Get1(0).CurrentAppearance, -1);
    EXPECT_EQ(players.Get1(0).Visuals.size(), 5u);
    EXPECT_EQ(Count<RoadView>(world), 1);
    EXPECT_EQ(Count<RigidbodyComponent>(world), 1);
    scene::SceneObject* level01 =
        Active()->Find("Level01(Clone)") ? Active()->Find("Level01(Clone)") : Active()->Find("Level01");
    ASSERT_NE(level01, nullptr);
    const scene::ObjectRef level01Handle = level01->Handle();
    ASSERT_NE(level01->FindChild("Player"), nullptr);
    EXPECT_NE(level01->FindChild("Player")->GetComponent<EntityRef>(), nullptr);

    // The camera target asked for camera 0, which now follows it; camera 1 is off.
    camera::VirtualCamera* run = FindCamera("RunCamera");
    camera::VirtualCamera* pedestal = FindCamera("PedestalCamera");
    ASSERT_NE(run, nullptr);
    ASSERT_NE(pedestal, nullptr);
    EXPECT_TRUE(run->Enabled());
    EXPECT_FALSE(pedestal->Enabled());
    EXPECT_EQ(run->Follow.Get(), &level01->FindChild("PlayerCameraTarget")->GetTransform());

    // The loading view was hidden when the level came.
    scene::SceneObject* view = Active()->Find("LevelLoadingView");
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetComponent<levels::AnimatedLevelLoadingView>()->Shown());

    // A second request replaces the first level's objects and releases its template.
    Frame();
    EXPECT_EQ(Count<levels::LevelSpawnedSignal>(world), 0)
        << "removed at the start of the next run of the group";
    world.Get<levels::SpawnLevelSignal>(world.NewEntity()).LevelID = 1;
    float secondSpawnedAt = -1;
    for (int i = 0; i < 120 && secondSpawnedAt < 0; ++i) {
        Frame();
        report.AfterFrame(engine->Time().FrameCount);
        if (Count<levels::LevelSpawnedSignal>(world) == 1) {
            secondSpawnedAt = static_cast<float>(engine->Time().Time);
        } else {
            EXPECT_TRUE(level01Handle) << "the first level stays until its successor is ready";
        }
    }
    ASSERT_GT(secondSpawnedAt, 0);
    Frame(); // deferred destruction of the old objects runs at the end of a frame
    EXPECT_FALSE(level01Handle) << "the first level's objects are gone";
    EXPECT_FALSE(first.IsAlive());
    EXPECT_FALSE(firstHandle.IsValid()) << "the first template was released";
    ecs::Entity second = Only(world, assets);
    EXPECT_EQ(assets, 1);
    EXPECT_TRUE(second.Has<levels::AssetSpawnedTag>());
    EXPECT_EQ(second.Get<levels::AddressableLevelAsset>().TargetAddres, "Levels/Level02");
    EXPECT_EQ(Count<levels::LevelEntityTag>(world),
              5 + Hazards(world) + Count<Health>(world) + Girls(world) + Count<PedestalViewRef>(world) +
                  Count<roundend::BarrierView>(world) + RoundEnd(world));
    EXPECT_EQ(Count<levels::CleanEntityTag>(world), 0);
    ASSERT_EQ(levelData.Count(), 1);
    EXPECT_EQ(levelData.Get1(0).InitialMoney, 30);
    EXPECT_EQ(Count<flow::GameState>(world), 1);

    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    std::vector<std::string> seen;
    for (const GameEvent& e : events) {
        std::string line = e.Kind + " " + e.Detail;
        for (const auto& [key, value] : e.Numbers) line += key + "=" + std::to_string(value) + " ";
        seen.push_back(line);
    }
    // The first level's data gives the run its money the frame after the spawn, and with it its wealth level
    // (the second level's are taken after the last frame observed here).
    const std::vector<std::string> expected{"state_entered NextLevelState", "level_requested Levels/Level01",
                                            "level_spawned Levels/Level01", "level_requested Levels/Level02",
                                            "money value=20 change=20 ",    "wealth level=0 ",
                                            "level_spawned Levels/Level02"};
    EXPECT_EQ(seen, expected);
}

TEST_F(GameStartTest, GameSceneStartedAloneGoesThroughTheInitScene) {
    LogCapture log;
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(1));
    EXPECT_EQ(ActiveName(), "Game");
    ASSERT_NE(World(), nullptr);
    EXPECT_EQ(Count<flow::GameState>(*World()), 0) << "an empty game group: no state";
    EXPECT_EQ(World()->EntityCount(), 2u) << "only the other groups' entities: the two bound cameras";
    int warnings = 0;
    for (const LogLine& line : log.Lines()) {
        if (line.Level != LogLevel::Warning) continue;
        ++warnings;
        EXPECT_EQ(line.Text.rfind("<color=darkblue>CommonTemplate:</color> App container not initialized, "
                                  "resolved via init scene load\n",
                                  0),
                  0u)
            << line.Text;
    }
    EXPECT_EQ(warnings, 1);
    ASSERT_EQ(haptics::Haptics::Records().size(), 1u);
    EXPECT_FALSE(haptics::Haptics::Records()[0].IsPattern) << "a plain vibration";

    Frame();
    EXPECT_EQ(ActiveName(), "Init") << "build index 0 replaced the game scene";
    for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
    ASSERT_EQ(ActiveName(), "Game");
    ASSERT_NE(World(), nullptr);
    EXPECT_EQ(Count<flow::NextLevelState>(*World()), 1) << "with the container present the game starts";
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(GameStartTest, SavedLevelNumberPicksTheFirstRequest) {
    store.SetInt("ls_current_level", 1);
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
    Frame();
    int assets = 0;
    ecs::Entity first = Only(*World(), assets);
    ASSERT_EQ(assets, 1);
    EXPECT_EQ(first.Get<levels::AddressableLevelAsset>().TargetAddres, "Levels/Level02");
}

} // namespace
} // namespace wh::game
