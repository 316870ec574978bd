#include "engine/platform/Platform.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wh::platform {
namespace {

// Sets an environment variable for one scope.
class EnvGuard {
public:
    EnvGuard(const char* name, const char* value) : _name(name) {
        if (const char* old = std::getenv(name)) _old = old, _had = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~EnvGuard() {
        if (_had)
            ::setenv(_name.c_str(), _old.c_str(), 1);
        else
            ::unsetenv(_name.c_str());
    }

private:
    std::string _name, _old;
    bool _had = false;
};

TEST(Platform, ChoosesHeadlessWhenAskedOrWithoutADisplayAndSaysWhy) {
    struct Case {
        bool Headless;
        const char* Display;
        const char* Wayland;
        Backend Expected;
        const char* ReasonPart;
    };
    const Case cases[] = {
        {true, ":0", nullptr, Backend::Headless, "--headless"},
        {false, nullptr, nullptr, Backend::Headless, "running headless"},
        {false, "", "", Backend::Headless, "running headless"},
#if defined(WH_HAS_GL)
        {false, ":7", nullptr, Backend::Desktop, ":7"},
        {false, nullptr, "wayland-0", Backend::Desktop, "wayland-0"},
#else
        {false, ":7", nullptr, Backend::Headless, "no window support"},
#endif
    };
    for (const Case& c : cases) {
        EnvGuard display("DISPLAY", c.Display), wayland("WAYLAND_DISPLAY", c.Wayland);
        RunOptions options;
        options.Headless = c.Headless;
        std::string reason;
        EXPECT_EQ(Choose(options, reason), c.Expected) << reason;
        EXPECT_NE(reason.find(c.ReasonPart), std::string::npos) << reason;
    }
}

TEST(Platform, HeadlessRunStopsAtMaxFramesOrWhenTheGameQuits) {
    EnvGuard display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    Engine engine;
    int frames = 0;
    engine.AddHook(FrameStep::Update, [&] {
        if (++frames == 7) engine.QuitRequested = true;
    });
    RunOptions options;
    options.MaxFrames = 5;
    EXPECT_EQ(platform::Run(engine, options), 0);
    EXPECT_EQ(frames, 5);
    EXPECT_FLOAT_EQ(engine.Time().DeltaTime, 1.0f / 60.0f);
    options.MaxFrames = 0; // until the game quits
    EXPECT_EQ(platform::Run(engine, options), 0);
    EXPECT_EQ(frames, 7);

    // The application's own loop replaces the plain one.
    engine.QuitRequested = false;
    bool own = false;
    options.HeadlessLoop = [&] {
        own = true;
        return 3;
    };
    EXPECT_EQ(platform::Run(engine, options), 3);
    EXPECT_TRUE(own);
}

TEST(Platform, PreferencesOfTheDesktopGoToAFileThatSurvives) {
    const auto folder = std::filesystem::temp_directory_path() / "wh_platform_prefs";
    std::filesystem::remove_all(folder);
    {
        prefs::Store& store = PlatformPrefs(folder.string());
        store.SetInt("level", 4);
        store.Save();
    }
    prefs::Store& again = PlatformPrefs(folder.string());
    EXPECT_EQ(again.GetInt("level", -1), 4);
    std::filesystem::remove_all(folder);
}

TEST(Platform, PublishedValuesReadBackAndUpdateInPlace) {
    EXPECT_EQ(Published("absent", -2), -2);
    Publish("score", 3);
    Publish("score", 5);
    Publish("a key that is longer than the read-out keeps, cut to size", 1);
    EXPECT_EQ(Published("score"), 5);
}

} // namespace
} // namespace wh::platform
