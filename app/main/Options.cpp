/*
 * Turns the command line into an Options value, or into a message about the first thing wrong with
 * it. One loop walks the arguments; an option that takes a value pulls in the next argument
 * through a small lambda and checks it on the spot. Rules that tie two options together are tested
 * after the loop, so the order in which they are given does not matter. On failure the output may
 * be partly filled.
 */
#include "app/main/Options.h"

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string_view>

namespace wh::app {
namespace {

// Accepts decimal digits only: no sign, space or empty text. The limit of 20 characters is the
// length of the largest 64-bit value, and leading zeros count towards it. `out` is written only on
// success.
bool ParseUnsigned(std::string_view text, uint64_t max, uint64_t& out) {
    if (text.empty() || text.size() > 20) return false;
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests for overflow before multiplying. With max 100000 and value 10000, digit 0 passes
        // (100000 / 10 = 10000) and digit 1 is refused (99999 / 10 = 9999). `max` must be at least
        // 9, or the subtraction could wrap around.
        if (value > (max - digit) / 10) return false;
        value = value * 10 + digit;
    }
    out = value;
    return true;
}

} // namespace

// The defaults quoted here are plain text; a change to those in Options must be made here as well.
std::string Usage() {
    return "usage: wrenhollow [options]\n"
           "  --frames N        frames to run, then exit (default 600; a frame is 1/60 s headless)\n"
           "  --seed S          seed of the random generator (default 1)\n"
           "  --prefs-dir DIR   folder of the preferences file (default $XDG_DATA_HOME/wrenhollow)\n"
           "  --trace FILE      write what the game did as JSON lines to FILE\n"
           "  --headless        run without a window (also the case where no display exists)\n"
           "  --screenshot FILE windowed: write a PNG of the last frame (needs --frames)\n"
           "  --assets DIR      the game's asset folder (default ./assets, else the source tree's)\n"
           "  --input FILE      headless: play pointer and key events by frame from FILE (JSON lines)\n"
           "  --level-mode M    how levels load: \"address\" (templates by address, the default) or\n"
           "                    \"additive\" (each level a scene loaded on top of the game scene)\n"
           "  --bot             headless: a scripted player plays level after level, one line per level\n"
           "  --levels N        with --bot: the level ends to play (default 20)\n"
           "  --memory-every N  with --bot: print the resident memory and the heap every N level ends,\n"
           "                    and at the end their growth from the first of those on\n"
           "  --memory-from W   with --memory-every: the first of those after W level ends (default N)\n"
           "  --help            show this text\n"
           "An option may be given once. Exit code 0: a clean run; 1: an error (a headless run that logged\n"
           "any, such as content that failed to load); 2: a bad command line, input script or asset "
           "folder.\n";
}

bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error) {
    // Starts from the defaults, so nothing the caller had in `out` survives.
    out = Options{};
    out.Headless = false; // a window where a display exists
    // The views point into argv, which outlives the set. Only arguments that begin with two dashes
    // are entered, so -h may be repeated.
    std::set<std::string_view> seen;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // A second value would silently win over the first: say so instead.
        if (arg.substr(0, 2) == "--" && !seen.insert(arg).second) {
            error = std::string(arg) + " is given twice";
            return false;
        }
        // Takes the next argument whatever it looks like and moves `i` past it, so the loop does
        // not see it as an option: in "--trace --bot" the file is named "--bot".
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
            // Parsing goes on, so a bad option after --help is still an error.
            out.ShowHelp = true;
        } else if (arg == "--headless") {
            out.Headless = true;
        } else if (arg == "--bot") {
            out.Bot = true;
        } else if (arg == "--levels") {
            uint64_t n = 0;
            if (!value(v)) return false;
            // ParseUnsigned accepts 0, so it is refused separately. The upper limit also keeps the
            // cast to int in range.
            if (!ParseUnsigned(v, 100000, n) || n == 0) {
                error =
                    "--levels: expected a number of levels from 1 to 100000, got \"" + std::string(v) + "\"";
                return false;
            }
            out.Levels = static_cast<int>(n);
        } else if (arg == "--memory-every" || arg == "--memory-from") {
            uint64_t n = 0;
            if (!value(v)) return false;
            // Zero must be refused here because in Options it stands for "not given", which the
            // checks after the loop rely on.
            if (!ParseUnsigned(v, 100000, n) || n == 0) {
                error = std::string(arg) + ": expected a number of levels from 1 to 100000, got \"" +
                        std::string(v) + "\"";
                return false;
            }
            (arg == "--memory-every" ? out.MemoryEvery : out.MemoryFrom) = static_cast<int>(n);
        } else if (arg == "--frames") {
            uint64_t n = 0;
            if (!value(v)) return false;
            // The limit is the largest 32-bit int, since Frames is an int. Zero is allowed: a
            // headless run without the bot then loads the init scene and steps no frame.
            if (!ParseUnsigned(v, 2147483647u, n)) {
                error = "--frames: expected a whole number of frames, got \"" + std::string(v) + "\"";
                return false;
            }
            out.Frames = static_cast<int>(n);
            // Kept apart from the number, because "--frames 600" would otherwise look the same as
            // the default.
            out.FramesGiven = true;
        } else if (arg == "--seed") {
            if (!value(v)) return false;
            // Written straight into `out`, as the seed may take the full 64-bit range and needs no
            // cast.
            if (!ParseUnsigned(v, UINT64_MAX, out.Seed)) {
                error = "--seed: expected a non-negative integer, got \"" + std::string(v) + "\"";
                return false;
            }
        } else if (arg == "--prefs-dir") {
            if (!value(v)) return false;
            // An empty string in Options means the default folder, so an empty argument, such as
            // an unset shell variable in quotes, is refused rather than quietly taken as that.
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
            // Empty is refused for the same reason as with --prefs-dir: it would read as the
            // option not being given.
            if (v.empty()) {
                error = std::string(arg) + ": expected a " + (arg == "--assets" ? "folder" : "file");
                return false;
            }
            (arg == "--assets" ? out.AssetRoot : out.InputScriptPath) = v;
        } else if (arg == "--level-mode") {
            if (!value(v)) return false;
            // Clearing the name selects the default game scene, so "address" gives the same result
            // as leaving the option out.
            if (v == "address")
                out.GameScene.clear();
            else if (v == "additive")
                out.GameScene = "GameAdditive";
            else {
                error = "--level-mode: expected \"address\" or \"additive\", got \"" + std::string(v) + "\"";
                return false;
            }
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
    // The picture is of the last frame of a window; without either it would never be written.
    if (!out.ScreenshotPath.empty() && out.Headless) {
        error = "--screenshot needs a window; it cannot be used with --headless";
        return false;
    }
    // Tested after the loop, so "--memory-every 50 --bot" works as well as the reverse.
    if (out.MemoryEvery > 0 && !out.Bot) {
        error = "--memory-every needs --bot: the samples are taken at level ends";
        return false;
    }
    if (out.MemoryFrom > 0 && out.MemoryEvery == 0) {
        error = "--memory-from needs --memory-every N";
        return false;
    }
    // Without --frames there is no known last frame to take the picture of, and the default of 600
    // does not count as given.
    if (!out.ScreenshotPath.empty() && !out.FramesGiven) {
        error = "--screenshot needs --frames N: the picture is of the last frame";
        return false;
    }
    return true;
}

} // namespace wh::app
