#include "tests/flow/RoundEndFixture.h"

#include <limits>

namespace wh::flow {
namespace {

using testing::RoundEndFixture;

class RoundResultTest : public RoundEndFixture {};

// Completing a level shows the completed screen, pays the round's reward and advances the level number,
// already saved when the handler returns: before any result button.
TEST_F(RoundResultTest, CompletionAdvancesAndSavesTheLevelAtOnce) {
    levels::ProgressionInfo::CurrentLevel = 4;
    wallets.Player().SetAmount(10);
    wallets.AddRoundReward(25);
    const int savesBefore = store.SaveCount();
    StateFactory::CreateState<RoundCompletedState>(world);
    Run();
    EXPECT_EQ(Requests(), std::vector<int32_t>{RoundCompletedScreenId});
    EXPECT_EQ(wallets.Player().Amount(), 35);
    EXPECT_EQ(levels::ProgressionInfo::CurrentLevel, 5);
    EXPECT_EQ(store.GetInt("ls_current_level"), 5);
    EXPECT_GT(store.SaveCount(), savesBefore) << "flushed, not only written";
    EXPECT_EQ(playerFollower->FollowSpeed, 8) << "completion leaves the walkers to the finish";

    Run(3);
    EXPECT_EQ(store.GetInt("ls_current_level"), 5) << "handled once per entry";
}

TEST_F(RoundResultTest, TheLastRepresentableLevelIsNotWrappedToANegativeNumber) {
    levels::ProgressionInfo::CurrentLevel = std::numeric_limits<int32_t>::max();
    StateFactory::CreateState<RoundCompletedState>(world);
    Run();
    EXPECT_EQ(store.GetInt("ls_current_level"), std::numeric_limits<int32_t>::max());
}

// Failing stops every walker at once, turns the following girls angry and shows the failed screen; a girl
// not yet following keeps her animation. The level number stays.
TEST_F(RoundResultTest, FailureStopsTheWalkersAndShowsTheFailedScreen) {
    levels::ProgressionInfo::CurrentLevel = 2;
    scene::SceneObject& other = runtime.CreateObject("WalkingGirl");
    anim::Animator& walkingGirl = other.AddComponent<anim::Animator>();
    world.Get<game::Girl>(world.NewEntity()).Animator = &walkingGirl;
    world.Get<game::Girl>(world.NewEntity()); // a following girl without an animator is skipped
    StateFactory::CreateState<RoundFailedState>(world);
    Run();
    EXPECT_EQ(playerFollower->FollowSpeed, 0);
    EXPECT_EQ(crowdFollower->FollowSpeed, 0);
    EXPECT_FALSE(playerAnimator->GetBool("Walk"));
    EXPECT_TRUE(playerAnimator->GetBool("RoundEnded"));
    EXPECT_TRUE(girlAnimator->GetBool("angry"));
    EXPECT_FALSE(walkingGirl.GetBool("angry"));
    EXPECT_EQ(Requests(), std::vector<int32_t>{RoundFailedScreenId});
    EXPECT_EQ(levels::ProgressionInfo::CurrentLevel, 2);
    EXPECT_FALSE(store.HasKey("ls_current_level"));
}

} // namespace
} // namespace wh::flow
