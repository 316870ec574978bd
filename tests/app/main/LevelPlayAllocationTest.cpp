// Every frame of play of every shipped level allocates nothing on the C++ heap: the bot plays each level
// as a player would (it taps to start, steers for the money and away from the losses, taps through the
// sprint and presses on from the result), and every engine frame from the first of play to the result is
// counted: walking and steering, pickups of every kind, hazards, the injection, the barrier, the
// pedestals, the finish, the race and the HUD. The warm-up is one round through the shipped levels in the
// same world, then the same levels again in order: what grows the first time something happens (a component
// pool, a filter's list, the physics grid, a preferences key) has grown by then, as it has on a player's
// device after the first levels; the second round through the levels is counted. Left out are only the frames
// that send an analytics event (see SentAnalytics).
#include "app/main/Bot.h"
#include "app/main/RunReporter.h"
#include "app/main/Trace.h"
#include "engine/analytics/Analytics.h"
#include "levels/LevelComponents.h"
#include "tests/game/GameTestSupport.h"

#include "tests/support/CountAllocations.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace wh::app {
namespace {

int ShippedLevelCount() {
    int count = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(WH_SOURCE_DIR) + "/assets/levels"))
        count += entry.path().extension() == ".json" ? 1 : 0;
    return count;
}

// To see where a counted frame allocates: WH_TRAP_ALLOCATION=N raises SIGTRAP at the N-th allocation of
// the counted round (frames that send analytics included) and at every one after it, so that
//     WH_TRAP_ALLOCATION=1 gdb -batch -ex run -ex bt --args test_app_main --gtest_filter='*LevelPlay*'
// prints the first one's call stack (and `continue` in gdb goes on to the next).
long g_trapAt = 0;
long g_seen = 0;
void TrapAtChosenAllocation() {
    if (++g_seen >= g_trapAt) std::raise(SIGTRAP);
}
// On while the counted frames of play run.
void ArmAllocationTrap(bool on) {
    const char* chosen = std::getenv("WH_TRAP_ALLOCATION");
    g_trapAt = chosen ? std::atol(chosen) : 0;
    testsupport::detail::g_onCountedAllocation = on && g_trapAt > 0 ? TrapAtChosenAllocation : nullptr;
}

// The address of the level that has spawned, or empty.
std::string SpawnedLevel(ecs::World& world) {
    ecs::Filter<ecs::Inc<levels::AddressableLevelAsset>> spawned(world);
    return spawned.IsEmpty() ? std::string() : spawned.Get1(0).TargetAddres;
}

class LevelPlayAllocationTest : public game::testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        reporter = std::make_unique<RunReporter>(nullptr, trace);
    }
    void TearDown() override {
        reporter.reset();
        std::fclose(out);
        GameFixture::TearDown();
    }
    // One frame as the headless loop runs it; returns the allocations of the engine's frame alone (the
    // bot and the reporter are the test's driver, not the game).
    long BotFrame(Bot& bot, bool crash = false) {
        bot.BeforeFrame(*engine);
        const ecs::Entity player = crash && !players.IsEmpty() ? players.GetEntity(0) : ecs::Entity::Null();
        testsupport::AllocationCount count;
        if (crash) RunIntoACar(player);
        Frame();
        const long allocations = count.Stop();
        reporter->AfterFrame(engine->Time().FrameCount);
        bot.AfterFrame(*engine, reporter->Snapshot());
        return allocations;
    }
    // Whether the last frame sent an analytics event: a record with its own name and fields, kept and
    // written out by design (a few a level: play started, the level completed or failed).
    bool SentAnalytics() const {
        const std::vector<analytics::Event>& sent = analytics::Analytics::Sent();
        return !sent.empty() && sent.back().Frame == engine->Time().FrameCount;
    }
    bool Playing() const {
        return World() && !ecs::Filter<ecs::Inc<flow::GamePlayState>>(*World()).IsEmpty();
    }

    static constexpr int MinimumFrames = 600;
    static constexpr int CrashFrame = 300;
    struct LevelPlay {
        std::string Level;
        int Frames = 0;
        long Allocations = 0;   // in the frames of play that sent no analytics event
        std::string Allocating; // the first frames that allocated, " frame:count"
        bool Failed = false;
    };
    // Starts the round's level and plays it to its result; with `crashAt`, the player runs into a car in
    // that frame of play. `levelCount` levels make a round of the progression.
    LevelPlay PlayLevel(Bot& bot, int round, int levelCount, bool warmUp, int crashAt = -1) {
        LevelPlay play;
        for (int i = 0; i < 3000 && !Playing(); ++i) BotFrame(bot);
        EXPECT_TRUE(Playing()) << "the bot did not start level " << round + 1;
        if (!Playing()) return play;
        play.Level = SpawnedLevel(*World());
        SCOPED_TRACE(play.Level + (warmUp ? " (warm-up)" : ""));
        ecs::Filter<ecs::Inc<flow::RoundFailedState>> failed(*World());
        players = decltype(players)(*World());
        ArmAllocationTrap(!warmUp);
        for (; play.Frames < 20000 && bot.LevelsPlayed() == round && !bot.Done(); ++play.Frames) {
            const long n = BotFrame(bot, play.Frames == crashAt);
            play.Failed = play.Failed || !failed.IsEmpty();
            if (SentAnalytics()) continue;
            play.Allocations += n;
            if (n > 0 && play.Allocating.size() < 200)
                play.Allocating += " " + std::to_string(play.Frames) + ":" + std::to_string(n);
        }
        ArmAllocationTrap(false);
        EXPECT_EQ(bot.LevelsPlayed(), round + 1)
            << "the level did not end within " << play.Frames << " frames";
        // The result is shown (the bot presses on after a second); once the round's end has moved the
        // progression on, the next level asked for is set to the next of the round: after the last level
        // the collection would pick at random, and the second round begins at the first level again.
        for (int i = 0; i < 10; ++i) BotFrame(bot);
        levels::ProgressionInfo::CurrentLevel = (round + 1) % levelCount;
        return play;
    }
    // What the player's contact hub does when it touches a car (PlayerColliderViewComponent).
    void RunIntoACar(ecs::Entity player) {
        ASSERT_TRUE(player.IsAlive()) << "a player to knock out";
        player.Get<game::CrashDamageSignal>();
        player.Get<game::DelayRagdollEnable>().Delay = 0;
    }

    ecs::Filter<ecs::Inc<game::PlayerView, game::RagdollComponent>> players; // of the level being played
    std::FILE* out = nullptr;
    Trace trace;
    std::unique_ptr<RunReporter> reporter;
};

TEST_F(LevelPlayAllocationTest, EveryFrameOfPlayOfEachShippedLevelAllocatesNothing) {
    const int levelCount = ShippedLevelCount();
    ASSERT_GE(levelCount, 2);
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    Bot bot(out, 2 * levelCount);
    std::set<std::string> counted;
    for (int round = 0; round < 2 * levelCount; ++round) {
        const bool warmUp = round < levelCount;
        const LevelPlay play = PlayLevel(bot, round, levelCount, warmUp);
        if (HasFatalFailure()) return;
        if (warmUp) continue;
        SCOPED_TRACE(play.Level);
        counted.insert(play.Level);
        EXPECT_GE(play.Frames, MinimumFrames);
        EXPECT_EQ(play.Allocations, 0)
            << "frames of play (from the first) that allocated, frame:allocations:" << play.Allocating;
    }
    EXPECT_EQ(bot.ExitCode(), 0);
    EXPECT_EQ(static_cast<int>(counted.size()), levelCount) << "the second round did not play every level";
}

// The bot wins every level, so the first loss of the process comes after the warm-up round: the player
// runs into a car on the first level (the contact hub's signals come inside the counted frame, as from a
// contact), falls as a ragdoll and sees the failed result. Nothing of that may allocate either: the loss's
// components, the ragdoll's bodies in the solver, the failed round's states.
TEST_F(LevelPlayAllocationTest, TheFirstLossOfTheProcessAllocatesNothing) {
    const int levelCount = ShippedLevelCount();
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    Bot bot(out, levelCount + 1);
    for (int round = 0; round < levelCount; ++round) {
        PlayLevel(bot, round, levelCount, true);
        if (HasFatalFailure()) return;
    }
    const LevelPlay play = PlayLevel(bot, levelCount, levelCount, false, CrashFrame);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(play.Failed) << "the crash lost the level";
    EXPECT_GT(play.Frames, CrashFrame + 60) << "the ragdoll fell for a while before the result";
    EXPECT_EQ(play.Allocations, 0) << "frames of play (from the first) that allocated, frame:allocations:"
                                   << play.Allocating;
}

} // namespace
} // namespace wh::app
