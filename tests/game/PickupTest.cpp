/*
 * Runs the game's systems by hand and checks what pickups and level spawning do to money,
 * diamonds, stored preferences and haptics. Signals are written as components on world entities,
 * one pipeline run consumes the pickup signals, and the results are read from the level data
 * holder, the in-memory store and the haptics records. The holder is reached through a probe
 * system placed in the game group, so it can be used only after the pipeline's Init. One test has
 * a physics contact produce the signal instead of writing it directly.
 */
#include "app/MonoContainer.h"
#include "app/TimeService.h"
#include "engine/anim/Anim.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "game/WHProvider.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/PhysicsListeners.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewElement.h"
#include "game/run/DiamondViewComponent.h"
#include "levels/LevelComponents.h"
#include "levels/ProgressionInfo.h"
#include "services/VibroSettings.h"
#include "services/WalletsFacade.h"
#include "tests/game/HolderProbe.h"
#include "tests/game/TestWallets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace wh::game::run {
namespace {

using haptics::HapticPattern;
constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();

using testsupport::HolderProbe;

// The game's own group ("WHGame") and the end group, in a world with the application container present, as
// the game scene runs them; vibration is switched on unless a test says otherwise.
class PickupTest : public ::testing::Test {
protected:
    void SetUp() override {
        prefs::Prefs::SetStore(store);
        levels::ProgressionInfo::CurrentLevel = 0;
        haptics::Haptics::ClearRecords();
        vibro.SetVibro(true);
        runtime.BeginBuild();
        runtime.CreateObject("AppContainer").AddComponent<app::AppContainer>();
        runtime.EndBuild();

        config.SetAssetIdentity("config/GameConfig", "GameConfig");
        provider.gameConfig = &config;
        // GetSystems takes the end group by reference, so this call must come before endFrame is
        // moved into the pipeline below and the pointer becomes null.
        std::unique_ptr<ecs::Systems> game = provider.GetSystems(world, *endFrame, pipeline);
        // Ownership goes to the game group and then to the pipeline. The raw pointer stays good
        // because moving a unique_ptr does not move the object it owns.
        auto* probe = new HolderProbe;
        game->Add(std::unique_ptr<ecs::ISystem>(probe));
        pipeline.Add(std::move(game));
        pipeline.Add(std::move(endFrame));
        pipeline.Inject(time).Inject(game::testing::TestWallets()); // as EcsStartup does
        pipeline.Init();
        // Read after Init, once the probe has its Holder. If it is null, the assertion below fails
        // SetUp and gtest skips the test body, so the tests use holder unchecked.
        holder = probe->Holder;
        ASSERT_NE(holder, nullptr);
    }
    // The systems are destroyed while the test's store is still installed. The store is then
    // detached before it dies with the fixture.
    void TearDown() override {
        pipeline.Destroy();
        prefs::Prefs::ResetStore();
    }

    // Each call makes its own entity, so two pickups in one frame are two signals and not one
    // overwritten value.
    void Signal(int32_t value) { world.NewEntity().Get<HealthCollisionSignal>().Value = value; }
    void Diamonds(int32_t value) { world.NewEntity().Get<DiamondCollisionSignal>().Value = value; }
    void Lose() { world.NewEntity().Get<Loser>(); }
    // Lists the recorded patterns in the order they were played. Records that are not patterns are
    // left out, so the expectations say nothing about them.
    static std::vector<HapticPattern> Felt() {
        std::vector<HapticPattern> out;
        for (const auto& r : haptics::Haptics::Records())
            if (r.IsPattern) out.push_back(r.Pattern);
        return out;
    }

    // Declared first and so destroyed last, after the world and the pipeline. Likewise engine must
    // precede the references installed from it, and world must precede the pipeline built on it.
    prefs::MemoryStore store;
    services::VibroSettings vibro;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneManager& manager = scene::SceneManager::Install(engine);
    GameConfig config;
    WHProvider provider;
    app::TimeService time;
    ecs::World world;
    ecs::Systems pipeline{world};
    std::unique_ptr<ecs::Systems> endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");
    // Not owned; set in SetUp from the probe.
    LevelDataHolder* holder = nullptr;
};

// One row: the starting state and pickups, then the expected money, fail-check flag and patterns
// after a single run.
struct MoneyCase {
    const char* Name;
    int32_t Start;
    std::vector<int32_t> Pickups; // touched in one frame, in this order
    bool Lost;
    bool Vibration;
    int32_t Money;
    // Starts false in each row. A counted pickup turns it on, even one of 0; after a loss it stays
    // off.
    bool AllowFailCheck;
    std::vector<HapticPattern> Felt;
};

// Money is held between 0 and the largest int: 10 - 25 gives 0, and IntMax - 5 + 10 stays at
// IntMax. The rows share one fixture, so their order matters: a round failed by one row is still
// failed in the next.
TEST_F(PickupTest, MoneyPickupsChangeTheMoneyWithinItsBounds) {
    const std::vector<MoneyCase> cases = {
        // Out of money after losing some: the fail tracker, later in the run, adds its failure pulse; the
        // rows after it play in the failed round.
        {"10 and a pickup of -25",
         10,
         {-25},
         false,
         true,
         0,
         true,
         {HapticPattern::HeavyImpact, HapticPattern::Failure}},
        {"two pickups in one frame",
         5,
         {3, 4},
         false,
         true,
         12,
         true,
         {HapticPattern::MediumImpact, HapticPattern::MediumImpact}},
        {"a pickup of 0", 7, {0}, false, true, 7, true, {}},
        {"vibration off", 10, {5, -2}, false, false, 13, true, {}},
        {"after the run is lost", 10, {5, -20}, true, true, 10, false, {}},
        {"a gain past the largest int saturates",
         IntMax - 5,
         {10},
         false,
         true,
         IntMax,
         true,
         {HapticPattern::MediumImpact}},
        {"the smallest int takes everything",
         5,
         {std::numeric_limits<int32_t>::min()},
         false,
         true,
         0,
         true,
         {HapticPattern::HeavyImpact}},
    };
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The row with a lost run leaves its Loser entity behind; without this the rows after it
        // would ignore their pickups.
        world.DelAll<Loser>();
        haptics::Haptics::ClearRecords();
        vibro.SetVibro(c.Vibration);
        holder->CurrentHealth = c.Start;
        // Cleared so that a true value after the run can only come from this row.
        holder->AllowFailCheck = false;
        if (c.Lost) Lose();
        for (int32_t v : c.Pickups) Signal(v);
        pipeline.Run();
        EXPECT_EQ(holder->CurrentHealth, c.Money);
        EXPECT_EQ(holder->AllowFailCheck, c.AllowFailCheck);
        EXPECT_EQ(Felt(), c.Felt);
        EXPECT_EQ(world.CountOf<HealthCollisionSignal>(), 0u) << "removed at the end of the run";
    }
}

// One row of diamond pickups. Unlike money, diamonds still count after a loss: 4 stored and a
// pickup of 2 give 6.
struct DiamondCase {
    const char* Name;
    std::vector<int32_t> Pickups;
    bool Lost;
    bool Vibration;
    int32_t Total; // after starting from 4 stored
    std::vector<HapticPattern> Felt;
};

// A negative amount leaves the total at 4 yet still plays the heavy pattern, so the count and the
// haptics are checked separately.
TEST_F(PickupTest, DiamondPickupsAddToTheStoredCount) {
    const std::vector<DiamondCase> cases = {
        {"three diamonds", {3}, false, true, 7, {HapticPattern::MediumImpact}},
        {"two objects in one frame",
         {1, 2},
         false,
         true,
         7,
         {HapticPattern::MediumImpact, HapticPattern::MediumImpact}},
        {"no diamonds", {0}, false, true, 4, {}},
        {"a negative amount is not taken, but felt", {-2}, false, true, 4, {HapticPattern::HeavyImpact}},
        {"vibration off", {3}, false, false, 7, {}},
        {"counted after the run is lost", {2}, true, true, 6, {HapticPattern::MediumImpact}},
    };
    for (const DiamondCase& c : cases) {
        SCOPED_TRACE(c.Name);
        world.DelAll<Loser>();
        haptics::Haptics::ClearRecords();
        vibro.SetVibro(c.Vibration);
        holder->SetDiamonds(4);
        if (c.Lost) Lose();
        for (int32_t v : c.Pickups) Diamonds(v);
        // Taken after SetDiamonds, so a save made while seeding the 4 is not mistaken for one made
        // by the pickup.
        const int savesBefore = store.SaveCount();
        pipeline.Run();
        EXPECT_EQ(holder->CurrentDiamonds(), c.Total);
        // Reads the store directly, to show that the new total was written there and not just held
        // in memory.
        EXPECT_EQ(store.GetInt(LevelDataHolder::DiamondsKey, 0), c.Total);
        // Rows that end at the starting 4 make no claim about saving.
        if (c.Total != 4) {
            EXPECT_GT(store.SaveCount(), savesBefore) << "saved at once";
        }
        EXPECT_EQ(Felt(), c.Felt);
        EXPECT_EQ(world.CountOf<DiamondCollisionSignal>(), 0u) << "removed at the end of the run";
    }
}

// Follows one diamond from spawn through contact to the stored count. engine.Frame moves physics
// on but does not run the pipeline, so the signal stays on the entity until pipeline.Run and can
// be inspected in between.
TEST_F(PickupTest, TouchedDiamondGivesItsDiamondsOnceAndLooksTaken) {
    physics::Install(engine);
    anim::AnimService::Install(engine);
    scene::SceneObject& player = runtime.CreateObject("Player");
    player.GetTransform().SetPosition({0, 0, -5});
    player.AddComponent<physics::Rigidbody>().IsKinematic = true;
    player.AddComponent<physics::BoxCollider>();

    scene::SceneObject& diamond = runtime.CreateObject("Diamond");
    auto& zone = diamond.AddComponent<physics::SphereCollider>();
    zone.SetIsTrigger(true);
    scene::SceneObject& gem = runtime.CreateObject("Gem", &diamond);
    scene::SceneObject& sparkle = runtime.CreateObject("Sparkle");
    auto& fx = sparkle.AddComponent<anim::ParticleEffect>();
    auto& view = diamond.AddComponent<DiamondViewComponent>();
    view.Diamonds = 3;
    view.GameObjects = {gem.Handle()};
    // The same collider that detects the player is the one switched off on contact, which is what
    // prevents a second report.
    view.CollidersToDisable = {&zone};
    view.Fx = &fx;
    auto& element = diamond.AddComponent<ViewElement>();
    element._components = {&view};
    const ecs::Entity entity = world.NewEntity();
    element.Spawn(entity, world);
    ASSERT_TRUE(entity.Has<Health>());
    EXPECT_EQ(entity.Get<Health>().Value, 3) << "its diamonds count toward the level's money";

    // A first frame with the player 5 units away shows that spawning alone raises no signal.
    engine.Frame(0.02f);
    EXPECT_FALSE(entity.Has<DiamondCollisionSignal>());
    player.GetTransform().SetPosition({0, 0, 0});
    engine.Frame(0.02f);
    ASSERT_TRUE(entity.Has<DiamondCollisionSignal>());
    EXPECT_EQ(entity.Get<DiamondCollisionSignal>().Value, 3);
    EXPECT_FALSE(zone.Enabled());
    EXPECT_FALSE(gem.ActiveSelf());
    EXPECT_TRUE(fx.IsPlaying());

    pipeline.Run();
    EXPECT_EQ(holder->CurrentDiamonds(), 3);
    EXPECT_EQ(holder->DiamondsCollectedOnThisLevel(), 3);
    EXPECT_FALSE(entity.Has<DiamondCollisionSignal>());

    // Leaving and coming back finds the trigger switched off: the diamond reports once.
    player.GetTransform().SetPosition({0, 0, -5});
    engine.Frame(0.02f);
    player.GetTransform().SetPosition({0, 0, 0});
    engine.Frame(0.02f);
    EXPECT_FALSE(entity.Has<DiamondCollisionSignal>());
}

// One row of a level's amounts and the expected sum. Only gains count: 30, -50 and 5 give 35, not
// -15.
struct LevelCase {
    const char* Name;
    std::vector<int32_t> Amounts; // Health on the level's entities
    int32_t HealthOnLevel;
};

// The spawn signal makes the run total the level's gains, take the initial money as current money
// and switch the fail check off.
TEST_F(PickupTest, SpawnedLevelFillsTheHolderWithTheLevelsMoney) {
    const std::vector<LevelCase> cases = {
        {"coins worth 40 and 2 diamonds", {25, 15, 2}, 42},
        {"only subtracting objects", {-10, -5}, 0},
        {"gains and losses", {30, -50, 5}, 35},
        {"no money objects", {}, 0},
        {"a total past the largest int is held there", {IntMax, IntMax}, IntMax},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ecs::World& w = world;
        std::vector<ecs::Entity> level;
        const ecs::Entity levelEntity = w.NewEntity();
        levelEntity.Get<LevelData>().InitialMoney = 12;
        level.push_back(levelEntity);
        for (int32_t amount : c.Amounts) {
            level.push_back(w.NewEntity());
            level.back().Get<Health>().Value = amount;
        }
        const ecs::Entity spawned = w.NewEntity();
        spawned.Get<levels::LevelSpawnedSignal>();
        // Both values differ from what the run should leave, 12 and false, so a skipped fill
        // cannot pass.
        holder->CurrentHealth = 99;
        holder->AllowFailCheck = true;
        pipeline.Run();
        EXPECT_EQ(holder->HealthOnLevel, c.HealthOnLevel);
        EXPECT_EQ(holder->CurrentHealth, 12) << "the level's initial money";
        EXPECT_FALSE(holder->AllowFailCheck);
        // Entities left over would be summed into the next row: the first row's 42 would turn the
        // second row's expected 0 into 42. The level entity is in this list too, so each row has a
        // single LevelData.
        for (const ecs::Entity& e : level) e.Destroy();
        spawned.Destroy();
    }
}

// The level's data and money are present but the spawn signal is not. A fill would have given 12,
// 30 and false in place of 5, 7 and true.
TEST_F(PickupTest, WithoutASpawnedLevelTheHolderIsLeftAlone) {
    world.NewEntity().Get<LevelData>().InitialMoney = 12;
    world.NewEntity().Get<Health>().Value = 30;
    holder->CurrentHealth = 5;
    holder->HealthOnLevel = 7;
    holder->AllowFailCheck = true;
    pipeline.Run();
    EXPECT_EQ(holder->CurrentHealth, 5);
    EXPECT_EQ(holder->HealthOnLevel, 7);
    EXPECT_TRUE(holder->AllowFailCheck);
}

// The filling step (4) runs before the pickups (8), so a pickup touched in the run its level spawned in
// counts against the new level's money, not the previous one's.
TEST_F(PickupTest, PickupInTheSpawnRunAppliesToTheNewLevelsMoney) {
    world.NewEntity().Get<LevelData>().InitialMoney = 20;
    world.NewEntity().Get<levels::LevelSpawnedSignal>();
    holder->CurrentHealth = 3;
    Signal(5);
    pipeline.Run();
    // 20 from the level plus 5. With the steps swapped, 3 + 5 = 8 would be overwritten by 20, and
    // the fill would leave the fail check off.
    EXPECT_EQ(holder->CurrentHealth, 25);
    EXPECT_TRUE(holder->AllowFailCheck);
}

} // namespace
} // namespace wh::game::run
