// Faults in the content and the command line, one row each: the run says what is wrong, where (the file,
// the JSON pointer, what was expected), and a headless run ends with a non-zero exit code.
#include "app/main/Application.h"
#include "app/main/Modules.h"
#include "app/main/Options.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace wh::app {
namespace {

namespace fs = std::filesystem;

// Owns one fresh directory under the system's temporary folder for the length of a scope. Use it
// in place: a copy would hold the same Path and remove the directory when it ends.
class TempFolder {
public:
    TempFolder() {
        // mkdtemp overwrites the six X's of its argument, so it needs a writable buffer of our
        // own; a literal would not do.
        std::string pattern = (fs::temp_directory_path() / "wh_faults_XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        // With an error_code, remove_all reports a failure instead of throwing; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(Path, ec);
    }
    std::string Path;
};

// Gives the file's bytes unchanged. A file that cannot be opened gives an empty string, so a
// caller that searches the text fails at its own expectation.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the text is in the file
    // before the caller's next step reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first `from` in the file with `to`; the row's fixture must contain it.
void Edit(const fs::path& path, const std::string& from, const std::string& to) {
    std::string text = ReadText(path);
    const size_t at = text.find(from);
    // ASSERT leaves Edit only, not the test around it: a row whose text is not found is marked as
    // failed, and its run still goes on with the unedited file.
    ASSERT_NE(at, std::string::npos) << path << " has no " << from;
    text.replace(at, from.size(), to);
    WriteText(path, text);
}

// ---- the content readers' ranges -----------------------------------------------------------------

struct RangeCase {
    // Goes to SCOPED_TRACE, so that a failed expectation tells which row it came from.
    const char* Name;
    std::string Json;    // the file's text
    std::string Message; // after "<folder>/levels/Bad.json: "
};

// Wraps one component in the smallest content file that can hold it, at /objects/0/components/0.
// `fields` must hold at least one field, since the comma before it is always written: SplinePath
// with "SamplesPerSegment": 0 gives {"objects": [{"id": 1, "components": [{"type": "SplinePath",
// "SamplesPerSegment": 0}]}]}.
std::string Component(const std::string& type, const std::string& fields) {
    return R"({"objects": [{"id": 1, "components": [{"type": ")" + type + "\", " + fields + "}]}]}";
}

// Each row's text is written to the same file and loaded through a real AssetStore; the load must
// give null and exactly the row's message. A last file, with values on the bounds, must load.
TEST(AuthoredRanges, ValuesOutsideTheirRangeAreRejectedNamingFilePointerAndRange) {
    RegisterAllTypes(serial::Registry::Global());
    // The pointer to what Component() writes. Rows with a whole file of their own spell out their
    // pointer, such as /_totalWallets for a field at the top of the file.
    const std::string c = "/objects/0/components/0/";
    // The messages repeat the value as the JSON holds it: whole numbers as written, 1e9 as
    // 1000000000.0 and 1e30 as 1e+30. The values 2147483647 and -2147483648 still fit a 32-bit
    // int, so it is the range that must refuse them, not the conversion.
    const std::vector<RangeCase> cases = {
        {"spline point far away", Component("SplinePath", R"("Points": [[0, 0, 0], [0, 0, 1e9]])"),
         c + "Points/1/2: expected a coordinate from -100000 to 100000, got 1000000000.0"},
        {"spline point far below", Component("SplinePath", R"("Points": [[-100001, 0, 0], [0, 0, 1]])"),
         c + "Points/0/0: expected a coordinate from -100000 to 100000, got -100001"},
        {"samples per segment at the int limit",
         Component("SplinePath", R"("SamplesPerSegment": 2147483647)"),
         c + "SamplesPerSegment: expected a sample count from 1 to 1024, got 2147483647"},
        {"no samples per segment", Component("SplinePath", R"("SamplesPerSegment": 0)"),
         c + "SamplesPerSegment: expected a sample count from 1 to 1024, got 0"},
        {"max particles at the int limit", Component("ParticleEffect", R"("MaxParticles": 2147483647)"),
         c + "MaxParticles: expected a particle count from 0 to 10000, got 2147483647"},
        {"negative max particles", Component("ParticleEffect", R"("MaxParticles": -1)"),
         c + "MaxParticles: expected a particle count from 0 to 10000, got -1"},
        {"huge burst", Component("ParticleEffect", R"("Burst": 100000)"),
         c + "Burst: expected a particle count from 0 to 10000, got 100000"},
        {"emission rate", Component("ParticleEffect", R"("EmissionRate": 1e30)"),
         c + "EmissionRate: expected particles per second from 0 to 100000, got 1e+30"},
        {"particle lifetime", Component("ParticleEffect", R"("Lifetime": -1)"),
         c + "Lifetime: expected seconds from 0 to 3600, got -1"},
        {"road segment length", Component("RoadLook", R"("SegmentLength": 0.001)"),
         c + "SegmentLength: expected a length in metres from 0.1 to 1000, got 0.001"},
        {"road width", Component("RoadLook", R"("Width": 1e12)"),
         c + "Width: expected a width in metres from 0 to 1000, got 1000000000000.0"},
        {"road extension", Component("RoadLook", R"("ExtendEnd": 1e9)"),
         c + "ExtendEnd: expected a length in metres from 0 to 10000, got 1000000000.0"},
        {"tree spacing", Component("RoadLook", R"("TreeSpacing": -3)"),
         c + "TreeSpacing: expected a spacing in metres from 0 to 10000, got -3"},
        {"wallet count", R"({"type": "CurrencyInstaller", "_totalWallets": 2147483647})",
         "/_totalWallets: expected a wallet count from 0 to 256, got 2147483647"},
        {"frame rate", Component("FPSLocker", R"("_targetFPS": 100000)"),
         c + "_targetFPS: expected frames per second (0 or -1: not limited) from -1 to 1000, got 100000"},
        {"money amount", Component("MoneyViewComponent", R"("Health": 2147483647)"),
         c + "Health: expected an amount of money from -1000000 to 1000000, got 2147483647"},
        {"nurse amount", Component("NurseViewComponent", R"("AddHealth": -2147483648)"),
         c + "AddHealth: expected an amount of money from -1000000 to 1000000, got -2147483648"},
        {"pedestal cost", Component("PedestalViewComponent", R"("Cost": -5)"),
         c + "Cost: expected an amount of money from 0 to 1000000, got -5"},
        {"cars too close", Component("HighwayViewComponent", R"("DistanceBetweenCars": 0)"),
         c + "DistanceBetweenCars: expected a distance in metres from 0.1 to 10000, got 0"},
        {"font size", Component("TextLabel", R"("FontSize": 1e9)"),
         c + "FontSize: expected a font size from 0 to 1000, got 1000000000.0"},
        {"diamonds", Component("DiamondViewComponent", R"("Diamonds": 2000000)"),
         c + "Diamonds: expected a diamond count from 0 to 1000000, got 2000000"},
        {"shuffle start at the int limit",
         R"({"type": "LevelsCollection", "_shuffleStartId": -2147483648, "Levels": ["Levels/Level01"]})",
         "/_shuffleStartId: expected a level index from 0 to 100000, got -2147483648"},
        {"shuffle start past the levels",
         R"({"type": "LevelsCollection", "_shuffleStartId": 100001, "Levels": ["Levels/Level01"]})",
         "/_shuffleStartId: expected a level index from 0 to 100000, got 100001"},
        {"override of a template instance",
         R"({"objects": [{"id": 1, "template": "levels/Good", "overrides": [{"component": "ParticleEffect",
             "fields": {"MaxParticles": 99999}}]}]})",
         "/objects/0/overrides/0/fields/MaxParticles: expected a particle count from 0 to 10000, got 99999"},
    };
    // Declared first and so destroyed last: the store and the engine are gone before the folder is
    // removed.
    TempFolder dir;
    const fs::path root = fs::path(dir.Path) / "content";
    // The template of the last row. Its 10000 is the upper bound and loads, which leaves the
    // override's 99999 as that row's one fault; the pointer must then lead into the override in
    // Bad.json, not into this file.
    WriteText(root / "levels/Good.json", Component("ParticleEffect", R"("MaxParticles": 10000)"));
    Engine engine;
    scene::Runtime::Install(engine);
    serial::AssetStore store(root.string(), serial::Registry::Global());
    // The expected messages start with the full path under `root`, so the store is told to show
    // paths that way.
    store.SetDisplayRoot(root.string());
    for (const RangeCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // Overwrites the row before. The address stays the same, so each load has to read the file
        // anew.
        WriteText(root / "levels/Bad.json", row.Json);
        std::string error;
        EXPECT_EQ(store.Load("levels/Bad", error), nullptr);
        // The whole text is compared, so a wrong path, pointer, range or value fails the row, and
        // so does anything added to the message.
        EXPECT_EQ(error,
                  "cannot load \"levels/Bad\": " + (root / "levels/Bad.json").string() + ": " + row.Message);
        // A refused file leaves nothing behind under its address, not even a partly built asset.
        EXPECT_EQ(store.Find("levels/Bad"), nullptr);
    }
    // The bounds themselves are values a file may give.
    WriteText(
        root / "levels/Edge.json",
        Component("SplinePath", R"("Points": [[-100000, 0, 0], [100000, 0, 0]], "SamplesPerSegment": 1024)"));
    std::string error;
    EXPECT_NE(store.Load("levels/Edge", error), nullptr) << error;
}

// ---- whole runs ------------------------------------------------------------------------------------

struct RunCase {
    const char* Name;
    // Prepares the folder `dir` (the shipped assets are copied to dir/assets first) and the options.
    std::function<void(const fs::path& dir, Options& options)> Prepare;
    // In the rows below, 2 goes with an asset folder or input script that is refused as such, and
    // 1 with content that turns out faulty once the folder has been accepted.
    int Code;
    // In what the run printed on standard error; "{dir}" stands for the row's folder, "{assets}" for the
    // asset folder in it.
    std::string Message;
};

// Puts the row's real paths into an expected message: with dir "/tmp/a", "{dir}/script" becomes
// "/tmp/a/script". Each search starts again from the front, so a path that itself contained its
// placeholder would keep the loop going forever.
std::string Fill(std::string text, const std::string& assets, const std::string& dir) {
    // 8 is the length of "{assets}", as 5 is that of "{dir}" below.
    for (size_t at; (at = text.find("{assets}")) != std::string::npos;) text.replace(at, 8, assets);
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
    return text;
}

// Every row runs the whole program on its own copy of the shipped assets, damaged in one way, and
// checks the exit code and the text on standard error.
TEST(Headless, ContentFaultsEndTheRunNonZeroNamingTheFault) {
    // The rows' lambdas hold this by reference, so it has to be declared before the table and live
    // as long as it does.
    const auto assetsAt = [](const fs::path& dir) { return dir / "assets"; };
    const std::vector<RunCase> cases = {
        {"asset folder missing",
         [](const fs::path& dir, Options& o) { o.AssetRoot = (dir / "none").string(); }, 2,
         "--assets {dir}/none: the folder does not exist"},
        {"asset folder is a file",
         [](const fs::path& dir, Options& o) {
             WriteText(dir / "plain", "x");
             o.AssetRoot = (dir / "plain").string();
         },
         2, "--assets {dir}/plain: is a file, not a folder"},
        {"asset folder empty",
         [](const fs::path& dir, Options& o) {
             fs::create_directory(dir / "empty");
             o.AssetRoot = (dir / "empty").string();
         },
         2, "--assets {dir}/empty: the folder is empty"},
        {"asset folder without a build list",
         [&](const fs::path& dir, Options&) { fs::remove(assetsAt(dir) / "build.json"); }, 2,
         "--assets {assets}: not an asset folder: it has no build list (build.json)"},
        {"build list is a folder",
         [&](const fs::path& dir, Options&) {
             // The file has to go first: create_directory makes no folder where a file already has
             // the name.
             fs::remove(assetsAt(dir) / "build.json");
             fs::create_directory(assetsAt(dir) / "build.json");
         },
         2, "--assets {assets}: its build list build.json is a folder, not a file"},
        {"build list names no scenes",
         [&](const fs::path& dir, Options&) { WriteText(assetsAt(dir) / "build.json", R"({"scenes": []})"); },
         1, "{assets}/build.json: /scenes: the build list names no scenes"},
        {"build list with the game scene first",
         [&](const fs::path& dir, Options&) {
             // The shipped scenes in the wrong order: Game gets index 0, the scene it loads in
             // turn. The run must end with an error at the eleventh load in a row.
             WriteText(assetsAt(dir) / "build.json",
                       R"({"scenes": ["scenes/Game.scene.json", "scenes/Init.scene.json"]})");
         },
         1,
         "{assets}/build.json: the build list reloads itself: scene 0 \"Game\" was loaded 11 times in a row"},
        {"game scene damaged",
         [&](const fs::path& dir, Options&) {
             // Half of the text leaves the outermost JSON object unclosed, so parsing must fail.
             // The message names scene 1, which shows that scene 0 came through.
             std::string text = ReadText(assetsAt(dir) / "scenes/Game.scene.json");
             WriteText(assetsAt(dir) / "scenes/Game.scene.json", text.substr(0, text.size() / 2));
         },
         1, "loading scene 1 failed: {assets}/scenes/Game.scene.json: malformed JSON"},
        {"level file missing",
         [&](const fs::path& dir, Options&) { fs::remove(assetsAt(dir) / "levels/Level01.json"); }, 1,
         "Reason: cannot load \"Levels/Level01\": {assets}/levels/Level01.json: does not exist"},
        {"level is a folder",
         [&](const fs::path& dir, Options&) {
             fs::remove(assetsAt(dir) / "levels/Level01.json");
             fs::create_directory(assetsAt(dir) / "levels/Level01.json");
         },
         1, "Reason: cannot load \"Levels/Level01\": {assets}/levels/Level01.json: is a folder, not a file"},
        {"level is a pipe",
         [&](const fs::path& dir, Options&) {
             // mkfifo fails on a name already in use, hence the removal. Nothing ever writes to
             // the pipe, so a plain open for reading would block: the file's kind must be found
             // out before it is opened, or this row hangs.
             fs::remove(assetsAt(dir) / "levels/Level01.json");
             ::mkfifo((assetsAt(dir) / "levels/Level01.json").c_str(), 0644);
         },
         1, "{assets}/levels/Level01.json: is a named pipe (FIFO), not a file"},
        {"level leaves the asset folder",
         [&](const fs::path& dir, Options&) {
             // The quotes in the search text make it match the whole JSON string. No file is put
             // at the outside path, yet the message must be about leaving the folder, not about a
             // missing file.
             Edit(assetsAt(dir) / "catalog.json", "\"levels/Level01.json\"", "\"../Level01.json\"");
         },
         1,
         "Reason: cannot load \"Levels/Level01\": its catalog path \"../Level01.json\" leaves the asset "
         "folder"},
        {"level not in the catalog",
         [&](const fs::path& dir, Options&) {
             // Renames the catalog's key and leaves the level file where it is, so the address is
             // what cannot be found.
             Edit(assetsAt(dir) / "catalog.json", "\"Levels/Level01\"", "\"X\"");
         },
         1, "Reason: cannot load \"Levels/Level01\": the address is not in the catalog"},
        {"road point far away",
         [&](const fs::path& dir, Options&) {
             // The expected pointer ends in Points/3/2, the third number of the fourth point of
             // object 2. If the shipped level is laid out anew, this search text and the pointer
             // have to change together.
             Edit(assetsAt(dir) / "levels/Level01.json", "[0, 0, 120]", "[0, 0, 1e9]");
         },
         1,
         "{assets}/levels/Level01.json: /objects/2/components/0/Points/3/2: expected a coordinate from "
         "-100000 to "
         "100000, got 1000000000.0"},
        {"samples per segment at the int limit",
         [&](const fs::path& dir, Options&) {
             // The search text includes the shipped value and its spacing, so changing either in
             // the level fails the row at Edit.
             Edit(assetsAt(dir) / "levels/Level01.json", "\"SamplesPerSegment\": 16",
                  "\"SamplesPerSegment\": 2147483647");
         },
         1, "/SamplesPerSegment: expected a sample count from 1 to 1024, got 2147483647"},
        {"template asks for too many particles",
         [&](const fs::path& dir, Options&) {
             // The fault is in a template, and the message must name the template's own file
             // rather than a level that uses it.
             Edit(assetsAt(dir) / "templates/Coin.json", "\"MaxParticles\": 24",
                  "\"MaxParticles\": 2147483647");
         },
         1,
         "{assets}/templates/Coin.json: /objects/5/components/0/MaxParticles: expected a particle count from "
         "0 "
         "to 10000, got 2147483647"},
        {"input script is a folder",
         [](const fs::path& dir, Options& o) { o.InputScriptPath = dir.string(); }, 2,
         "{dir}: is a folder, not a file"},
        {"input script is a pipe",
         [](const fs::path& dir, Options& o) {
             ::mkfifo((dir / "script").c_str(), 0644);
             // The same trap as the level that is a pipe: opening it to read would wait for a
             // writer that never comes.
             o.InputScriptPath = (dir / "script").string();
         },
         2, "{dir}/script: is a named pipe (FIFO), not a file"},
        {"input script missing",
         [](const fs::path& dir, Options& o) { o.InputScriptPath = (dir / "none.jsonl").string(); }, 2,
         "{dir}/none.jsonl: does not exist"},
    };
    const fs::path shipped = fs::path(WH_SOURCE_DIR) / "assets";
    for (const RunCase& row : cases) {
        SCOPED_TRACE(row.Name);
        // A new folder for each row, so that one row's damage does not reach the next and the
        // shipped assets stay untouched.
        TempFolder dir;
        const fs::path folder = assetsAt(dir.Path);
        fs::copy(shipped, folder, fs::copy_options::recursive);
        Options options;
        // Enough to get past the change to the game scene and the first level's load, where the
        // later faults show.
        options.Frames = 100;
        options.PrefsDir = dir.Path + "/prefs";
        options.AssetRoot = folder.string();
        // Comes after the copy and the defaults, so a row can damage the copied files or replace
        // an option such as AssetRoot.
        row.Prepare(dir.Path, options);
        std::FILE* out = std::tmpfile();
        ::testing::internal::CaptureStderr();
        const int code = RunApplication(options, out);
        // Ends the capture. GoogleTest allows one capture of standard error at a time, so it has
        // to end before the next row starts another.
        const std::string printed = ::testing::internal::GetCapturedStderr();
        std::fclose(out);
        EXPECT_EQ(code, row.Code) << printed;
        // Paths are shown as given: the folder's own spelling, not "assets/".
        const std::string expected = Fill(row.Message, folder.string(), dir.Path);
        // A search, not a comparison: the run may print other lines around the message.
        EXPECT_NE(printed.find(expected), std::string::npos) << "expected: " << expected << "\n" << printed;
    }
}

// Without a display a windowed run falls back to headless: the screenshot it cannot take is warned about.
TEST(Headless, AScreenshotWithoutAWindowIsWarnedAbout) {
    TempFolder dir;
    Options options;
    options.Frames = 5;
    // The options are filled in directly, without ParseOptions, so this is set by hand beside
    // Frames.
    options.FramesGiven = true;
    options.PrefsDir = dir.Path;
    options.ScreenshotPath = dir.Path + "/shot.png";
    // Has to exist before the run starts to catch what the run logs.
    LogCapture log;
    std::FILE* out = std::tmpfile();
    EXPECT_EQ(RunApplication(options, out), 0);
    std::fclose(out);
    EXPECT_TRUE(log.Contains("no window: the screenshot " + options.ScreenshotPath + " is not written"));
}

// Warnings of the preferences' load are logged before the trace opens; they reach it all the same, and
// the well-formed entries of the damaged file are kept.
TEST(Headless, DamagedPreferencesAreSalvagedAndWarnedInTheTrace) {
    TempFolder dir;
    fs::create_directories(dir.Path + "/prefs");
    WriteText(dir.Path + "/prefs/prefs.txt",
              "# wrenhollow preferences\nWH_diamondsNumber=7\nls_current_level=abc\n");
    Options options;
    options.Frames = 30;
    options.PrefsDir = dir.Path + "/prefs";
    options.TracePath = dir.Path + "/trace.jsonl";
    std::FILE* out = std::tmpfile();
    ::testing::internal::CaptureStderr();
    const int code = RunApplication(options, out);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    std::fclose(out);
    EXPECT_EQ(code, 0) << "a salvaged store is a warning, not an error: " << printed;
    const std::string trace = ReadText(options.TracePath);
    // Matches the trace's exact spelling, including key order and the lack of spaces. Frame 0 is
    // what a warning from before the first frame carries.
    EXPECT_NE(trace.find(R"("frame":0,"event":"log","level":"warning")"), std::string::npos) << trace;
    EXPECT_NE(trace.find("ls_current_level"), std::string::npos) << trace;
    // The line break in the search text pins the value: a saved 70 would not match.
    EXPECT_NE(ReadText(dir.Path + "/prefs/prefs.txt").find("WH_diamondsNumber=7\n"), std::string::npos)
        << "the salvaged entry is saved back";
}

} // namespace
} // namespace wh::app
