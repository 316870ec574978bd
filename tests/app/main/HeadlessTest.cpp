/*
 * Checks the parsing of the command line and then whole headless runs of the program. A run is
 * made in this process: a test fills in an Options, calls RunApplication with a temporary file for
 * the printed text, and judges the exit code, that text and the trace, which holds one JSON object
 * per line. Preferences go to a temporary folder, which has to outlive both the run and the
 * reading of a trace kept in it. As the runs share one process, what one leaves behind could reach
 * the next. The frame numbers and amounts expected of the shipped content change with that
 * content.
 */
#include "app/MonoContainer.h"
#include "app/main/Application.h"
#include "app/main/Options.h"
#include "engine/core/Log.h"
#include "engine/serial/Registry.h"
#include "tests/app/main/MissingInjectionProvider.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace wh::app {
namespace {

namespace fs = std::filesystem;

struct ParseCase {
    // Without the program's name, which the test puts in front.
    std::vector<const char*> Args;
    bool Ok;
    // Looked for in the error text of refused rows only; accepted rows do not use it.
    const char* ErrorPart;
};

TEST(Options, ParsesEveryOptionAndRejectsBadOnes) {
    // Several rows sit right at a limit: 18446744073709551615 is the largest 64-bit unsigned seed
    // and one more is refused, and 2147483648 is one past the largest 32-bit int. Others check
    // pairs of options, such as --memory-from, which is refused without --memory-every.
    const std::vector<ParseCase> cases = {
        {{}, true, ""},
        {{"--frames", "10", "--seed", "18446744073709551615", "--prefs-dir", "/tmp/p", "--trace", "t.jsonl",
          "--headless"},
         true,
         ""},
        {{"--frames"}, false, "--frames needs a value"},
        {{"--frames", "-1"}, false, "whole number"},
        {{"--frames", "2147483648"}, false, "whole number"},
        {{"--frames", "12abc"}, false, "whole number"},
        {{"--seed", "18446744073709551616"}, false, "--seed"},
        {{"--prefs-dir", ""}, false, "--prefs-dir"},
        {{"--bogus"}, false, "unknown option \"--bogus\""},
        {{"--frames", "10", "--frames", "20"}, false, "--frames is given twice"},
        {{"--headless", "--headless"}, false, "--headless is given twice"},
        {{"--assets", "a", "--assets", "b"}, false, "--assets is given twice"},
        {{"--screenshot", "s.png", "--frames", "5"}, true, ""},
        {{"--screenshot", "s.png", "--frames", "5", "--headless"}, false, "--screenshot needs a window"},
        {{"--screenshot", "s.png"}, false, "--screenshot needs --frames N"},
        {{"--headless", "--bot", "--levels", "3"}, true, ""},
        {{"--levels", "0"}, false, "--levels"},
        {{"--levels", "100001"}, false, "--levels"},
        {{"--levels"}, false, "--levels needs a value"},
        {{"--headless", "--bot", "--memory-every", "50"}, true, ""},
        {{"--headless", "--bot", "--memory-every", "0"}, false, "--memory-every: expected a number"},
        {{"--headless", "--memory-every", "5"}, false, "--memory-every needs --bot"},
        {{"--headless", "--bot", "--memory-every", "5", "--memory-from", "200"}, true, ""},
        {{"--headless", "--bot", "--memory-from", "200"}, false, "--memory-from needs --memory-every"},
        {{"--headless", "--bot", "--memory-every", "5", "--memory-from", "x"},
         false,
         "--memory-from: expected"},
    };
    for (const ParseCase& c : cases) {
        // The parser gets an argv as main does, with the program's name first: the row
        // {"--frames"} arrives with a count of 2.
        std::vector<const char*> argv = {"wrenhollow"};
        argv.insert(argv.end(), c.Args.begin(), c.Args.end());
        // New for each row, so that no option of an earlier row is still set.
        Options o;
        std::string error;
        const bool ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error);
        // The first row has no arguments, so Args[0] may be read only after the check for empty.
        EXPECT_EQ(ok, c.Ok) << (c.Args.empty() ? "(none)" : c.Args[0]) << ": " << error;
        if (!c.Ok) {
            EXPECT_NE(error.find(c.ErrorPart), std::string::npos) << error;
        }
    }
    // The table shows only what is accepted; this second parse checks that the values land in
    // their fields.
    const char* argv[] = {"wrenhollow",  "--frames", "10",      "--seed", "18446744073709551615",
                          "--prefs-dir", "/tmp/p",   "--trace", "t.jsonl"};
    Options o;
    std::string error;
    // 9 counts the program's name and the eight words after it; it must follow any change to the
    // array.
    ASSERT_TRUE(ParseOptions(9, argv, o, error));
    EXPECT_EQ(o.Frames, 10);
    // Comes out whole only if the number is kept unsigned and 64 bits wide all the way.
    EXPECT_EQ(o.Seed, 18446744073709551615ull);
    EXPECT_EQ(o.PrefsDir, "/tmp/p");
    EXPECT_EQ(o.TracePath, "t.jsonl");
}

// Makes a directory of its own and removes it at the end of the scope. The unnamed namespace keeps
// it apart from the class of the same name in ContentFaultTest.cpp.
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "wh_app_XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // Keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string Path;
};

// Returns all that was written to `f`, from the start. The rewind is needed as well because a C
// stream open for both must be repositioned between writing and reading. Reading stops at the
// first empty read, so an error looks like the end of the file.
std::string ReadAll(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

// Follows a run without input from the first scene to the tap-to-start screen, first in the
// printed text and then event by event in the trace.
TEST(Headless, StartsInTheInitSceneLoadsTheGameSceneAndExitsCleanly) {
    TempFolder dir;
    Options options;
    // 120 frames of 1/60 s make the 2.000 s of game time printed at the end.
    options.Frames = 120;
    options.PrefsDir = dir.Path + "/prefs";
    options.TracePath = dir.Path + "/trace.jsonl";
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(RunApplication(options, out), 0);
    const std::string printed = ReadAll(out);
    std::fclose(out);
    EXPECT_NE(printed.find("frame 0: scene 0 \"Init\" loaded"), std::string::npos) << printed;
    // 0.89 s after the first frame at 1/60 s per frame.
    EXPECT_NE(printed.find("frame 55: scene 1 \"Game\" loaded"), std::string::npos) << printed;
    EXPECT_NE(printed.find("main pipeline: UnityTimeSystem, UserInputSystems, WHGame, Analytics, currency, "
                           "currencyUI, LevelSpawner"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("frame 55: state_entered NextLevelState"), std::string::npos) << printed;
    EXPECT_NE(printed.find("level_spawned Levels/Level01"), std::string::npos) << printed;
    EXPECT_NE(printed.find("money 20 (+20)"), std::string::npos) << printed;
    EXPECT_NE(printed.find("frame 120: readout offset 0.000, money 20, diamonds 0 (total 0)"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("ran 120 frames, 2.000 s of game time"), std::string::npos) << printed;
    // The application container is gone with the engine: nothing dangles for the next run.
    EXPECT_EQ(AppContainer::Instance(), nullptr);

    std::ifstream trace(options.TracePath);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(trace, line);) {
        // With exceptions turned off, a malformed line gives a discarded value, so the assertion
        // below can show the line.
        auto j = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        ASSERT_TRUE(j.contains("frame") && j.contains("event")) << line;
        lines.push_back(j);
    }
    std::vector<std::string> events;
    for (const auto& j : lines) events.push_back(j["event"].get<std::string>());
    // The tap-to-start screen comes up once the level has spawned.
    const std::vector<std::string> expected{
        "start",           "scene_loaded",  "scene_loaded", "state_entered",
        "level_requested", "level_spawned", "money",        "wealth",
        "screen_shown",    "readout",       "end"};
    // The complete sequence is compared, so a new kind of trace event in this run has to be added
    // to the list. It is an ASSERT because the checks below index `lines` up to 10, the last of
    // these eleven events.
    ASSERT_EQ(events, expected);
    // The second scene_loaded. 0.89 s is 53.4 frames at 60 a second, so 54 frames must pass after
    // frame 1.
    EXPECT_EQ(lines[2]["frame"], 55);
    EXPECT_EQ(lines[2]["buildIndex"], 1);
    EXPECT_EQ(lines[5]["address"], "Levels/Level01");
    // The level's data gives the run its starting money.
    EXPECT_EQ(lines[6]["value"], 20);
    EXPECT_EQ(lines[6]["change"], 20);
    EXPECT_EQ(lines[8]["layer"], 0);
    EXPECT_EQ(lines[8]["id"], 0);
    // One frame after the spawn: a level spawned at frame 75 shows its screen at 76.
    EXPECT_EQ(lines[8]["frame"], lines[5]["frame"].get<int>() + 1) << "requested in the run of the spawn";
    EXPECT_EQ(lines[9]["money"], 20);
    // Nothing taps in this run, so play never starts and the state stays the one entered at frame
    // 55.
    EXPECT_EQ(lines[9]["state"], "NextLevelState");
    EXPECT_EQ(lines[10]["frames"], 120);
}

// Both runs take the default seed and share one preferences folder. The second starts with
// whatever the first saved there, so that must not change the trace either.
TEST(Headless, SameRunTwiceGivesTheSameTrace) {
    TempFolder dir;
    std::string traces[2];
    for (int i = 0; i < 2; ++i) {
        Options options;
        // Goes on past the scene change at frame 55, so the comparison covers the game scene as
        // well.
        options.Frames = 80;
        options.PrefsDir = dir.Path;
        options.TracePath = dir.Path + "/trace" + std::to_string(i) + ".jsonl";
        std::FILE* out = std::tmpfile();
        EXPECT_EQ(RunApplication(options, out), 0);
        std::fclose(out);
        std::ifstream in(options.TracePath);
        traces[i].assign(std::istreambuf_iterator<char>(in), {});
    }
    // Two missing traces would also be equal, so the first must have content.
    EXPECT_FALSE(traces[0].empty());
    EXPECT_EQ(traces[0], traces[1]);
}

TEST(Headless, UnwritableTraceIsAnErrorExit) {
    TempFolder dir;
    Options options;
    options.Frames = 1;
    options.PrefsDir = dir.Path;
    // The folder is never created, so the trace cannot be opened at all.
    options.TracePath = dir.Path + "/missing-folder/trace.jsonl";
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(RunApplication(options, out), 1);
    std::fclose(out);
}

TEST(Headless, TraceThatCannotBeWrittenIsAnErrorExit) {
    // /dev/full opens fine and refuses every write, as a full disk does.
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
    TempFolder dir;
    Options options;
    options.Frames = 1;
    options.PrefsDir = dir.Path;
    // Here the opening succeeds and the failure comes with the writing. A trace this short can sit
    // in a buffer until it is flushed, so the error may show only at the very end of the run.
    options.TracePath = "/dev/full";
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(RunApplication(options, out), 1) << "a lost trace must not end as a success";
    std::fclose(out);
}

// A wiring fault in the content (a system whose injection nothing provides) stops the run: exit code 1,
// the injection error's text in the log at error level and in the trace, nothing left behind.
TEST(Headless, InjectionFaultInTheContentEndsTheRunWithItsMessage) {
    // Has to come before the run, which reads the fixture's content through this registry. The
    // registry is global, so the types are still there for later runs.
    testing::RegisterFaultTypes(serial::Registry::Global());
    TempFolder dir;
    Options options;
    options.Frames = 10;
    options.PrefsDir = dir.Path;
    options.TracePath = dir.Path + "/trace.jsonl";
    options.AssetRoot = std::string(WH_SOURCE_DIR) + "/tests/app/main/fixtures/missing-injection";
    std::vector<std::string> errors;
    // The sink holds `errors` by reference, so it must be removed before that vector goes. The
    // text is copied because a string_view does not keep its characters alive.
    const int sink = Log::AddSink([&](LogLevel level, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    std::FILE* out = std::tmpfile();
    const int code = RunApplication(options, out);
    std::fclose(out);
    Log::RemoveSink(sink);
    EXPECT_EQ(code, 1);
    std::string all;
    for (const std::string& e : errors) all += e + "\n";
    EXPECT_NE(all.find("NeedsUnprovidedServiceSystem"), std::string::npos) << all;
    EXPECT_NE(all.find("UnprovidedService"), std::string::npos) << all;
    std::ifstream trace(options.TracePath);
    const std::string traced((std::istreambuf_iterator<char>(trace)), {});
    EXPECT_NE(traced.find("\"event\":\"error\""), std::string::npos) << traced;
    EXPECT_EQ(AppContainer::Instance(), nullptr);

    // What the failed run built is gone: the next run in the same process starts clean.
    options.AssetRoot.clear();
    options.TracePath.clear();
    // Past frame 55, so the second run also gets as far as loading the game scene.
    options.Frames = 60;
    out = std::tmpfile();
    EXPECT_EQ(RunApplication(options, out), 0);
    std::fclose(out);
}

// The pickups of a shipped level: a money object's Health is its template's unless the level overrides it.
struct LevelPickups {
    // Counts objects, not money: a pickup worth 50 adds 1 here. One worth 0 counts neither as a
    // gain nor as a loss.
    int Gains = 0;
    int Losses = 0;
    int Diamonds = 0;
};

// A missing or malformed file gives a discarded value instead of an exception here; the caller's
// first lookup in it then throws, which fails the test.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// Works out from the content files what a perfect run can collect, so the expected counts follow
// the level when it is edited.
LevelPickups CountPickups(const std::string& assets, const std::string& level) {
    LevelPickups pickups;
    const nlohmann::json objects =
        ReadJson(assets + "/" + level + ".json").value("objects", nlohmann::json::array());
    for (const nlohmann::json& object : objects) {
        // Only objects made from a template are counted; a pickup written straight into the level
        // is passed over.
        if (!object.contains("template")) continue;
        const nlohmann::json templ = ReadJson(assets + "/" + object["template"].get<std::string>() + ".json");
        // Stays empty for an object without money, which keeps it apart from a Health of 0.
        std::optional<int> health;
        bool diamond = false;
        for (const nlohmann::json& component :
             templ["objects"][0].value("components", nlohmann::json::array())) {
            if (component["type"] == "MoneyViewComponent") health = component.value("Health", 0);
            if (component["type"] == "DiamondViewComponent") diamond = true;
        }
        // Read after the template, so the level's value wins: a template's 10 with an override of
        // -20 counts as a loss. If several overrides set Health, the last one holds.
        for (const nlohmann::json& o : object.value("overrides", nlohmann::json::array()))
            if (o.value("component", "") == "MoneyViewComponent" && o["fields"].contains("Health"))
                health = o["fields"]["Health"].get<int>();
        if (health && *health > 0) ++pickups.Gains;
        if (health && *health < 0) ++pickups.Losses;
        if (diamond) ++pickups.Diamonds;
    }
    return pickups;
}

// The drag script the README shows plays the first level well: every gain and every diamond, one nurse's
// injection, no loss, and no walker or car knocks the player out before the end of the road (frame 1190),
// where the finish trigger starts the finish walk; the script does not tap the race.
TEST(Headless, ShippedDragScriptPlaysTheFirstLevelWell) {
    const std::string assets = std::string(WH_SOURCE_DIR) + "/assets";
    const LevelPickups level = CountPickups(assets, "levels/Level01");
    // With none of a kind in the level, the matching check further down would pass without proving
    // anything.
    ASSERT_GT(level.Gains, 0);
    ASSERT_GT(level.Losses, 0);
    ASSERT_GT(level.Diamonds, 0);

    TempFolder dir;
    Options options;
    // 70 frames beyond the end of the road at frame 1190, so the finish state shows in the trace.
    options.Frames = 1260;
    options.PrefsDir = dir.Path;
    options.TracePath = dir.Path + "/trace.jsonl";
    options.InputScriptPath = std::string(WH_SOURCE_DIR) + "/scripts/input/level1-drag.jsonl";
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(RunApplication(options, out), 0);
    std::fclose(out);

    int gains = 0, losses = 0, injections = 0, injectionsEnded = 0, lost = 0, diamonds = 0, finishes = 0;
    nlohmann::json readout;
    std::vector<std::string> screens; // "shown|hidden <layer>/<id> @<frame>"
    std::ifstream trace(options.TracePath);
    for (std::string line; std::getline(trace, line);) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_FALSE(e.is_discarded()) << line;
        const std::string event = e["event"];
        // A change of 0 would be counted as a loss, so the check for no losses also rules out
        // money events that change nothing.
        if (event == "money") (e["change"].get<int>() > 0 ? gains : losses) += 1;
        // The event carries the level's running count, so the last one seen is the total.
        if (event == "diamonds") diamonds = e["level"];
        if (event == "injection_started") ++injections;
        if (event == "injection_ended") ++injectionsEnded;
        if (event == "run_lost") ++lost;
        if (event == "state_entered" && e["state"] == "RoundFinishState") ++finishes;
        if (event == "readout") readout = e;
        // substr(7) cuts off "screen_": a screen_shown event of layer 0, id 0 in frame 76 becomes
        // "shown 0/0 @76".
        if (event == "screen_shown" || event == "screen_hidden")
            screens.push_back(event.substr(7) + " " + std::to_string(e["layer"].get<int>()) + "/" +
                              std::to_string(e["id"].get<int>()) + " @" +
                              std::to_string(e["frame"].get<int>()));
    }
    // The tap-to-start screen once the level has spawned (frame 75); the script's tap at frame 90 goes down
    // on its button, which enters play, and the game screen replaces it in that frame.
    EXPECT_EQ(screens, (std::vector<std::string>{"shown 0/0 @76", "hidden 0/0 @90", "shown 0/1 @90"}));
    // The level's starting money and the injection come as gains too.
    EXPECT_EQ(gains, level.Gains + 2);
    EXPECT_EQ(losses, 0);
    EXPECT_EQ(diamonds, level.Diamonds);
    EXPECT_EQ(injections, 1);
    EXPECT_EQ(injectionsEnded, 1);
    EXPECT_EQ(lost, 0);
    // The loop keeps the last readout. Without one this stays null, and the lookups below could
    // not be made.
    ASSERT_FALSE(readout.is_null());
    EXPECT_GE(readout["wealth"].get<int>(), 2);
    EXPECT_EQ(readout["lost"], 0);
    EXPECT_EQ(finishes, 1);
    EXPECT_EQ(readout["state"], "RoundFinishState");
}

} // namespace
} // namespace wh::app
