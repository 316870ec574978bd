// The result screens' state buttons in the shipped game: pressed twice in one frame, or again while the
// level they asked for loads, they enter their state once, and one level stands on the road afterwards.
#include "GameTestSupport.h"

#include "flow/StateFactory.h"
#include "flow/States.h"
#include "levels/LevelComponents.h"
#include "ui/ECSUIScreen.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/MainScreens.h"

#include <string>

namespace wh::game {
namespace {

class StateButtonsTest : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Engine::CurrentService<input::Input>().SetScreenSize({1000, 500});
        ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
        for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
        ASSERT_NE(World(), nullptr);
        world = World();
        ASSERT_TRUE(UntilSpawned());
        Frame();
        Engine::CurrentService<input::Input>().PushPointer(input::PointerAction::Down, {500, 250});
        Frame();
        Engine::CurrentService<input::Input>().PushPointer(input::PointerAction::Up, {500, 250});
        Frame();
        ASSERT_EQ(Count<flow::GamePlayState>(), 1);
    }
    template <class... T> int Count() { return ecs::Filter<ecs::Inc<T...>>(*world).Count(); }
    bool UntilSpawned(int limit = 120) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            if (Count<levels::LevelSpawnedSignal>() > 0) return true;
        }
        return false;
    }
    // Shows the result screen `id` and returns its button at `path`.
    ui::Button* ShowResult(hud::MainScreens id, const std::string& path) {
        world->Get<uicore::ShowScreenTag>(world->NewEntity()) = {0, hud::ScreenId(id)};
        for (int i = 0; i < 30; ++i) Frame();
        ecs::Filter<ecs::Inc<uicore::UIScreen>> screens(*world);
        for (int i : screens) {
            if (screens.Get1(i).ID != hud::ScreenId(id)) continue;
            scene::SceneObject* o = &screens.Get1(i).Screen.Get()->Object();
            for (size_t start = 0; o && start < path.size();) {
                const size_t end = std::min(path.find('/', start), path.size());
                o = o->FindChild(path.substr(start, end - start));
                start = end + 1;
            }
            return o ? o->GetComponent<ui::Button>() : nullptr;
        }
        return nullptr;
    }
    // Presses `button` twice in one frame, again while the level loads, and counts the levels spawned.
    void PressTwiceAndWhileLoading(ui::Button& button) {
        button.Click();
        button.Click();
        ASSERT_EQ(Count<flow::GameState>(), 2) << "the play state and one new state";
        int spawns = 0;
        for (int i = 0; i < 120 && spawns == 0; ++i) {
            Frame();
            if (i == 3) button.Click(); // the level is loading: the screen is on its way out
            spawns += Count<levels::LevelSpawnedSignal>();
        }
        for (int i = 0; i < 60; ++i) {
            Frame();
            spawns += Count<levels::LevelSpawnedSignal>();
        }
        EXPECT_EQ(spawns, 1);
        EXPECT_EQ(Count<flow::NextLevelState>(), 1);
        EXPECT_EQ((Count<levels::AddressableLevelAsset>()), 1) << "one level on the road, none loading";
    }

    ecs::World* world = nullptr;
};

TEST_F(StateButtonsTest, NextPressedTwiceAndWhileLoadingPreparesOneLevel) {
    ui::Button* next = ShowResult(hud::MainScreens::RoundCompleted, "Panel/Card/NextButton");
    ASSERT_NE(next, nullptr);
    PressTwiceAndWhileLoading(*next);
}

TEST_F(StateButtonsTest, TryAgainPressedTwiceAndWhileLoadingPreparesOneLevel) {
    ui::Button* restart = ShowResult(hud::MainScreens::RoundFailed, "Panel/Card/RestartButton");
    ASSERT_NE(restart, nullptr);
    PressTwiceAndWhileLoading(*restart);
}

// Two entries of the next-level state while its level loads, however they come, leave one level: the
// spawner lets the newest request replace the pending load.
TEST_F(StateButtonsTest, ASecondNextLevelEntryDuringTheLoadStillLeavesOneLevel) {
    flow::StateFactory::CreateState<flow::NextLevelState>(*world);
    for (int i = 0; i < 5; ++i) Frame();
    flow::StateFactory::CreateState<flow::NextLevelState>(*world);
    int spawns = 0;
    for (int i = 0; i < 120; ++i) {
        Frame();
        spawns += Count<levels::LevelSpawnedSignal>();
    }
    EXPECT_EQ(spawns, 1);
    EXPECT_EQ((Count<levels::AddressableLevelAsset>()), 1);
    EXPECT_EQ((Count<levels::AddressableLevelAsset, levels::AssetSpawnedTag>()), 1);
}

} // namespace
} // namespace wh::game
