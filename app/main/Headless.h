// The program's headless frame loop: the init scene, then frames of a fixed 1/60 s, told to a stream and
// the trace file.
#pragma once

#include "app/main/Options.h"

#include <cstdio>
#include <string>

namespace wh {
class Engine;
}

namespace wh::app {

// The asset folder: --assets, else ./assets when it holds a build list, else the source tree's.
std::string ResolveAssetRoot(const Options& options);

// Loads build index 0 and runs frames of a fixed 1/60 s until `options.Frames` frames ran or the game
// asks to quit, telling `out` what happened (and the trace file, when one is asked for). An error that
// escapes the game ends the run: logged, traced, exit code 1. Returns the process exit code.
int RunHeadless(Engine& engine, const Options& options, std::FILE* out = stdout);

} // namespace wh::app
