/*
 * Checks what the provider puts into its group and how the group's systems behave over the first
 * runs. Most tests make the container, build the pipeline and then look at the world or at a probe
 * that joined the group. The container has to come before the group is requested, because the
 * provider decides then whether to fill it. State entities carry the control flow: a state made at
 * Init or between runs is handled in the next run, which leaves a level request behind.
 */
#include "game/WHProvider.h"
#include "app/MonoContainer.h"
#include "app/TimeService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "game/core/LevelDataHolder.h"
#include "levels/LevelComponents.h"
#include "levels/ProgressionInfo.h"
#include "tests/game/TestWallets.h"

#include "services/WalletsFacade.h"
#include <gtest/gtest.h>

namespace wh::game {
namespace {

// Reads what the game group was given.
struct InjectionProbe : ecs::IInitSystem {
    // Each call in the chain fills one pointer, chosen by its type.
    void Inject(ecs::Injector& in) override { in(Config)(Holder); }
    void Init() override {}
    GameConfig* Config = nullptr;
    LevelDataHolder* Holder = nullptr;
};

// The container is left to each test, since one of them needs it to be absent.
class WHProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs::Prefs::SetStore(store);
        levels::ProgressionInfo::CurrentLevel = 0;
        config.SetAssetIdentity("config/GameConfig", "GameConfig");
        // Differs from the default of 8, so a test can tell this config from the fallback.
        config.ForwardMoveSpeed = 11;
        provider.SetAssetIdentity("config/WHProvider", "WHProvider");
        provider.gameConfig = &config;
    }
    void TearDown() override {
        pipeline.Destroy();
        prefs::Prefs::ResetStore();
    }
    void WithContainer() {
        runtime.BeginBuild();
        runtime.CreateObject("AppContainer").AddComponent<app::AppContainer>();
        runtime.EndBuild();
        // A failed ASSERT here leaves only this helper, not the test that called it.
        ASSERT_NE(app::AppContainer::Instance(), nullptr);
    }
    // The pipeline as EcsStartup lays it out: the game group, then the end group, with the time injected.
    void Build(InjectionProbe* probe = nullptr) {
        std::unique_ptr<ecs::Systems> game = provider.GetSystems(world, *endFrame, pipeline);
        // The group takes ownership of the probe, and the test's raw pointer is good only until
        // the pipeline is destroyed. It joins before Init so that it is injected with the others.
        if (probe) game->Add(std::unique_ptr<ecs::ISystem>(probe));
        pipeline.Add(std::move(game));
        pipeline.Add(std::move(endFrame));
        pipeline.Inject(time).Inject(game::testing::TestWallets()); // as EcsStartup does
        pipeline.Init();
    }
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(world).Count(); }

    prefs::MemoryStore store;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneManager& manager = scene::SceneManager::Install(engine);
    GameConfig config;
    WHProvider provider;
    app::TimeService time;
    ecs::World world;
    ecs::Systems pipeline{world};
    std::unique_ptr<ecs::Systems> endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");
};

TEST_F(WHProviderTest, InjectsItsConfigAndAFreshHolderIntoItsGroup) {
    WithContainer();
    auto* probe = new InjectionProbe;
    Build(probe);
    EXPECT_EQ(probe->Config, &config);
    ASSERT_NE(probe->Holder, nullptr);
    EXPECT_EQ(probe->Holder->CurrentHealth, 0);
}

TEST_F(WHProviderTest, EachStartGetsItsOwnHolder) {
    WithContainer();
    ecs::World otherWorld;
    ecs::Systems otherEnd(otherWorld);
    ecs::Systems otherPipeline(otherWorld);
    auto* first = new InjectionProbe;
    Build(first);
    auto* second = new InjectionProbe;
    std::unique_ptr<ecs::Systems> g = provider.GetSystems(otherWorld, otherEnd, otherPipeline);
    g->Add(std::unique_ptr<ecs::ISystem>(second));
    otherPipeline.Add(std::move(g));
    otherPipeline.Inject(time).Inject(game::testing::TestWallets());
    otherPipeline.Init();
    // Both pipelines are still alive here, so equal addresses could not come from memory being
    // used again.
    EXPECT_NE(first->Holder, second->Holder);
    // TearDown destroys only the fixture's pipeline, so this one must go before its local world
    // does.
    otherPipeline.Destroy();
}

TEST_F(WHProviderTest, FirstRunRequestsTheSavedLevelAndStateEnterLastsOneRun) {
    WithContainer();
    // Written before Build, while the static level is still 0 from SetUp, so a request for level 4
    // can only come from the store.
    store.SetInt("ls_current_level", 4);
    Build();
    // Init alone has entered the state; no run has happened yet.
    EXPECT_EQ((Count<flow::NextLevelState, flow::StateEnter>()), 1);
    pipeline.Run();
    EXPECT_EQ(Count<flow::StateEnter>(), 0);
    ecs::Filter<ecs::Inc<levels::SpawnLevelSignal>> requests(world);
    ASSERT_EQ(requests.Count(), 1);
    EXPECT_EQ(requests.Get1(0).LevelID, 4);
}

// The cleanup (19) runs before the restart handler (20), which runs before the next-level handler (21):
// a restart pressed between runs replaces the old states and asks for the same level in one run.
TEST_F(WHProviderTest, RestartEnteredBetweenRunsPreparesTheSameLevelInOneRun) {
    WithContainer();
    Build();
    pipeline.Run();
    // The first run left its own request, which would otherwise be counted with that of the
    // restart.
    world.DelAll<levels::SpawnLevelSignal>();
    ecs::Entity oldState = ecs::Filter<ecs::Inc<flow::NextLevelState>>(world).GetEntity(0);
    ecs::Entity restart = flow::StateFactory::CreateState<flow::RestartRoundState>(world);
    // Changed after the restart state was made, so the 2 in the request shows that the level is
    // read during the run and not when the state is created.
    levels::ProgressionInfo::CurrentLevel = 2;
    pipeline.Run();
    EXPECT_FALSE(oldState.IsAlive());
    EXPECT_FALSE(restart.IsAlive()) << "a restart state never outlives its run";
    // The old state is dead by now, so the one counted is new.
    EXPECT_EQ(Count<flow::NextLevelState>(), 1);
    ecs::Filter<ecs::Inc<levels::SpawnLevelSignal>> requests(world);
    ASSERT_EQ(requests.Count(), 1);
    EXPECT_EQ(requests.Get1(0).LevelID, 2);
}

TEST_F(WHProviderTest, MissingConfigIsReportedAndTheDefaultsServe) {
    WithContainer();
    provider.gameConfig = {};
    LogCapture log;
    auto* probe = new InjectionProbe;
    Build(probe);
    // The path in the message follows the identity given to the provider in SetUp.
    EXPECT_TRUE(
        log.Contains("assets/config/WHProvider.json: WHProvider: gameConfig names no GameConfig asset"));
    ASSERT_NE(probe->Config, nullptr);
    EXPECT_FLOAT_EQ(probe->Config->ForwardMoveSpeed, 8);
}

TEST_F(WHProviderTest, WithoutTheApplicationContainerTheGroupIsEmptyAndTheInitSceneIsLoaded) {
    ASSERT_EQ(app::AppContainer::Instance(), nullptr);
    LogCapture log;
    std::unique_ptr<ecs::Systems> game = provider.GetSystems(world, *endFrame, pipeline);
    EXPECT_EQ(game->GroupName(), "WHGame");
    // The load is only pending at this point; the scene has not been changed yet.
    EXPECT_TRUE(manager.LoadPending());
    ASSERT_EQ(log.Count(LogLevel::Warning), 1);
    // Only the beginning of the text is compared, so whatever follows the line break may vary.
    EXPECT_EQ(
        log.Lines()[0].Text.rfind("<color=darkblue>CommonTemplate:</color> App container not initialized, "
                                  "resolved via init scene load\n",
                                  0),
        0u);
    pipeline.Add(std::move(game));
    pipeline.Add(std::move(endFrame));
    pipeline.Inject(time).Inject(game::testing::TestWallets());
    pipeline.Init();
    pipeline.Run();
    // With a container Init would have left a next-level state here, so an empty world shows that
    // no system of the group ran.
    EXPECT_EQ(world.EntityCount(), 0u);
}

} // namespace
} // namespace wh::game
