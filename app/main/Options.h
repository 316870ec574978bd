// Command-line options of the wrenhollow program.
#pragma once

#include <cstdint>
#include <string>

namespace wh::app {

struct Options {
    int Frames = 600;      // frames to run before exiting (headless)
    uint64_t Seed = 1;     // seed of the shared random generator
    std::string PrefsDir;  // empty: the user's data folder
    std::string TracePath; // empty: no trace; otherwise JSON lines, one event per line
    // Without a window (the default for code that runs the application, such as tests); the command line
    // asks for a window unless --headless is given, and the platform falls back to headless without one.
    bool Headless = true;
    bool FramesGiven = false;    // --frames was given: a windowed run stops after Frames frames too
    std::string ScreenshotPath;  // windowed: a PNG of the last frame (with --frames)
    std::string AssetRoot;       // empty: ./assets, else the source tree's assets folder
    std::string InputScriptPath; // headless: pointer and key events by frame (JSON lines)
    std::string GameScene;       // --level-mode: the game scene the init scene loads; empty: build index 1
    // Headless: a scripted player plays Levels levels in a row (every level end counts) and the run ends
    // then, or with an error when a level never ends; --frames does not apply.
    bool Bot = false;
    int Levels = 20;
    // With --bot: measure the process's memory after MemoryFrom level ends (the warm-up; 0: MemoryEvery)
    // and every MemoryEvery after that, and sum it up at the end (MemoryEvery 0: never).
    int MemoryEvery = 0;
    int MemoryFrom = 0;
    bool ShowHelp = false;
};

// Fills `out` from argv (argv[0] is the program); on a bad option returns false and says why.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string Usage();

} // namespace wh::app
