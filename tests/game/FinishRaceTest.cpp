// The finish of both shipped levels through the whole game: the player, put on the road a little before
// its end, runs into the finish trigger (a contact of the physics world), walks to the start line, sees
// the sprint panel, and races the level's three competitors with taps on a sprint button; the round ends
// in the state the race decided, with the pedestal camera live and the race's end in the run report.
#include "GameTestSupport.h"
#include "engine/core/Engine.h"

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "flow/States.h"
#include "game/GameReport.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameStates.h"
#include "game/core/LevelDataHolder.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/roundend/FinishSprintViewComponent.h"
#include "game/roundend/SprintComponents.h"
#include "levels/LevelComponents.h"
#include "services/VibroSettings.h"
#include "tests/support/AllocationCounter.h" // the counting operator new is defined once, in PlayAllocationTest
#include "ui/hud/FinishSprintPanel.h"
#include "ui/hud/SprintButton.h"

#include <string>
#include <vector>

namespace wh::game {
namespace {

class FinishRaceTest : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Engine::CurrentService<input::Input>().SetScreenSize({1000, 500});
    }
    template <class... T> static int Count(ecs::World& world) {
        return ecs::Filter<ecs::Inc<T...>>(world).Count();
    }

    // Starts `level` and plays from `beforeEnd` units before the end of its road, in a free lane.
    ecs::World& PlayNearTheEnd(int level, float beforeEnd) {
        store.SetInt("ls_current_level", level);
        EXPECT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
        for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
        ecs::World& world = *World();
        for (int i = 0; i < 120 && Count<levels::LevelSpawnedSignal>(world) == 0; ++i) Frame();
        EXPECT_EQ(Count<levels::LevelSpawnedSignal>(world), 1);
        Frame();
        input::Input& input = Engine::CurrentService<input::Input>();
        input.PushPointer(input::PointerAction::Down, {500, 150});
        Frame();
        input.PushPointer(input::PointerAction::Up, {500, 150});
        EXPECT_EQ(Count<flow::GamePlayState>(world), 1);

        ecs::Filter<ecs::Inc<PlayerView, SplineFollowerRef>> players(world);
        spline::SplineFollower* follower = players.Get2(0).Value.Get();
        const spline::SplinePath* road = follower->Spline.Get();
        follower->SetCurrentPosition(road->FractionAtDistance(road->Length() - beforeEnd));
        // Clear of the pedestals and their blockers (Level01's stand at x -1.6 and 0, Level02's at -1.6 and
        // 1.6): a throw there would spend the run's money, and the fail tracker end it.
        follower->MotionOffset.x = level == 0 ? 2.5f : 0.0f;
        player = players.GetEntity(0);

        // The HUD's sprint panel with its button, as the game screen holds them.
        scene::SceneObject& panelObject = scene::CreateObject("FinishSprintPanel");
        panel = &panelObject.AddComponent<hud::FinishSprintPanel>();
        scene::SceneObject& buttonObject = scene::CreateObject("SprintButton", &panelObject);
        button = &buttonObject.AddComponent<hud::SprintButton>();
        panel->SprintUI = {&buttonObject};
        panel->Init(world, ecs::Entity());
        button->Init(world, ecs::Entity());
        return world;
    }
    // Frames until the finish walk has brought the player to the start line and shown the panel.
    void UntilStartLine(ecs::World& world) {
        for (int i = 0; i < 600 && !panel->Object().ActiveSelf(); ++i) Frame();
        ASSERT_EQ(Count<RoundFinishState>(world), 1);
        ASSERT_TRUE(panel->Object().ActiveSelf());
        const auto* finish = roundend::FinishSprintViewComponent::Of(levelFinish(world));
        ASSERT_NE(finish, nullptr);
        EXPECT_NEAR(glm::distance(player.Get<UnityView>().Transform->Position(),
                                  finish->PlayerStartPoint->Position()),
                    0, 1e-3f);
        EXPECT_FALSE(player.Get<PlayerView>().Animator->GetBool("Walk"));
        ASSERT_EQ(finish->PedestalPlaces.size(), 3u);
        for (const scene::TransformRef& place : finish->PedestalPlaces) EXPECT_TRUE(place);
        EXPECT_TRUE(finish->PedestalTransform);
    }
    static scene::Ref<scene::Behaviour> levelFinish(ecs::World& world) {
        ecs::Filter<ecs::Inc<LevelData>> data(world);
        return data.IsEmpty() ? scene::Ref<scene::Behaviour>() : data.Get1(0).Finish;
    }
    camera::VirtualCamera* PedestalCamera() {
        for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
            if (scene::SceneObject* o = s->Find("PedestalCamera"))
                return o->GetComponent<camera::VirtualCamera>();
        return nullptr;
    }

    ecs::Entity player;
    hud::FinishSprintPanel* panel = nullptr;
    hud::SprintButton* button = nullptr;
};

TEST_F(FinishRaceTest, TappingWinsTheRaceAndStandingStillLosesIt) {
    const struct {
        int Level;
        bool Tapping;
    } cases[] = {{0, true}, {0, false}, {1, true}, {1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "level " << c.Level << (c.Tapping ? " tapping" : " standing"));
        TearDown();
        SetUp();
        services::VibroSettings vibro;
        LogCapture log;
        std::vector<GameEvent> events;
        GameReport report([&](const GameEvent& e) { events.push_back(e); });
        ecs::World& world = PlayNearTheEnd(c.Level, 5);
        UntilStartLine(world);
        ASSERT_EQ(Count<roundend::Competitor>(world), 3);

        // A tap every tenth of a second keeps the bar near full; one tap alone starts the race at the
        // slowest pace, and the competitors come in first.
        for (int i = 0; i < 1200 && !player.Has<roundend::SprintRaceResult>(); ++i) {
            if (c.Tapping ? i % 6 == 0 : i == 0) button->Click();
            Frame();
            report.AfterFrame(engine->Time().FrameCount);
        }
        ASSERT_TRUE(player.Has<roundend::SprintRaceResult>());
        EXPECT_EQ(player.Get<roundend::SprintRaceResult>().PlayerWon, c.Tapping);
        EXPECT_EQ(player.Get<roundend::SprintRaceResult>().Place, c.Tapping ? 1 : 0);
        for (int i = 0;
             i < 300 && Count<flow::RoundCompletedState>(world) + Count<flow::RoundFailedState>(world) == 0;
             ++i) {
            Frame();
            report.AfterFrame(engine->Time().FrameCount);
        }
        EXPECT_EQ(Count<flow::RoundCompletedState>(world), c.Tapping ? 1 : 0);
        EXPECT_EQ(Count<flow::RoundFailedState>(world), c.Tapping ? 0 : 1);
        const auto* finish = roundend::FinishSprintViewComponent::Of(levelFinish(world));
        ASSERT_NE(finish, nullptr);
        const Vector3 first = finish->PedestalPlaces[0]->Position();
        EXPECT_EQ(glm::distance(player.Get<UnityView>().Transform->Position(), first) < 1e-3f, c.Tapping)
            << "the winner stands on the first place";
        ASSERT_NE(PedestalCamera(), nullptr);
        EXPECT_TRUE(PedestalCamera()->Enabled()) << "the winners are shown by the pedestal camera";

        int raceEnds = 0;
        for (const GameEvent& e : events) {
            if (e.Kind != "race_ended") continue;
            ++raceEnds;
            ASSERT_EQ(e.Numbers.size(), 2u);
            EXPECT_EQ(e.Numbers[0], (std::pair<std::string, int64_t>("place", c.Tapping ? 1 : 0)));
            EXPECT_EQ(e.Numbers[1], (std::pair<std::string, int64_t>("won", c.Tapping ? 1 : 0)));
        }
        EXPECT_EQ(raceEnds, 1);
        EXPECT_EQ(log.Count(LogLevel::Error), 0);
    }
}

// A steady frame of the race in the whole game allocates nothing: the player tapping, the competitors
// running, the place read-out and the speed bar.
TEST_F(FinishRaceTest, SteadyFramesOfTheRaceAllocateNothing) {
    ecs::World& world = PlayNearTheEnd(0, 5);
    UntilStartLine(world);
    for (int i = 0; i < 30; ++i) {
        if (i % 6 == 0) button->Click();
        Frame();
    }
    testsupport::AllocationCount count;
    for (int i = 0; i < 90; ++i) {
        if (i % 6 == 0) button->Click();
        Frame();
    }
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_FALSE(player.Has<roundend::SprintRaceResult>()) << "measured while racing";
}

} // namespace
} // namespace wh::game
