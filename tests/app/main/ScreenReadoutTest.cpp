#include "app/main/ScreenReadout.h"
#include "engine/platform/Platform.h"
#include "tests/game/GameTestSupport.h"

#include <nlohmann/json.hpp>

#include <string>

namespace wh::app {
namespace {

// The shipped game on a 780 x 1688 portrait screen (a 390 x 844 phone page at twice the density; one device
// pixel is one CSS pixel natively), with the screens' read-out taken after every frame.
class ScreenReadoutTest : public game::testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Engine::CurrentService<input::Input>().SetScreenSize(screen);
        ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    }
    // Frames until the read-out's screens read `expected`; false when they never do.
    bool Until(const std::string& expected, int limit = 240) {
        for (int i = 0; i < limit; ++i) {
            Frame();
            readout.AfterFrame();
            if (readout.Screens() == expected) return true;
        }
        return false;
    }
    // A press and release at the centre of the named button, as the read-out places it (y down).
    void Tap(const std::string& name) {
        for (const auto& b : nlohmann::json::parse(readout.Buttons()))
            if (b["name"] == name) {
                const Vector2 at{b["x"].get<float>() + b["w"].get<float>() / 2,
                                 screen.y - (b["y"].get<float>() + b["h"].get<float>() / 2)};
                Engine::CurrentService<input::Input>().PushPointer(input::PointerAction::Down, at);
                Frame();
                Engine::CurrentService<input::Input>().PushPointer(input::PointerAction::Up, at);
                return;
            }
        ADD_FAILURE() << "no button " << name << " in " << readout.Buttons();
    }
    bool HasButton(const std::string& name) {
        for (const auto& b : nlohmann::json::parse(readout.Buttons()))
            if (b["name"] == name) return true;
        return false;
    }

    Vector2 screen{780, 1688};
    ScreenReadout readout;
};

TEST_F(ScreenReadoutTest, TellsTheShownScreenTheHudAsShownAndWhereTheButtonsAre) {
    Frame();
    readout.AfterFrame();
    EXPECT_EQ(readout.Screens(), R"({"0":-100})") << "no screen before the level";
    ASSERT_TRUE(Until(R"({"0":0})")) << readout.Screens();
    EXPECT_EQ(readout.Hud(), R"({"money":null,"diamonds":null,"level":"LEVEL 1"})");
    EXPECT_EQ(readout.Buttons(), "[]") << "the tap-to-start screen is one tap area, not a button";
    EXPECT_EQ(platform::PublishedJson(ScreenReadout::ScreensKey), readout.Screens());

    Engine::CurrentService<input::Input>().PushPointer(input::PointerAction::Down, {390, 500});
    ASSERT_TRUE(Until(R"({"0":1})")) << readout.Screens();
    Engine::CurrentService<input::Input>().PushPointer(input::PointerAction::Up, {390, 500});
    for (int i = 0; i < 30; ++i) Frame();
    readout.AfterFrame();
    EXPECT_EQ(readout.Hud(), R"({"money":"20$","diamonds":null,"level":"LEVEL 1"})");
    EXPECT_EQ(platform::PublishedJson(ScreenReadout::HudKey), readout.Hud());

    const auto buttons = nlohmann::json::parse(readout.Buttons());
    ASSERT_EQ(buttons.size(), 1u) << readout.Buttons();
    const auto& settings = buttons[0];
    EXPECT_EQ(settings["name"], "SettingsButton");
    EXPECT_GT(settings["w"].get<int>(), 40);
    EXPECT_EQ(settings["w"], settings["h"]) << "a round button";
    EXPECT_LT(settings["x"].get<int>() + settings["w"].get<int>(), screen.x / 4) << "top left";
    EXPECT_LT(settings["y"].get<int>() + settings["h"].get<int>(), screen.y / 8) << "top left";
    EXPECT_GE(settings["x"].get<int>(), 0);
    EXPECT_GE(settings["y"].get<int>(), 0);

    // Tapped where the read-out places it, it opens the settings panel, whose Close button closes it.
    Tap("SettingsButton");
    Frame();
    readout.AfterFrame();
    ASSERT_TRUE(HasButton("CloseButton")) << readout.Buttons();
    Tap("CloseButton");
    Frame();
    readout.AfterFrame();
    EXPECT_FALSE(HasButton("CloseButton")) << readout.Buttons();
}

} // namespace
} // namespace wh::app
