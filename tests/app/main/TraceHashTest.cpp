/*
 * Checks that a trace's hash covers its event lines exactly as written to the file, except log
 * lines, and that a whole headless run still gives the stored hash. The first test writes a small
 * trace, then rebuilds the hash from the file's own lines. The second runs the application with
 * pinned input, frame count and seed and picks the hash out of its printed output. Both keep their
 * files in a temporary folder that goes when the test ends.
 */
#include "app/main/TraceHash.h"
#include "app/main/Application.h"
#include "app/main/Options.h"
#include "app/main/Trace.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace wh::app {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        // mkdtemp replaces the six X characters in place, so the pattern must be a writable
        // string.
        std::string pattern = (fs::temp_directory_path() / "wh_hash_XXXXXX").string();
        Path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code overload reports failure without throwing, as a destructor must not
        // throw.
        fs::remove_all(Path, ec);
    }
    std::string Path;
};

std::string ReadAll(std::FILE* f) {
    // The stream stands at its end after the writing, and C requires a reposition between writing
    // and reading.
    std::rewind(f);
    std::string text;
    char buffer[512];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

std::string HashOfTrace(const std::string& path, std::string& events) {
    Trace trace;
    std::string error;
    EXPECT_TRUE(trace.Open(path, error)) << error;
    trace.Write(0, "start", {{"seed", std::string("1")}});
    // The log line carries a path that differs between machines, which is why such text must stay
    // out of the hash.
    trace.Write(3, "log",
                {{"level", std::string("warning")}, {"text", std::string("/home/someone/prefs.txt")}});
    trace.Write(7, "offset", {{"x", 0.25}});
    // Closed before the file is read back, so that no line is still in a buffer.
    EXPECT_TRUE(trace.Close(error)) << error;
    std::ifstream in(path);
    events.assign(std::istreambuf_iterator<char>(in), {});
    return trace.Hash().Hex();
}

TEST(TraceHash, IsTheHashOfTheFrameEventLinesAsWrittenLeavingOutLogLines) {
    TempFolder dir;
    std::string written;
    const std::string hash = HashOfTrace(dir.Path + "/t.jsonl", written);

    TraceHash expected;
    std::istringstream lines(written);
    int counted = 0;
    for (std::string line; std::getline(lines, line);) {
        if (nlohmann::json::parse(line)["event"] == "log") continue;
        // getline has dropped the newline, so Add gets the bare line; parsing only picks the event
        // and the original text is hashed.
        expected.Add(line);
        ++counted;
    }
    EXPECT_EQ(counted, 2);
    EXPECT_EQ(hash, expected.Hex());
    EXPECT_EQ(hash.size(), 16u);

    TraceHash other = TraceHash();
    other.Add(R"({"frame":0,"event":"start","seed":"1"})");
    other.Add(R"({"frame":7,"event":"offset","x":0.2500001})");
    EXPECT_NE(other.Hex(), hash) << "a changed value must change the hash";
}

// What tests/data/trace-hash.txt pins: "key value" lines after comments.
std::map<std::string, std::string> ReadPinnedRun() {
    std::ifstream in(std::string(WH_SOURCE_DIR) + "/tests/data/trace-hash.txt");
    std::map<std::string, std::string> values;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        // Splits at the first space, so a value may itself contain spaces. An unopened file leaves
        // the map empty, which fails the caller's size check.
        const size_t space = line.find(' ');
        if (space != std::string::npos) values[line.substr(0, space)] = line.substr(space + 1);
    }
    return values;
}

// The browser tests check the same run in the web build against the same file.
TEST(TraceHash, PinnedHeadlessRunGivesTheStoredHash) {
    std::map<std::string, std::string> pinned = ReadPinnedRun();
    ASSERT_EQ(pinned.size(), 4u) << "tests/data/trace-hash.txt needs input, frames, seed and hash";

    TempFolder dir;
    Options options;
    options.Frames = std::stoi(pinned["frames"]);
    options.FramesGiven = true;
    options.Seed = std::stoull(pinned["seed"]);
    options.InputScriptPath = std::string(WH_SOURCE_DIR) + "/" + pinned["input"];
    options.AssetRoot = std::string(WH_SOURCE_DIR) + "/assets";
    // Preferences go to the fresh folder, so saved settings from earlier runs cannot change the
    // trace.
    options.PrefsDir = dir.Path;
    options.TracePath = dir.Path + "/trace.jsonl";
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(RunApplication(options, out), 0);
    const std::string printed = ReadAll(out);
    std::fclose(out);

    const std::string prefix = "wrenhollow: trace hash ";
    const size_t at = printed.find(prefix);
    ASSERT_NE(at, std::string::npos) << printed;
    // The hash is the 16 characters right after the prefix; what is printed later is ignored.
    const std::string hash = printed.substr(at + prefix.size(), 16);
    EXPECT_EQ(hash, pinned["hash"]) << "the pinned run's trace changed; if that is meant, run "
                                       "scripts/update-trace-hash.sh and commit tests/data/trace-hash.txt";
}

} // namespace
} // namespace wh::app
