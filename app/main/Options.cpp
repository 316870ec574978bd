#include "app/main/Options.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

namespace wh::app {
namespace {

bool ParseUnsigned(std::string_view text, uint64_t max, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        if (value > (max - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

} // namespace

std::string Usage() {
    return "usage: wrenhollow [options]\n"
           "  --frames N        frames to run, then exit (default 600; a frame is 1/60 s headless)\n"
           "  --seed S          seed of the random generator (default 1)\n"
           "  --prefs-dir DIR   folder of the preferences file (default $XDG_DATA_HOME/wrenhollow)\n"
           "  --trace FILE      write what the game did as JSON lines to FILE\n"
           "  --headless        run without a window (also the case where no display exists)\n"
           "  --screenshot FILE windowed: write a PNG of the last frame (with --frames)\n"
           "  --assets DIR      the game's asset folder (default ./assets, else the source tree's)\n"
           "  --input FILE      headless: play pointer and key events by frame from FILE (JSON lines)\n"
           "  --bot             headless: a scripted player plays level after level, one line per level\n"
           "  --levels N        with --bot: the level ends to play (default 20)\n"
           "  --help            show this text\n";
}

bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    out = Options{};
    out.Headless = false; // a window where a display exists
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string_view v;
        if (arg == "--help" || arg == "-h") {
            out.ShowHelp = true;
        } else if (arg == "--headless") {
            out.Headless = true;
        } else if (arg == "--bot") {
            out.Bot = true;
        } else if (arg == "--levels") {
            uint64_t n = 0;
            if (!value(v)) return false;
            if (!ParseUnsigned(v, 100000, n) || n == 0) {
                error =
                    "--levels: expected a number of levels from 1 to 100000, got \"" + std::string(v) + "\"";
                return false;
            }
            out.Levels = static_cast<int>(n);
        } else if (arg == "--frames") {
            uint64_t n = 0;
            if (!value(v)) return false;
            if (!ParseUnsigned(v, 2147483647u, n)) {
                error = "--frames: expected a whole number of frames, got \"" + std::string(v) + "\"";
                return false;
            }
            out.Frames = static_cast<int>(n);
            out.FramesGiven = true;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            if (!ParseUnsigned(v, UINT64_MAX, out.Seed)) {
                error = "--seed: expected a non-negative integer, got \"" + std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--prefs-dir") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--prefs-dir: expected a folder";
                return false;
            }
            out.PrefsDir = v;
        } else if (arg == "--screenshot") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--screenshot: expected a file";
                return false;
            }
            out.ScreenshotPath = v;
        } else if (arg == "--assets" || arg == "--input") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = std::string(arg) + ": expected a " + (arg == "--assets" ? "folder" : "file");
                return false;
            }
            (arg == "--assets" ? out.AssetRoot : out.InputScriptPath) = v;
        } else if (arg == "--trace") {
            if (!value(v)) return false;
            if (v.empty()) {
                error = "--trace: expected a file";
                return false;
            }
            out.TracePath = v;
        } else {
            error = "unknown option \"" + std::string(arg) + "\"";
            return false;
        }
    }
    return true;
}

} // namespace wh::app
