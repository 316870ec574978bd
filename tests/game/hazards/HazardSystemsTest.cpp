/*
 * Runs the cooldown, delayed-ragdoll, nurse-injection and stun systems in one pipeline with a
 * hand-set frame time, to check when their timers end and what that leaves for later systems. The
 * timers are components on entities; one that runs out is removed, and an injection then yields a
 * money signal, a ragdoll delay one play of the stun effect, both in that same run. Signals are
 * dropped at the end of the run, so they must be produced and read within it. The knock-out
 * fixture adds a physics scene that is stepped before the pipeline.
 */
#include "app/TimeService.h"
#include "engine/anim/Anim.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/hazards/CooldownSystem.h"
#include "game/hazards/DelayRagdollEnableSystem.h"
#include "game/hazards/NurseInjectSystem.h"
#include "game/hazards/StunEffectSystem.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <vector>

namespace wh::game::hazards {
namespace {

// Positions 5, 6, 7 and 14 of the game's list, with the stun signal removed at the end of each run.
class HazardSystemsTest : public ::testing::Test {
protected:
    static constexpr float FrameDelta = 1.0f / 60.0f;

    void SetUp() override {
        // The ragdoll switch has to come before the stun system added below: a delay that runs out
        // asks for the stun, and the request is gone at the end of the run.
        pipeline.Add<CooldownSystem>().Add<DelayRagdollEnableSystem>().Add<NurseInjectSystem>();
        // Placed behind the nurse system, the counter sees her signal in the run that makes it;
        // ahead of her it would see nothing, as the signal does not live until the next run.
        pipeline.Add(std::make_unique<SignalCounter>(signalsSeen)).Add<StunEffectSystem>();
        // Added last, so that the signals are removed after their readers have run.
        auto end = std::make_unique<ecs::Systems>(world, "EndFrame");
        end->OneFrame<StunEffectSignal>();
        end->OneFrame<HealthCollisionSignal>();
        pipeline.Add(std::move(end));
        // The systems share this one TimeService with the test, so a new DeltaTime counts from the
        // next run on.
        pipeline.Inject(time);
        pipeline.Init();
        time.DeltaTime = FrameDelta;
    }
    void TearDown() override { pipeline.Destroy(); }

    // Money signals seen by the system after the injections (the pickups' place in the game).
    struct SignalCounter : ecs::IRunSystem {
        // Keeps the address of the fixture's vector, because the counter itself is moved into the
        // pipeline and the tests read the values from the fixture.
        explicit SignalCounter(std::vector<int32_t>& seen) : Seen(&seen) {}
        void Inject(ecs::Injector& in) override { in(Signals); }
        void Run() override {
            for (int i : Signals) Seen->push_back(Signals.Get1(i).Value);
        }
        std::string Name() const override { return "SignalCounter"; }
        ecs::Filter<ecs::Inc<HealthCollisionSignal>> Signals;
        std::vector<int32_t>* Seen;
    };

    // Runs until `done` holds, at most `limit` runs; returns how many runs it took.
    template <class Done> int RunUntil(Done done, int limit = 1000) {
        // The check follows the run, so the lowest result is 1 even if `done` held beforehand; -1
        // means the limit was used up.
        for (int n = 1; n <= limit; ++n) {
            pipeline.Run();
            if (done()) return n;
        }
        return -1;
    }

    // The order of these members matters: the runtime is installed on the engine and the pipeline
    // is built on the world, so each needs the one above it to exist.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    ecs::World world;
    ecs::Systems pipeline{world};
    app::TimeService time;
    std::vector<int32_t> signalsSeen;
};

// RemovedInRun is the result of RunUntil: 1 for a cooldown gone after the first run, -1 for one
// still there after 100.
struct CooldownCase {
    const char* Name;
    float Value;
    float Delta;
    int RemovedInRun;
};

TEST_F(HazardSystemsTest, CooldownsCountDownAndDisappear) {
    // A cooldown goes in the run that brings it to zero or below: 0.033 has about 0.0163 left
    // after one frame of 0.0167 and drops below zero in the second, while a value of exactly one
    // frame reaches zero in the first.
    const std::vector<CooldownCase> cases = {
        {"0.033 at 60 frames per second", 0.033f, FrameDelta, 2},
        {"exactly one frame", FrameDelta, FrameDelta, 1},
        {"already run out", 0, FrameDelta, 1},
        {"negative", -1, FrameDelta, 1},
        {"half a second", 0.5f, FrameDelta, 30},
        {"a frame of no time keeps it", 0.01f, 0, -1},
    };
    for (const CooldownCase& c : cases) {
        SCOPED_TRACE(c.Name);
        time.DeltaTime = c.Delta;
        const ecs::Entity e = world.NewEntity();
        e.Get<Cooldown>().Value = c.Value;
        e.Get<Health>(); // keeps the entity alive once its cooldown is gone
        EXPECT_EQ(RunUntil([&] { return !e.Has<Cooldown>(); }, 100), c.RemovedInRun);
        EXPECT_TRUE(e.IsAlive()) << "only the cooldown goes";
        e.Destroy();
    }
}

TEST_F(HazardSystemsTest, InjectionEndsAfterItsTimeWithTheNursesMoneyChange) {
    const ecs::Entity player = world.NewEntity();
    player.Get<PlayerView>();
    player.Get<NurseInject>() = {.InjectTime = 1.5f, .AddHealth = 20};
    int runs = 0;
    while (player.Has<NurseInject>() && runs < 200) {
        EXPECT_TRUE(signalsSeen.empty()) << "no money change while the injection lasts, run " << runs;
        pipeline.Run();
        ++runs;
    }
    // 1.5 s are 90 steps of 1/60 s, but that step has no exact float value, so the remainder after
    // 90 subtractions may fall on either side of zero.
    EXPECT_NEAR(runs, 90, 1) << "1.5 s in frame steps, give or take the rounding of the frame time";
    EXPECT_EQ(signalsSeen, std::vector<int32_t>{20}) << "seen in the same run by the systems after it";
    EXPECT_EQ(world.CountOf<HealthCollisionSignal>(), 0u) << "gone at the end of that run";
    pipeline.Run();
    EXPECT_EQ(signalsSeen.size(), 1u) << "applied once";
}

// A second nurse met during an injection overwrites it: only her amount and her time count.
TEST_F(HazardSystemsTest, OverwrittenInjectionAppliesOnlyTheLastNursesAmount) {
    const ecs::Entity player = world.NewEntity();
    player.Get<NurseInject>() = {.InjectTime = 1, .AddHealth = 20};
    for (int i = 0; i < 30; ++i) pipeline.Run();
    // Get returns the component already there and the assignment replaces both fields. The first
    // injection has about 0.5 s left at this point, so keeping its time would take about 30 more
    // runs instead of 15.
    player.Get<NurseInject>() = {.InjectTime = 0.25f, .AddHealth = -5};
    EXPECT_NEAR(RunUntil([&] { return !player.Has<NurseInject>(); }), 15, 1);
    EXPECT_EQ(signalsSeen, std::vector<int32_t>{-5});
}

// A small ragdoll on a ground, authored switched off, with a stun effect on the player's view.
class KnockOutTest : public HazardSystemsTest {
protected:
    void SetUp() override {
        // The base set-up builds and initialises the pipeline; the entity made below joins a world
        // whose systems are already running.
        HazardSystemsTest::SetUp();
        physics::Install(engine);
        anim::AnimService::Install(engine);
        scene::SceneObject& ground = runtime.CreateObject("Ground");
        // With a height of 1 and its centre at -0.5 the ground's top is at y = 0, the level the
        // fallen head is measured against.
        ground.GetTransform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<physics::BoxCollider>().SetSize({20, 1, 20});
        scene::SceneObject& character = runtime.CreateObject("Character");
        auto& root = character.AddComponent<physics::Rigidbody>();
        root.IsKinematic = true;
        hit = &character.AddComponent<physics::SphereCollider>();
        hit->SetIsTrigger(true);
        animator = &character.AddComponent<anim::Animator>();
        scene::SceneObject& head = runtime.CreateObject("Head", &character);
        head.GetTransform().SetPosition({0.05f, 1.6f, -0.05f});
        headBody = &head.AddComponent<physics::Rigidbody>();
        headBody->IsKinematic = true;
        auto& headShape = head.AddComponent<physics::SphereCollider>();
        headShape.SetRadius(0.2f);
        // The ragdoll has to switch this shape on as well as free the body; a head without a
        // collider would fall through the ground.
        headShape.SetEnabled(false);
        head.AddComponent<physics::DistanceJoint>().ConnectedBody = &root;
        stun = &runtime.CreateObject("Stun").AddComponent<anim::ParticleEffect>();

        player = world.NewEntity();
        player.Get<PlayerView>().StunFx = stun;
        RagdollComponent& ragdoll = player.Get<RagdollComponent>();
        ragdoll.Colliders = {&headShape};
        ragdoll.Rigidbodies = {headBody};
        ragdoll.Animator = animator;
        ragdoll.HitTrigger = hit;
    }
    // A frame as the game runs it: physics, then the pipeline.
    void Frame() {
        engine.Frame(FrameDelta);
        pipeline.Run();
    }

    physics::Collider* hit = nullptr;
    anim::Animator* animator = nullptr;
    physics::Rigidbody* headBody = nullptr;
    anim::ParticleEffect* stun = nullptr;
    ecs::Entity player;
};

TEST_F(KnockOutTest, RagdollComesOnAfterTheDelayFallsAndTheStunPlaysOnce) {
    player.Get<DelayRagdollEnable>().Delay = 0.5f;
    int frames = 0;
    // The frame that ends the delay is the last one of the loop, so the stun count is checked as 0
    // before each frame up to and including that one.
    while (headBody->IsKinematic && frames < 100) {
        EXPECT_EQ(stun->PlayCount(), 0);
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 30) << "0.5 s in frame steps";
    EXPECT_FALSE(player.Has<DelayRagdollEnable>());
    EXPECT_FALSE(animator->Enabled());
    EXPECT_FALSE(hit->Enabled()) << "a fallen player touches nothing more";
    EXPECT_EQ(stun->PlayCount(), 1);
    for (int i = 0; i < 180; ++i) Frame();
    EXPECT_EQ(stun->PlayCount(), 1) << "played once";
    // The head's radius is 0.2, so at rest on the ground its centre is near y = 0.2, inside the
    // two bounds of 0.15 and 0.4.
    EXPECT_LT(headBody->GetTransform().Position().y, 0.4f) << "the head lies on the ground";
    EXPECT_GT(headBody->GetTransform().Position().y, 0.15f) << "and not in it";
    EXPECT_EQ(world.CountOf<StunEffectSignal>(), 0u);
}

TEST_F(KnockOutTest, ZeroDelayRagdollsInTheFrameTheContactIsHandled) {
    player.Get<DelayRagdollEnable>().Delay = 0;
    // A single pipeline run without a physics frame is enough: a delay of zero does not wait for
    // another frame.
    pipeline.Run();
    EXPECT_FALSE(headBody->IsKinematic);
    EXPECT_EQ(stun->PlayCount(), 1);
}

// Two knock-outs ending in the same run ask for the stun twice; it plays once.
TEST_F(KnockOutTest, StunPlaysOncePerFrameHoweverManyAsk) {
    // The signals sit on entities of their own, not on the player; the effect that plays is still
    // the one in the player's view.
    world.NewEntity().Get<StunEffectSignal>();
    world.NewEntity().Get<StunEffectSignal>();
    pipeline.Run();
    EXPECT_EQ(stun->PlayCount(), 1);
    pipeline.Run();
    EXPECT_EQ(stun->PlayCount(), 1) << "the signals lasted one run";
}

TEST_F(HazardSystemsTest, SteadyFramesWithTimersRunningAllocateNothing) {
    std::vector<ecs::Entity> timers;
    for (int i = 0; i < 8; ++i) {
        timers.push_back(world.NewEntity());
        // 100 s is far beyond the 210 runs, about 3.5 s, so no timer ends and the count covers
        // plain counting down.
        timers.back().Get<Cooldown>().Value = 100;
        timers.back().Get<NurseInject>().InjectTime = 100;
    }
    const ecs::Entity player = world.NewEntity();
    player.Get<PlayerView>();
    player.Get<RagdollComponent>();
    player.Get<DelayRagdollEnable>().Delay = 100;
    // These runs come before the count starts, so memory that is taken once and then kept is not
    // counted.
    for (int i = 0; i < 10; ++i) pipeline.Run();
    testsupport::AllocationCount count;
    for (int i = 0; i < 200; ++i) pipeline.Run();
    EXPECT_EQ(count.Stop(), 0);
}

} // namespace
} // namespace wh::game::hazards
