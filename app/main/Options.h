// Command-line options of the wrenhollow program.
#pragma once

#include <cstdint>
#include <string>

namespace wh::app {

struct Options {
    int Frames = 600;            // frames to run before exiting (headless)
    uint64_t Seed = 1;           // seed of the shared random generator
    std::string PrefsDir;        // empty: the user's data folder
    std::string TracePath;       // empty: no trace; otherwise JSON lines, one event per line
    bool Headless = true;        // the only target of this build so far
    bool ShowHelp = false;
};

// Fills `out` from argv (argv[0] is the program); on a bad option returns false and says why.
bool ParseOptions(int argc, const char* const* argv, Options& out, std::string& error);
std::string Usage();

} // namespace wh::app
