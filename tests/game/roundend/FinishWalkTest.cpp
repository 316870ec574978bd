/*
 * Follows the step from road to race: a finish trigger creates RoundFinishState, the player leaves
 * the road's follower and walks to the start line, and the sprint panel opens there. The tests
 * call OnTriggerBegin or create the state directly, then advance frames and read the results.
 * Setup of the level comes before Build, and a state takes effect in the frames after it is
 * created.
 */
#include "engine/core/Log.h"
#include "game/roundend/FinishStairsViewComponent.h"
#include "tests/game/roundend/RaceFixture.h"

namespace wh::game::roundend {
namespace {

using FinishWalkTest = testing::RaceFixture;

TEST_F(FinishWalkTest, EnteringTheFinishTakesTheWalkersOffTheRoadAndWalksThePlayerToTheStartLine) {
    Player player = MakePlayer(4); // 4 units at 2 a second: a walk of 2 seconds
    Build();
    Frame();
    EXPECT_FALSE(sprintPanel->Object().ActiveSelf());

    finish->OnTriggerBegin({});
    EXPECT_TRUE(finish->AlreadyTriggered());
    Frame();
    EXPECT_TRUE(player.Follower->IsDestroyed()) << "the road's follower goes, its object stays";
    EXPECT_FALSE(player.Object->IsDestroyed());

    // About 1.8 of the walk's 2 seconds pass here, leaving roughly 0.4 units, well clear of the
    // 0.01 margin below.
    Frame(static_cast<int>(1.8f / Dt));
    EXPECT_LT(player.Object->GetTransform().Position().z, -0.01f);
    EXPECT_TRUE(player.Animator->GetBool("Walk")) << "the road's walk goes on until the start line";
    EXPECT_FALSE(sprintPanel->Object().ActiveSelf());

    // Another 0.3 seconds brings the total to about 2.1, just past the arrival.
    Frame(static_cast<int>(0.3f / Dt));
    const Vector3 at = player.Object->GetTransform().Position();
    EXPECT_NEAR(glm::distance(at, Vector3(0, 0, 0)), 0, 1e-4f);
    EXPECT_FALSE(player.Animator->GetBool("Walk"));
    EXPECT_TRUE(sprintPanel->Object().ActiveSelf());
    EXPECT_TRUE(button->Object().ActiveSelf()) << "the sprint controls show with the panel";
    EXPECT_FALSE(sprint->SprintStarted()) << "the race waits for the first tap";
    Frame(30);
    EXPECT_TRUE(sprintPanel->Object().ActiveSelf()) << "the panel stays while the finish state lasts";
}

TEST_F(FinishWalkTest, APlayerOnTheStartLineStopsAndSeesThePanelAtOnce) {
    Player player = MakePlayer(0);
    Build();
    finish->OnTriggerBegin({});
    Frame(2);
    EXPECT_FALSE(player.Animator->GetBool("Walk"));
    EXPECT_TRUE(sprintPanel->Object().ActiveSelf());
}

TEST_F(FinishWalkTest, EachFinishTriggerEntersTheFinishOnce) {
    MakePlayer();
    scene::SceneObject& stairsObject = runtime.CreateObject("Stairs");
    auto& stairs = stairsObject.AddComponent<FinishStairsViewComponent>();
    auto& element = stairsObject.AddComponent<ViewElement>();
    element._components = {&stairs};
    // Spawning ties the stairs to the world; a later test shows that a trigger without it enters
    // nothing.
    Spawn(element);
    Build();

    finish->OnTriggerBegin({});
    finish->OnTriggerBegin({});
    EXPECT_EQ(Count<RoundFinishState>(), 1);
    Frame();
    // A stairs trigger reached later enters the state a second time: each component guards only itself.
    stairs.OnTriggerBegin({});
    stairs.OnTriggerBegin({});
    // The extra parentheses keep the preprocessor from splitting the macro argument at the
    // template's comma. Both stairs calls together add one newly entered state.
    EXPECT_EQ((Count<RoundFinishState, flow::StateEnter>()), 1);
    EXPECT_TRUE(stairs.AlreadyTriggered());
}

TEST_F(FinishWalkTest, ATriggerBeforeTheFinishIsSpawnedEntersNothing) {
    FinishStairsViewComponent& stairs =
        runtime.CreateObject("Stairs").AddComponent<FinishStairsViewComponent>();
    stairs.OnTriggerBegin({});
    // The ignored contact must not use up the component's single trigger.
    EXPECT_FALSE(stairs.AlreadyTriggered());
    EXPECT_EQ(Count<RoundFinishState>(), 0);
}

// A level whose data names no usable finish never walks or races: the error names the level, the round
// fails, and the race stays idle however the player taps.
class UnusableFinishTest : public testing::RaceFixture {
protected:
    void ExpectTheRoundFails(const std::string& fault) {
        // CurrentLevel counts from zero while the message counts from one, so 4 is reported as
        // level 5.
        levels::ProgressionInfo::CurrentLevel = 4;
        Player player = MakePlayer();
        Build();
        // Capture starts after Build, so the error count covers just the finish state and what
        // follows.
        LogCapture log;
        // The state is created directly because one of the cases leaves the level without a finish
        // to trigger.
        flow::StateFactory::CreateState<RoundFinishState>(world);
        Frame();
        EXPECT_TRUE(log.Contains("level 5: " + fault + "; the round fails"));
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        EXPECT_EQ(Count<flow::RoundFailedState>(), 1);
        EXPECT_FALSE(player.Follower->IsDestroyed()) << "the fail handler stops the walkers on the road";
        // Tapping through 120 frames shows both that the race cannot be started and that the error
        // is not repeated each frame.
        for (int i = 0; i < 120; ++i) {
            button->Click();
            Frame();
        }
        EXPECT_FALSE(sprint->SprintStarted());
        EXPECT_FALSE(sprintPanel->Object().ActiveSelf());
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << "told once, when the finish walk would begin";
    }
};

TEST_F(UnusableFinishTest, ALevelWithoutAFinishFailsTheRound) {
    // The fault is put in before the helper runs, since the helper calls Build itself.
    holder.Finish = {};
    ExpectTheRoundFails("LevelData.Finish names no FinishSprintViewComponent");
}

TEST_F(UnusableFinishTest, AFinishWithoutAStartPointFailsTheRound) {
    // Here the level still names its finish, so the error must blame the missing start point
    // instead.
    finish->PlayerStartPoint = {};
    ExpectTheRoundFails("the finish has no PlayerStartPoint");
}

} // namespace
} // namespace wh::game::roundend
