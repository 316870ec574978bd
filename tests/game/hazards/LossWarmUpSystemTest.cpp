/*
 * Checks that a run with a LevelSpawnedSignal readies the knock-out's components and filters
 * without leaving a trace on the player. Reader stands behind the warm-up and counts what its four
 * filters match, while LossComponents counts what is on the player entity itself. A test raises
 * the signal first, then runs the pipeline and compares both counts.
 */
#include "game/hazards/LossWarmUpSystem.h"

#include "engine/ecs/Ecs.h"
#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "levels/LevelComponents.h"

#include <gtest/gtest.h>

#include "tests/support/AllocationCounter.h"

namespace wh::game::hazards {
namespace {

// The warm-up, then a system standing for everything after it that reads the knock-out's components.
class LossWarmUpSystemTest : public ::testing::Test {
protected:
    struct Reader : ecs::IRunSystem {
        void Inject(ecs::Injector& in) override { in(Losers)(KnockedOut)(Delayed)(Stunned); }
        // By iteration, as the systems read them.
        void Run() override {
            Seen = Listed(Losers) + Listed(KnockedOut) + Listed(Delayed) + Listed(Stunned);
        }
        template <class F> static int Listed(const F& filter) {
            int n = 0;
            // Adds one for each match; the comparison also gives the loop variable a use.
            for (int i : filter) n += i >= 0;
            return n;
        }
        std::string Name() const override { return "Reader"; }
        ecs::Filter<ecs::Inc<Loser>> Losers;
        ecs::Filter<ecs::Inc<PlayerView, CrashDamageSignal, RagdollComponent>> KnockedOut;
        ecs::Filter<ecs::Inc<RagdollComponent, DelayRagdollEnable>> Delayed;
        ecs::Filter<ecs::Inc<StunEffectSignal>> Stunned;
        // Starts at -1, so a reader that never ran cannot pass for one that saw nothing.
        int Seen = -1;
    };

    void SetUp() override {
        auto reader = std::make_unique<Reader>();
        // The pointer is taken before the reader is moved into the pipeline, which owns it from
        // then on; it is good until TearDown destroys the pipeline.
        seen = reader.get();
        pipeline.Add<LossWarmUpSystem>().Add(std::move(reader));
        pipeline.Init();
        player.Get<PlayerView>();
        player.Get<RagdollComponent>();
    }
    void TearDown() override { pipeline.Destroy(); }
    void LevelSpawned() { world.NewEntity().Get<levels::LevelSpawnedSignal>(); }
    int LossComponents() const {
        return player.Has<CrashDamageSignal>() + player.Has<DelayRagdollEnable>() + player.Has<Loser>() +
               player.Has<StunEffectSignal>();
    }

    ecs::World world;
    ecs::Systems pipeline{world};
    ecs::Entity player = world.NewEntity();
    Reader* seen = nullptr;
};

TEST_F(LossWarmUpSystemTest, TheKnockOutsComponentsComeAndGoUnseen) {
    LevelSpawned();
    pipeline.Run();
    EXPECT_EQ(LossComponents(), 0);
    EXPECT_EQ(seen->Seen, 0) << "no system after the warm-up sees a loss";
}

TEST_F(LossWarmUpSystemTest, AKnockedOutPlayerKeepsWhatItHas) {
    player.Get<Loser>().Timer = 0.5f;
    player.Get<DelayRagdollEnable>().Delay = 0.25f;
    LevelSpawned();
    pipeline.Run();
    ASSERT_EQ(LossComponents(), 2);
    EXPECT_FLOAT_EQ(player.Get<Loser>().Timer, 0.5f);
    EXPECT_FLOAT_EQ(player.Get<DelayRagdollEnable>().Delay, 0.25f);
    // One match for Losers and one for Delayed, since the player has a ragdoll; KnockedOut needs a
    // CrashDamageSignal and stays empty.
    EXPECT_EQ(seen->Seen, 2);
}

// What the warm-up is for: once a level has spawned, the knock-out's components and the filters over them
// need no memory they do not have.
TEST_F(LossWarmUpSystemTest, AfterASpawnTheFirstKnockOutAllocatesNothing) {
    LevelSpawned();
    pipeline.Run();
    // The count starts after the warm-up run and spans adding the components, reading them through
    // the filters and removing two of them.
    testsupport::AllocationCount count;
    player.Get<CrashDamageSignal>();
    player.Get<DelayRagdollEnable>();
    player.Get<Loser>();
    player.Get<StunEffectSignal>();
    pipeline.Run();
    player.Del<CrashDamageSignal>();
    player.Del<DelayRagdollEnable>();
    pipeline.Run();
    EXPECT_EQ(count.Stop(), 0);
    // With all four components on, the reader sees 4; taking off the crash signal and the delay
    // empties KnockedOut and Delayed.
    EXPECT_EQ(seen->Seen, 2) << "the loser and its stun signal, left on";
}

} // namespace
} // namespace wh::game::hazards
