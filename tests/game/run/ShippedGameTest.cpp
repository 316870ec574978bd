#include "app/MonoContainer.h"
#include "engine/core/Engine.h"
#include "services/VibroSettings.h"
#include "tests/game/GameTestSupport.h"

#include <gtest/gtest.h>

namespace wh::game::run {
namespace {

class ShippedGameTest : public testing::GameFixture {};

// The init scene's application container installs the vibration switch, which takes the stored value
// before the game scene exists.
TEST_F(ShippedGameTest, InitSceneInstallsTheVibrationSwitchWithTheStoredValue) {
    for (int stored : {0, 1}) {
        SCOPED_TRACE(stored);
        TearDown();
        store.SetInt(services::VibroSettings::Key, stored);
        SetUp();
        ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
        ASSERT_NE(app::AppContainer::Instance(), nullptr);
        services::VibroSettings* settings = nullptr;
        EXPECT_TRUE(app::AppContainer::Instance()->SafeGetComponent(settings));
        EXPECT_NE(settings, nullptr);
        EXPECT_EQ(services::VibroSettings::VibroEnabled(), stored == 1);
    }
}

} // namespace
} // namespace wh::game::run
