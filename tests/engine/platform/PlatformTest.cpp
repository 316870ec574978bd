/*
 * Checks how a run is chosen, driven and ended, and where its preferences and published values go.
 * Choose reads the display variables of the process, so the tests set them through a guard that
 * puts the old values back. The headless tests pass an engine and RunOptions to Run, count frames
 * with an Update hook and compare the exit code. Errors are observed through a log sink, which is
 * shared by the process and has to be removed again.
 */
#include "engine/platform/Platform.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace wh::platform {
namespace {

// Sets an environment variable for one scope.
class EnvGuard {
public:
    // A null value removes the variable, which is different from setting it to an empty text. The
    // old value is copied into a string first, since the pointer from getenv may no longer be
    // valid once the variable changes.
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
    // Tells a variable that was set but empty from one that was not set at all; _old is empty in
    // both cases.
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
    // The first row shows that asking for headless wins over a usable display. The third shows
    // that empty variables count as no display. With a display present, the result depends on
    // whether the build has window support.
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
        // Both guards end with each pass of the loop, so no row sees the variables of the row
        // before.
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
        // The seventh frame asks to quit. The first run is capped at five frames and must not get
        // that far.
        if (++frames == 7) engine.QuitRequested = true;
    });
    RunOptions options;
    options.MaxFrames = 5;
    EXPECT_EQ(platform::Run(engine, options), 0);
    EXPECT_EQ(frames, 5);
    // A headless run does not follow the wall clock: each frame advances by a fixed sixtieth of a
    // second.
    EXPECT_FLOAT_EQ(engine.Time().DeltaTime, 1.0f / 60.0f);
    options.MaxFrames = 0; // until the game quits
    // The counter goes on from 5, so this run ends after two more frames.
    EXPECT_EQ(platform::Run(engine, options), 0);
    EXPECT_EQ(frames, 7);

    // The application's own loop replaces the plain one.
    engine.QuitRequested = false;
    bool own = false;
    options.HeadlessLoop = [&] {
        own = true;
        return 3;
    };
    // The loop's return value becomes the exit code. Here 3 differs from the 0 and 1 that Run
    // gives by itself.
    EXPECT_EQ(platform::Run(engine, options), 3);
    EXPECT_TRUE(own);
}

// An error that escapes the game, at start-up or in a frame, ends the headless run cleanly: exit code 1,
// its text logged at error level, no frame after it.
TEST(Platform, HeadlessRunStopsWithTheMessageOfAnErrorThatEscapesTheGame) {
    EnvGuard display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr);
    std::vector<std::string> errors;
    // The text arrives as a view, so it is copied to outlive the call. The sink refers to the
    // local list and must not stay registered after it.
    const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    struct Case {
        const char* Name;
        bool ThrowAtStart;
        bool OwnLoop;
        const char* Expected;
    };
    const Case cases[] = {
        {"start-up", true, false, "start-up: the content is broken"},
        {"frame", false, false, "frame: frame 3 failed"},
        {"own loop", false, true, "headless loop: frame 3 failed"},
    };
    for (const Case& c : cases) {
        errors.clear();
        Engine engine;
        int frames = 0;
        engine.AddHook(FrameStep::Update, [&] {
            if (++frames == 3) throw std::runtime_error("frame 3 failed");
        });
        RunOptions options;
        options.MaxFrames = 10;
        options.Start = [&](Backend backend) {
            EXPECT_EQ(backend, Backend::Headless);
            // Start runs before the first frame, so the counter stays at 0 in that row.
            if (c.ThrowAtStart) throw std::runtime_error("the content is broken");
            return true;
        };
        if (c.OwnLoop)
            options.HeadlessLoop = [&] {
                // The loop asks for ten frames, but the error thrown in the third leaves it and
                // must be caught by Run.
                for (int i = 0; i < 10; ++i) engine.Frame(1.0f / 60.0f);
                return 0;
            };
        EXPECT_EQ(platform::Run(engine, options), 1) << c.Name;
        // Ten frames were allowed in each row, so a count of 3 shows that none followed the
        // failing one.
        EXPECT_EQ(frames, c.ThrowAtStart ? 0 : 3) << c.Name;
        ASSERT_EQ(errors.size(), 1u) << c.Name;
        // The prefix names the stage the error came from, and the rest is the exception's own
        // text.
        EXPECT_EQ(errors[0], c.Expected) << c.Name;
    }
    // A start that reports failure without an error also ends the run before any frame.
    Engine engine;
    RunOptions options;
    options.Start = [](Backend) { return false; };
    EXPECT_EQ(platform::Run(engine, options), 1);
    // Exit code 1 alone would not show whether a frame had run first.
    EXPECT_EQ(engine.Time().FrameCount, 0u);
    Log::RemoveSink(sink);
}

TEST(Platform, PreferencesOfTheDesktopGoToAFileThatSurvives) {
    const auto folder = std::filesystem::temp_directory_path() / "wh_platform_prefs";
    // The folder name is the same on every run, so a level left by an earlier one is cleared
    // first.
    std::filesystem::remove_all(folder);
    {
        prefs::Store& store = PlatformPrefs(folder.string());
        store.SetInt("level", 4);
        store.Save();
    }
    prefs::Store& again = PlatformPrefs(folder.string());
    // The fallback -1 differs from the saved 4, so a lost key cannot pass for a kept one.
    EXPECT_EQ(again.GetInt("level", -1), 4);
    std::filesystem::remove_all(folder);
}

// An unknown name gives back the caller's fallback. Publishing score twice keeps the later value,
// 5, and the overlong name published after it must not disturb that entry.
TEST(Platform, PublishedValuesReadBackAndUpdateInPlace) {
    EXPECT_EQ(Published("absent", -2), -2);
    Publish("score", 3);
    Publish("score", 5);
    Publish("a key that is longer than the read-out keeps, cut to size", 1);
    EXPECT_EQ(Published("score"), 5);
}

} // namespace
} // namespace wh::platform
