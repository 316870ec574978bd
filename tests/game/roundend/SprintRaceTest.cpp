/*
 * Plays the sprint race from the start line to the end state, with frames as the clock. A tap
 * raises the player's bar, the bar picks a speed between the minimum and maximum of the player's
 * grade, and competitors ramp up on the race clock; once the race is decided, places and winners
 * are fixed and the pedestal sequence leads to the end state. The tests make the player and the
 * competitors before Build, then walk to the start line, and only then tap, since taps outside the
 * finish do nothing.
 */
#include "engine/haptics/Haptics.h"
#include "game/core/SwitchCameraSignal.h"
#include "services/VibroSettings.h"
#include "tests/game/roundend/RaceFixture.h"

#include <ostream>
#include <string>

namespace wh::game::roundend {
namespace {

class SprintRaceTest : public testing::RaceFixture {
protected:
    void SetUp() override {
        RaceFixture::SetUp();
        // The records are static and outlive a test, so those of an earlier test are cleared
        // before this one reads the last of them.
        haptics::Haptics::ClearRecords();
    }
    Vector3 At(const Runner& r) const { return r.Object->GetTransform().Position(); }
    const Competitor& Of(const Runner& r) const { return r.Entity.Get<Competitor>(); }
};

TEST_F(SprintRaceTest, FiveTapsInOneFrameCountOnceAndTheFirstStartsTheRaceInThatFrame) {
    Player player = MakePlayer(0, 2);
    Runner runner = MakeRunner(2, 6);
    Build();
    ReachStartLine();
    // Counted one by one, five taps would fill the bar; one signal per frame leaves it at a single
    // 0.25.
    for (int i = 0; i < 5; ++i) button->Click();
    Frame();
    EXPECT_FLOAT_EQ(sprint->PlayerSpeed(), config.AccelerationPerClick);
    EXPECT_TRUE(sprint->SprintStarted());
    // Grade 2 runs from 3 to 12 units a second: a quarter of the bar is 5.25.
    EXPECT_NEAR(player.Object->GetTransform().Position().z, 5.25f * Dt, 1e-5f);
    // The animator gets the speed as a share of the grade's maximum, here about 0.44.
    EXPECT_NEAR(player.Animator->GetFloat("Speed"), 5.25f / 12, 1e-5f);
    EXPECT_TRUE(player.Animator->GetBool("Walk"));
    EXPECT_TRUE(runner.Animator->GetBool("Walk"));
    EXPECT_GT(At(runner).z, 0);
}

TEST_F(SprintRaceTest, AFullBarDrainsInFullDecelerationTimeAndThePlayerKeepsItsMinimumSpeed) {
    // One tap now fills the whole bar.
    config.AccelerationPerClick = 1;
    Player player = MakePlayer(0, 1);
    Build();
    ReachStartLine();
    button->Click();
    Frame();
    EXPECT_FLOAT_EQ(sprint->PlayerSpeed(), 1);
    // 1.5 seconds are 90 frames. Rounding matters, since the float division may land just under 90
    // and a plain cast would give 89.
    const int frames = static_cast<int>(std::lround(config.FullDecelerationTime / Dt));
    // The frame of the tap does not drain, so 89 frames later 1/90 of the bar is left.
    Frame(frames - 1);
    EXPECT_NEAR(sprint->PlayerSpeed(), 1.0f / static_cast<float>(frames), 1e-4f);
    Frame();
    EXPECT_NEAR(sprint->PlayerSpeed(), 0, 1e-5f);
    const float z = player.Object->GetTransform().Position().z;
    // One frame past empty shows that the bar stops at 0 and does not go below it.
    Frame();
    EXPECT_FLOAT_EQ(sprint->PlayerSpeed(), 0);
    EXPECT_NEAR(player.Object->GetTransform().Position().z - z, 2 * Dt, 1e-4f) << "grade 1 runs 2 a second";
}

TEST_F(SprintRaceTest, ACompetitorRampsUpToItsFullSpeed) {
    // A steady ramp to 10 over 5 seconds covers half of 10 * 5, which is 25. The next 12 frames at
    // full speed add 2, so the runner is still short of the line at 30.
    Runner runner = MakeRunner(2, 10, 5);
    MakePlayer(0, 0);
    Build();
    ReachStartLine();
    button->Click();
    Frame(static_cast<int>(std::lround(5 / Dt)));
    // The race clock advances before each step, so a little more than the 25 of the ramp.
    EXPECT_NEAR(Of(runner).DistanceTraveled, 25, 0.2f);
    EXPECT_FLOAT_EQ(runner.Animator->GetFloat("Speed"), 1);
    const float before = Of(runner).DistanceTraveled;
    Frame(12);
    EXPECT_NEAR(Of(runner).DistanceTraveled - before, 2, 1e-3f);
    EXPECT_NEAR(At(runner).z, Of(runner).DistanceTraveled, 1e-3f);
}

// The three outcomes of a race against three competitors, each run to the end state.
struct Outcome {
    const char* Case;
    float Speeds[3];
    bool KeepTapping;
    bool Completed;
    // From 1 to 3, or 0 when the player was not placed; the competitors' places use 0 in the same
    // way.
    int32_t Place;
    int32_t CompetitorPlaces[3];
};

// Makes the test framework print the case name in a failure and not the raw bytes of the struct.
void PrintTo(const Outcome& outcome, std::ostream* os) {
    *os << outcome.Case;
}

class SprintOutcomeTest : public SprintRaceTest, public ::testing::WithParamInterface<Outcome> {};

TEST_P(SprintOutcomeTest, ThePlayerFinishingFirstThirdOrAfterThreeCompetitors) {
    const Outcome& c = GetParam();
    services::VibroSettings vibro; // vibration on
    Player player = MakePlayer(0, 2);
    std::vector<Runner> runners;
    for (int i = 0; i < 3; ++i)
        runners.push_back(MakeRunner(2.0f * static_cast<float>(i + 1), c.Speeds[i], 0.1f));
    Build();
    ReachStartLine();
    if (c.KeepTapping) {
        // The cap on frames turns a race that is never decided into a failed assertion and not an
        // endless loop.
        RaceTapping(2000);
    } else {
        // One tap only starts the race. The bar soon drains, and at 3 units a second the player
        // needs about 10 seconds for the track, while the competitors at 40 need less than one.
        button->Click();
        for (int i = 0; i < 2000 && !sprint->Finished(); ++i) Frame();
    }
    ASSERT_TRUE(sprint->Finished());
    EXPECT_EQ(sprint->PlayerWinLastTime(), c.Completed);
    ASSERT_TRUE(player.Entity.Has<SprintRaceResult>());
    EXPECT_EQ(player.Entity.Get<SprintRaceResult>().Place, c.Place);
    EXPECT_EQ(player.Entity.Get<SprintRaceResult>().PlayerWon, c.Completed);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(Of(runners[static_cast<size_t>(i)]).Place, c.CompetitorPlaces[i]) << i;
    // Third place wins the round too, but the pose is for first place alone.
    EXPECT_EQ(player.Animator->GetBool("RoundEnded"), c.Place == 1);

    const Vector3 playerAt = player.Object->GetTransform().Position();
    Frame(); // the race is decided: nobody moves any more
    EXPECT_EQ(player.Object->GetTransform().Position(), playerAt);
    EXPECT_FALSE(player.Animator->GetBool("Walk"));
    EXPECT_FALSE(HasEndState()) << "the end state comes after the pedestal sequence";

    WaitForRoundEnd();
    EXPECT_EQ(Count<flow::RoundCompletedState>(), c.Completed ? 1 : 0);
    EXPECT_EQ(Count<flow::RoundFailedState>(), c.Completed ? 0 : 1);
    ASSERT_FALSE(haptics::Haptics::Records().empty());
    EXPECT_EQ(haptics::Haptics::Records().back().Pattern,
              c.Completed ? haptics::HapticPattern::Success : haptics::HapticPattern::Failure);

    // Every pedestal place has its winner standing on it; the competitors face the pedestal's way, and the
    // player too when it won.
    const std::vector<scene::TransformRef>& winners = sprint->Winners();
    ASSERT_EQ(winners.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(winners[i]) << "place " << i;
        EXPECT_NEAR(glm::distance(winners[i]->Position(), places[i]->GetTransform().Position()), 0, 1e-4f);
    }
    // Places count from 1 and the winners from 0; a player without a place would index before the
    // start.
    if (c.Place > 0) {
        EXPECT_TRUE(winners[static_cast<size_t>(c.Place - 1)] == scene::TransformRef(player.Object));
    }
    for (const Runner& r : runners) EXPECT_NEAR(r.Object->GetTransform().Forward().z, -1, 1e-4f);
    // The visuals are turned and not the player object, so a player who lost keeps looking down
    // the track.
    EXPECT_NEAR(player.Visuals->GetTransform().Forward().z, c.Completed ? -1.0f : 1.0f, 1e-4f);
    if (!c.Completed) {
        EXPECT_EQ(player.Object->GetTransform().Position(), playerAt) << "not put on the pedestal";
    }
    // The pipeline does not remove this signal, so one sent at any time in the sequence is still
    // here, and a count of 1 shows that it was sent once.
    ecs::Filter<ecs::Inc<SwitchCameraSignal>> cameras(world);
    ASSERT_EQ(cameras.Count(), 1);
    EXPECT_EQ(cameras.Get1(0).CameraId, 1);
    EXPECT_TRUE(cameras.Get1(0).Follow == scene::TransformRef(player.CameraTarget));
    EXPECT_TRUE(cameras.Get1(0).LookAt == scene::TransformRef(player.CameraTarget));
    EXPECT_FALSE(wealthPanel->Object().ActiveSelf());
    EXPECT_TRUE(player.Canvas->ActiveSelf());

    Frame(2); // the end state replaces the finish: the race is reset, the panel hidden
    EXPECT_FALSE(sprint->Finished());
    EXPECT_FALSE(sprint->SprintStarted());
    EXPECT_EQ(sprint->PlayerSpeed(), 0);
    EXPECT_TRUE(sprint->Winners().empty());
    EXPECT_FALSE(sprintPanel->Object().ActiveSelf());
}

// At a full bar the player runs 12 a second and needs about 2.5 seconds. Competitors at 4 to 6 are
// too slow for that, those at 40 are through in under a second, and the one at 1 is far behind.
// Equal speeds cross in the same frame and take their places in the order they were made.
INSTANTIATE_TEST_SUITE_P(Outcomes, SprintOutcomeTest,
                         ::testing::Values(Outcome{"first", {4, 6, 5}, true, true, 1, {0, 0, 0}},
                                           Outcome{"third", {40, 1, 40}, true, true, 3, {1, 0, 2}},
                                           Outcome{"after three", {40, 40, 40}, false, false, 0, {1, 2, 3}}),
                         [](const ::testing::TestParamInfo<Outcome>& param) {
                             // Test names may not hold spaces, so "after three" becomes
                             // "after_three".
                             std::string name = param.param.Case;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

TEST_F(SprintRaceTest, ThePlaceReadOutCountsTheCompetitorsAhead) {
    MakePlayer(0, 0);
    // Its ramp lasts 0.1 seconds, so its first step is already at about 6.7 units a second against
    // the player's 4.
    MakeRunner(2, 40, 0.1f);
    MakeRunner(4, 1, 0.1f);
    Build();
    ReachStartLine();
    button->Click();
    Frame();
    EXPECT_EQ(placeText->Text, "2nd") << "the fast one is ahead after the first step";
    Frame(60);
    EXPECT_EQ(placeText->Text, "2nd") << "one that is through counts as ahead";
    EXPECT_FALSE(sprint->Finished());
}

TEST_F(SprintRaceTest, ThePlayerReachingTheLineWithACompetitorTakesTheEarlierPlace) {
    Player player = MakePlayer(0, 0);
    Runner runner = MakeRunner(2, 1);
    Build();
    ReachStartLine();
    button->Click();
    Frame();
    // Both are set up to cross in the next frame: the runner is already at the full distance, and
    // the player is 0.01 short with a step of at least 0.03.
    runner.Entity.Get<Competitor>().DistanceTraveled = Distance;
    player.Object->GetTransform().SetPosition({0, 0, Distance - 0.01f});
    Frame();
    ASSERT_TRUE(sprint->Finished());
    EXPECT_TRUE(sprint->PlayerWinLastTime());
    EXPECT_EQ(Of(runner).Place, 0) << "not recorded as a finisher";
    EXPECT_TRUE(sprint->Winners()[0] == scene::TransformRef(player.Object));
    EXPECT_TRUE(sprint->Winners()[1] == scene::TransformRef(runner.Object)) << "picked as the nearest";
}

// More finishers than pedestal places in one frame: each gets its place, the first three stand on the
// pedestal, and the race is lost.
TEST_F(SprintRaceTest, MoreFinishersThanPlacesInOneFrame) {
    Player player = MakePlayer(0, 0);
    std::vector<Runner> runners;
    // With the same speed and ramp, all five cross in one frame, and the places follow the order
    // of creation.
    for (int i = 0; i < 5; ++i) runners.push_back(MakeRunner(2.0f * static_cast<float>(i + 1), 20, 0.1f));
    Build();
    ReachStartLine();
    button->Click();
    for (int i = 0; i < 600 && !sprint->Finished(); ++i) Frame();
    ASSERT_TRUE(sprint->Finished());
    EXPECT_FALSE(sprint->PlayerWinLastTime());
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(Of(runners[static_cast<size_t>(i)]).Place, i + 1);
        EXPECT_TRUE(Of(runners[static_cast<size_t>(i)]).FinishedSprint);
    }
    WaitForRoundEnd();
    EXPECT_EQ(Count<flow::RoundFailedState>(), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(glm::distance(At(runners[static_cast<size_t>(i)]),
                                  places[static_cast<size_t>(i)]->GetTransform().Position()),
                    0, 1e-4f);
    // A step at 20 a second is a third of a unit, so without a stop at the line these two could
    // stand beyond it.
    for (int i = 3; i < 5; ++i)
        EXPECT_NEAR(At(runners[static_cast<size_t>(i)]).z, Distance, 1e-4f) << "left on the line";
    EXPECT_LT(player.Object->GetTransform().Position().z, Distance);
}

// A finish with one competitor leaves a pedestal place empty when the player wins: the level checker
// rejects such a finish, and the race still ends cleanly.
TEST_F(SprintRaceTest, APedestalPlaceWithoutCompetitorStaysEmpty) {
    Player player = MakePlayer(0, 4);
    Runner runner = MakeRunner(2, 3);
    Build();
    ReachStartLine();
    // At up to 14 a second the player is through long before the runner at 3, who is then picked
    // for second place.
    RaceTapping(2000);
    ASSERT_TRUE(sprint->Finished());
    WaitForRoundEnd();
    EXPECT_EQ(Count<flow::RoundCompletedState>(), 1);
    ASSERT_EQ(sprint->Winners().size(), 3u);
    EXPECT_TRUE(sprint->Winners()[0] == scene::TransformRef(player.Object));
    EXPECT_TRUE(sprint->Winners()[1] == scene::TransformRef(runner.Object));
    // The list keeps its three entries, and the last one is an empty reference that tests as
    // false.
    EXPECT_FALSE(sprint->Winners()[2]);
    EXPECT_NEAR(glm::distance(At(runner), places[1]->GetTransform().Position()), 0, 1e-4f);
}

TEST_F(SprintRaceTest, ThePanelStaysHiddenOutsideTheFinish) {
    MakePlayer();
    Build();
    // Shown by hand, so that the check proves the running system hides it.
    sprintPanel->SetActive(true);
    Frame();
    EXPECT_FALSE(sprintPanel->Object().ActiveSelf());
    button->Click();
    Frame(10);
    EXPECT_FALSE(sprint->SprintStarted()) << "taps outside the finish start nothing";
}

} // namespace
} // namespace wh::game::roundend
