#include "app/MonoContainer.h"
#include "app/RegisterTypes.h"
#include "app/TimeService.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/ecs/Ecs.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Modules.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/Transform.h"
#include "engine/serial/AssetStore.h"
#include "game/GameMain.h"
#include "game/WHProvider.h"
#include "game/core/BridgeProviders.h"
#include "game/core/EntityComponents.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewElement.h"
#include "game/hazards/MovingDude.h"
#include "game/hazards/MovingNurse.h"
#include "game/hazards/NurseViewComponent.h"
#include "game/hazards/ObstacleViewComponent.h"
#include "levels/LevelComponents.h"
#include "levels/ProgressionInfo.h"
#include "look/FigureRig.h"
#include "look/RegisterTypes.h"
#include "services/VibroSettings.h"
#include "services/WalletsFacade.h"
#include "tests/game/HolderProbe.h"
#include "tests/support/AllocationCounter.h"

#include "tests/game/GameTestSupport.h"
#include "tests/game/TestWallets.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <string>
#include <vector>

namespace wh::game {
namespace {

using testsupport::HolderProbe;

// A shipped level spawned into the game's own group, the physics bridge and the end group, as the game
// scene runs them, with the shipped physics settings; each frame is a frame of the engine (physics,
// behaviours, tweens) followed by one run of the pipeline. Nothing moves the player here: the hazards
// are brought to it.
class HazardTest : public ::testing::Test {
protected:
    static constexpr float FrameDelta = 1.0f / 60.0f;

    void SetUp() override {
        prefs::Prefs::SetStore(prefsStore);
        Random::Seed(5);
        levels::ProgressionInfo::CurrentLevel = 0;
        haptics::Haptics::ClearRecords();
        vibro.SetVibro(true);
        runtime.BeginBuild();
        runtime.CreateObject("AppContainer").AddComponent<app::AppContainer>();
        runtime.EndBuild();
        serial::UseForInstantiate();
    }
    void TearDown() override {
        pipeline.Destroy();
        prefs::Prefs::ResetStore();
    }

    void Start(const std::string& level) {
        std::string error;
        auto* config = assets.LoadAs<GameConfig>("config/GameConfig", error);
        auto* whProvider = assets.LoadAs<WHProvider>("config/WHProvider", error);
        auto* physicsProvider = assets.LoadAs<UPhysicsProvider>("config/UPhysicsProvider", error);
        ASSERT_TRUE(config && whProvider && physicsProvider) << error;
        std::unique_ptr<ecs::Systems> game = whProvider->GetSystems(world, *endFrame, pipeline);
        auto* probe = new HolderProbe;
        game->Add(std::unique_ptr<ecs::ISystem>(probe));
        pipeline.Add(std::move(game));
        pipeline.Add(physicsProvider->GetSystems(world, *endFrame, pipeline));
        pipeline.Add(std::move(endFrame));
        pipeline.Inject(time).Inject(game::testing::TestWallets());
        pipeline.Init();
        holder = probe->Holder;

        serial::Template* t = assets.LoadTemplate(level, error);
        ASSERT_NE(t, nullptr) << error;
        root = &scene::Instantiate(*t->Root());
        std::vector<ViewElement*> elements;
        root->GetComponentsInChildren(elements);
        for (ViewElement* element : elements) element->Spawn(world.NewEntity(), world);
        // The spawner removes its signal itself, after the run that saw it.
        const ecs::Entity spawned = world.NewEntity();
        spawned.Get<levels::LevelSpawnedSignal>();
        ecs::Filter<ecs::Inc<PlayerView>> players(world);
        ASSERT_EQ(players.Count(), 1);
        player = players.GetEntity(0);
        playerObject = players.Get1(0).PlayerObject.Get();
        Frame();
        spawned.Destroy();
    }
    void Frame() {
        engine.Frame(FrameDelta);
        time.DeltaTime = FrameDelta;
        pipeline.Run();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    scene::SceneObject* Find(const std::string& name, scene::SceneObject* from = nullptr) const {
        if (!from) from = root;
        if (from->Name() == name) return from;
        for (scene::SceneObject* c : from->Children())
            if (scene::SceneObject* found = Find(name, c)) return found;
        return nullptr;
    }
    // Puts a hazard where the player stands (before it, so that it faces the player).
    void BringToPlayer(scene::SceneObject& hazard) {
        hazard.GetTransform().SetPosition(playerObject->Position() + Vector3(0, 0, 0.4f));
    }

    prefs::MemoryStore prefsStore;
    services::VibroSettings vibro;
    Engine engine;
    scene::Runtime& runtime = game::testing::InstallShippedGame(engine).Service<scene::Runtime>();
    scene::SceneManager& manager = engine.Service<scene::SceneManager>();
    serial::AssetStore assets{std::string(WH_SOURCE_DIR) + "/assets"};
    ecs::World world;
    ecs::Systems pipeline{world};
    std::unique_ptr<ecs::Systems> endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");
    app::TimeService time;
    LevelDataHolder* holder = nullptr;
    scene::SceneObject* root = nullptr;
    scene::Transform* playerObject = nullptr;
    ecs::Entity player;
};

struct InjectionCase {
    const char* Level;
    const char* Nurse;
    int32_t AddHealth;
    int32_t MoneyBefore;
    int32_t MoneyAfter;
};

class NurseInjectionTest : public HazardTest, public ::testing::WithParamInterface<InjectionCase> {};

// The nurse meets the player's contact trigger, not its body (the layers keep them apart), so her one
// contact is the hub's: the injection holds for her time, then the money changes, never below 0.
TEST_P(NurseInjectionTest, HoldsForHerTimeThenChangesTheMoney) {
    const InjectionCase& c = GetParam();
    Start(c.Level);
    scene::SceneObject* nurse = Find(c.Nurse);
    ASSERT_NE(nurse, nullptr);
    auto* view = nurse->GetComponent<hazards::NurseViewComponent>();
    ASSERT_EQ(view->AddHealth, c.AddHealth);
    holder->CurrentHealth = c.MoneyBefore;
    const float injectTime = view->AnimationTime;
    BringToPlayer(*nurse);
    int frames = 0;
    while (!player.Has<NurseInject>() && frames < 10) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(player.Has<NurseInject>()) << "the contact reached the hub";
    EXPECT_FALSE(nurse->GetComponent<physics::CapsuleCollider>()->Enabled());
    // Leaving and meeting her again does not start the injection over.
    nurse->GetTransform().SetPosition({10, 0, 0});
    Frames(3);
    BringToPlayer(*nurse);
    Frames(3);
    int held = 6;
    while (player.Has<NurseInject>() && held < 600) {
        EXPECT_EQ(holder->CurrentHealth, c.MoneyBefore);
        Frame();
        ++held;
    }
    EXPECT_NEAR(held, injectTime / FrameDelta, 1.5f) << "her animation time, in frames";
    EXPECT_EQ(holder->CurrentHealth, c.MoneyAfter);
    Frames(60);
    EXPECT_EQ(holder->CurrentHealth, c.MoneyAfter) << "applied once";
}

INSTANTIATE_TEST_SUITE_P(ShippedNurses, NurseInjectionTest,
                         ::testing::Values(InjectionCase{"levels/Level01", "NurseStill", 10, 20, 30},
                                           InjectionCase{"levels/Level02", "NurseBill", -10, 30, 20},
                                           InjectionCase{"levels/Level02", "NursePatrol", -20, 5, 0}),
                         [](const auto& p) { return std::string(p.param.Nurse) + std::to_string(p.index); });

// A walking obstacle knocks the player out: the knock-out request waits for the damage system (which
// marks the loss and removes it), and after the obstacle's delay the ragdoll falls with the stun stars.
TEST_F(HazardTest, KnockOutDropsThePlayersRagdollAfterTheDelayWithOneStun) {
    Start("levels/Level01");
    scene::SceneObject* walker = Find("WalkerStill");
    ASSERT_NE(walker, nullptr);
    const float delay = walker->GetComponent<hazards::ObstacleViewComponent>()->Delay;
    const RagdollComponent& ragdoll = player.Get<RagdollComponent>();
    ASSERT_EQ(ragdoll.Rigidbodies.size(), 2u);
    physics::Rigidbody* head = ragdoll.Rigidbodies[1].Get();
    auto* stun = player.Get<PlayerView>().StunFx.Get();
    ASSERT_TRUE(head && stun);
    scene::Transform* figure = player.Get<PlayerView>().VisualsParent.Get();
    ASSERT_NE(figure, nullptr);
    const float headStart = head->GetTransform().Position().y;

    BringToPlayer(*walker);
    int frames = 0;
    while (!player.Has<DelayRagdollEnable>() && frames < 10) {
        Frame();
        ++frames;
    }
    ASSERT_TRUE(player.Has<DelayRagdollEnable>());
    EXPECT_TRUE(player.Has<Loser>()) << "the crash damage marks the run lost";
    int waited = 0;
    while (head->IsKinematic && waited < 200) {
        EXPECT_EQ(stun->PlayCount(), 0);
        Frame();
        ++waited;
    }
    EXPECT_NEAR(waited, delay / FrameDelta, 1.5f);
    EXPECT_FALSE(ragdoll.HitTrigger.Get()->Enabled());
    EXPECT_FALSE(ragdoll.Animator.Get()->Enabled());
    EXPECT_EQ(stun->PlayCount(), 1);
    Frames(180);
    EXPECT_EQ(stun->PlayCount(), 1) << "once";
    const float headY = head->GetTransform().Position().y;
    EXPECT_LT(headY, 0.5f) << "fell from " << headStart;
    EXPECT_GT(headY, 0.1f) << "and lies on the road";
    EXPECT_LT(figure->Up().y, 0.35f) << "the figure lies with it";
    EXPECT_LT(glm::length(head->Velocity), 0.05f) << "and comes to rest";
    auto* animator = walker->GetComponent<anim::Animator>();
    EXPECT_FALSE(animator->GetBool("Walk"));
}

// Patrols, labels, animators, the physics and the timers of a shipped level: a steady frame of play.
TEST_F(HazardTest, SteadyFramesOfALevelWithHazardsAllocateNothing) {
    Start("levels/Level02");
    player.Get<Cooldown>().Value = 1000;
    Frames(120);
    testsupport::AllocationCount count;
    Frames(300);
    EXPECT_EQ(count.Stop(), 0);
}

} // namespace
} // namespace wh::game
