// The program's headless frame loop: the init scene, then frames of a fixed 1/60 s, told to a stream and
// the trace file.
#pragma once

#include "app/main/Options.h"

#include <cstdio>

namespace wh {
class Engine;
}

namespace wh::app {

// Loads build index 0 and runs frames of a fixed 1/60 s until `options.Frames` frames ran or the game
// asks to quit, telling `out` what happened (and the trace file, when one is asked for). An error that
// escapes the game ends the run: logged, traced, exit code 1. Returns the process exit code.
int RunHeadless(Engine& engine, const Options& options, std::FILE* out = stdout);

} // namespace wh::app
