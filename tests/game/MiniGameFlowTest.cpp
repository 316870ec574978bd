// The arrow mini-game in the shipped game: the completed level's card opens it, the arrow swings along the
// score bar, Stop scores where it stands, and Continue plays the next level.
#include "GameTestSupport.h"

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "flow/StateFactory.h"
#include "flow/States.h"
#include "game/roundend/MiniGameController.h"
#include "game/roundend/MiniGameSignals.h"
#include "levels/LevelComponents.h"
#include "ui/ECSUIScreen.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/MainScreens.h"

#include <string>

namespace wh::game {
namespace {

// Count, Find and Shown all read through `world`, which stays null until the test has reached the
// Game scene and stored the world there.
class MiniGameFlowTest : public testing::GameFixture {
protected:
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(*world).Count(); }
    // The object at `path` below the screen `id`, once that screen exists.
    scene::SceneObject* Find(hud::MainScreens id, const std::string& path) {
        ecs::Filter<ecs::Inc<uicore::UIScreen>> screens(*world);
        for (int i : screens) {
            if (screens.Get1(i).ID != hud::ScreenId(id) || !screens.Get1(i).Screen.Get()) continue;
            scene::SceneObject* o = &screens.Get1(i).Screen.Get()->Object();
            // Takes one name per turn: for "Panel/Card/BonusButton" the pieces are 0 to 5, 6 to 10
            // and 11 to 22. The last search finds no slash, so the end is clamped to the length of
            // the path. A missing child makes `o` null, which ends the walk and is returned.
            for (size_t start = 0; o && start < path.size();) {
                const size_t end = std::min(path.find('/', start), path.size());
                o = o->FindChild(path.substr(start, end - start));
                start = end + 1;
            }
            return o;
        }
        return nullptr;
    }
    // A screen with no record yet counts as not shown.
    bool Shown(hud::MainScreens id) {
        ecs::Filter<ecs::Inc<uicore::UIScreen>> screens(*world);
        for (int i : screens)
            if (screens.Get1(i).ID == hud::ScreenId(id)) return screens.Get1(i).Active;
        return false;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    ecs::World* world = nullptr;
};

TEST_F(MiniGameFlowTest, TheCompletedCardOpensTheSwingingArrowWhoseStopScoresAndContinueGoesOn) {
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    // Scene 0 leads on to "Game" by itself; the wait is capped at 120 frames, two seconds, so a
    // failed load ends in the assertion below.
    for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
    ASSERT_NE(World(), nullptr);
    world = World();
    for (int i = 0; i < 120 && Count<levels::LevelSpawnedSignal>() == 0; ++i) Frame();
    // The states are created directly, so the level is completed without being played.
    flow::StateFactory::CreateState<flow::GamePlayState>(*world);
    Frames(2);
    flow::StateFactory::CreateState<flow::RoundCompletedState>(*world);
    Frames(30);
    ASSERT_TRUE(Shown(hud::MainScreens::RoundCompleted));

    scene::SceneObject* bonus = Find(hud::MainScreens::RoundCompleted, "Panel/Card/BonusButton");
    ASSERT_NE(bonus, nullptr);
    bonus->GetComponent<ui::Button>()->Click();
    Frames(30);
    ASSERT_TRUE(Shown(hud::MainScreens::MiniGame));
    EXPECT_FALSE(Shown(hud::MainScreens::RoundCompleted)) << "one screen of the layer at a time";

    scene::SceneObject* game = Find(hud::MainScreens::MiniGame, "Panel/Card/MiniGame");
    ASSERT_NE(game, nullptr);
    auto* controller = game->GetComponent<roundend::MiniGameController>();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(controller->Active()) << "showing the screen starts the arrow";
    const spline::SplineFollower* arrow = controller->Arrow.Get();
    ASSERT_NE(arrow, nullptr);
    ui::RectTransform* marker = Find(hud::MainScreens::MiniGame, "Panel/Card/MiniGame/Visual/Bar/Arrow")
                                    ->GetComponent<ui::RectTransform>();
    // It swings: out to the end of its path and back, the marker with it.
    float highest = 0;
    bool cameBack = false;
    for (int i = 0; i < 240; ++i) {
        Frame();
        highest = std::max(highest, arrow->CurrentPosition());
        // The peak has to pass 0.99 before a position under 0.5 counts, otherwise the arrow's
        // first frames near the start would pass as a return.
        cameBack |= highest > 0.99f && arrow->CurrentPosition() < 0.5f;
        // Compared after each frame, so the marker may not lag the arrow even by one.
        EXPECT_FLOAT_EQ(marker->AnchorMin.x, arrow->CurrentPosition());
    }
    EXPECT_TRUE(cameBack) << "the arrow turns back at the end of its path; it reached " << highest;

    scene::SceneObject* stop = Find(hud::MainScreens::MiniGame, "Panel/Card/StopButton");
    ASSERT_NE(stop, nullptr);
    int stopSignals = 0;
    stop->GetComponent<ui::Button>()->Click();
    // Counted before the next frame runs, because the signal is gone after it; the click itself
    // must therefore raise it and stop the arrow at once.
    stopSignals = Count<roundend::StopArrowSignal>();
    EXPECT_EQ(stopSignals, 1);
    EXPECT_FALSE(controller->Active());
    // The arrow no longer moves, so scoring its present position must give what the controller
    // stored. The score, 0 to 2, also indexes the names below.
    const int32_t score = roundend::MiniGameController::ScoreAt(arrow->CurrentPosition());
    EXPECT_EQ(controller->LastScore(), score);
    const char* names[] = {"Missed", "Good!", "Perfect!"};
    EXPECT_EQ(Find(hud::MainScreens::MiniGame, "Panel/Card/MiniGame/Visual/Score")
                  ->GetComponent<ui::TextLabel>()
                  ->Text,
              names[score]);
    Frame();
    EXPECT_EQ(Count<roundend::StopArrowSignal>(), 0) << "a one-frame signal";

    Find(hud::MainScreens::MiniGame, "Panel/Card/ContinueButton")->GetComponent<ui::Button>()->Click();
    Frame();
    EXPECT_EQ(Count<flow::NextLevelState>(), 1);
    int spawned = 0;
    for (int i = 0; i < 120 && spawned == 0; ++i) {
        Frame();
        // The loop ends on the first frame with a signal, so a total of 1 means exactly one was
        // present in that frame.
        spawned += Count<levels::LevelSpawnedSignal>();
    }
    EXPECT_EQ(spawned, 1) << "the next level loads";
}

} // namespace
} // namespace wh::game
