#include "tests/flow/RoundEndFixture.h"

namespace wh::flow {
namespace {

using haptics::HapticPattern;
using testing::RoundEndFixture;

class FailTrackerTest : public RoundEndFixture {
protected:
    // Back to no state, no loser and nothing felt, for the next case of a table.
    void ClearRound() {
        world.DelAll<game::Loser>();
        ecs::Filter<ecs::Inc<GameState>> states(world);
        for (int i : states) states.GetEntity(i).Destroy();
        haptics::Haptics::ClearRecords();
    }
};

// Out of money after a loss: the player stops in its round-ended pose with a failure pulse at once, and
// the failed state follows once TimeBeforeFailedScreen has passed, handled in the same run.
TEST_F(FailTrackerTest, OutOfMoneyFailsTheRunAfterTheDelay) {
    config.TimeBeforeFailedScreen = 0.5f;
    PlayWithMoney(0);
    Run();
    ASSERT_TRUE(player.Has<game::Loser>());
    EXPECT_EQ(player.Get<game::Loser>().Timer, 0);
    EXPECT_FALSE(playerAnimator->GetBool("Walk"));
    EXPECT_TRUE(playerAnimator->GetBool("RoundEnded"));
    EXPECT_EQ(Felt(), std::vector<HapticPattern>{HapticPattern::Failure});
    Run(); // 0.25 s
    EXPECT_EQ(Count<RoundFailedState>(), 0);
    Run(); // 0.5 s
    EXPECT_EQ(Count<RoundFailedState>(), 1);
    EXPECT_EQ(Count<GamePlayState>(), 0) << "the failure replaced play in its own run";
    EXPECT_EQ(Requests(), std::vector<int32_t>{RoundFailedScreenId});
    EXPECT_EQ(playerFollower->FollowSpeed, 0);
    EXPECT_EQ(crowdFollower->FollowSpeed, 0);
    EXPECT_TRUE(girlAnimator->GetBool("angry"));
    EXPECT_FALSE(girlAnimator->GetBool("walk"));

    // Later runs neither advance the timer nor fail again.
    const float timer = player.Get<game::Loser>().Timer;
    Run(4);
    EXPECT_EQ(player.Get<game::Loser>().Timer, timer);
    EXPECT_EQ(Count<RoundFailedState>(), 1);
    EXPECT_EQ(Requests().size(), 1u);
    EXPECT_EQ(Felt().size(), 1u);
    EXPECT_EQ(levels::ProgressionInfo::CurrentLevel, 0) << "failing keeps the level";
}

struct MoneyCase {
    const char* Name;
    int32_t Money;
    bool AllowFailCheck;
    bool Play; // else the player stands in a state of the round's end (barrier, finish)
    bool Lost;
};

TEST_F(FailTrackerTest, LackOfMoneyIsJudgedOnlyAfterALossAndWithoutMoney) {
    const std::vector<MoneyCase> cases = {
        {"0 before any loss (a level that starts with nothing)", 0, false, true, false},
        {"money left", 1, true, true, false},
        {"0 after a loss", 0, true, true, true},
        {"0 after a loss outside play", 0, true, false, true},
    };
    for (const MoneyCase& c : cases) {
        SCOPED_TRACE(c.Name);
        ClearRound();
        config.TimeBeforeFailedScreen = 10;
        if (c.Play) StateFactory::CreateState<GamePlayState>(world);
        holder.CurrentHealth = c.Money;
        holder.AllowFailCheck = c.AllowFailCheck;
        Run(3);
        EXPECT_EQ(player.Has<game::Loser>(), c.Lost);
        EXPECT_EQ(Felt().size(), c.Lost ? 1u : 0u);
    }
}

// A Loser given by a system placed before the tracker (the car damage) with no delay fails the run in
// the same run, with no failure pulse from the tracker; one it gives itself fails the run in the next.
TEST_F(FailTrackerTest, WithoutDelayALoserGivenBeforeItFailsInTheSameRun) {
    config.TimeBeforeFailedScreen = 0;
    StateFactory::CreateState<GamePlayState>(world);
    Run();
    before = [&] { player.Get<game::Loser>(); };
    Run();
    EXPECT_EQ(Count<RoundFailedState>(), 1);
    EXPECT_TRUE(Felt().empty());
}

TEST_F(FailTrackerTest, WithoutDelayItsOwnLoserFailsInTheNextRun) {
    config.TimeBeforeFailedScreen = 0;
    PlayWithMoney(0);
    Run();
    EXPECT_TRUE(player.Has<game::Loser>());
    EXPECT_EQ(Count<RoundFailedState>(), 0);
    Run();
    EXPECT_EQ(Count<RoundFailedState>(), 1);
}

TEST_F(FailTrackerTest, TwoLosersFailTheRunOnce) {
    config.TimeBeforeFailedScreen = 0;
    StateFactory::CreateState<GamePlayState>(world);
    player.Get<game::Loser>();
    world.Get<game::Loser>(world.NewEntity());
    Run();
    EXPECT_EQ(Count<RoundFailedState>(), 1);
    EXPECT_EQ(Requests().size(), 1u);
}

// A decided round is not judged again, and the next play of a level judges afresh.
TEST_F(FailTrackerTest, ACompletedRoundIsNotFailedAndTheNextPlayIsJudgedAgain) {
    config.TimeBeforeFailedScreen = 0;
    StateFactory::CreateState<RoundCompletedState>(world);
    holder.CurrentHealth = 0;
    holder.AllowFailCheck = true;
    Run(2);
    EXPECT_FALSE(player.Has<game::Loser>());

    PlayWithMoney(0);
    Run(3); // the completed state goes in the first run's cleanup, after the tracker
    EXPECT_EQ(Count<RoundFailedState>(), 1);
    player.Del<game::Loser>();
    PlayWithMoney(0); // the next level's play, again out of money
    Run(3);           // the old failed state goes in the first run's cleanup, after the tracker
    EXPECT_EQ(Count<RoundFailedState>(), 1) << "the new failed state replaced the old one";
    EXPECT_EQ(Requests(),
              (std::vector<int32_t>{RoundCompletedScreenId, RoundFailedScreenId, RoundFailedScreenId}));
}

} // namespace
} // namespace wh::flow
