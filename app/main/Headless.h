// The program's headless frame loop: the init scene, then frames of a fixed 1/60 s, told to a stream and
// the trace file.
#pragma once

#include "app/main/Options.h"

#include "engine/core/Log.h"

#include <cstdio>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::app {

// Loads build index 0 and runs frames of a fixed 1/60 s until `options.Frames` frames ran or the game
// asks to quit, telling `out` what happened (and the trace file, when one is asked for). An error that
// escapes the game ends the run: logged, traced, exit code 1. A run that logged an error (content that
// failed to load: a scene, a level, a template) plays its frames and then exits with code 1 too, so that
// scripts and CI see it. `earlier` holds the warnings and errors logged before the loop (start-up); they
// are traced at frame 0 and count the same. Returns the process exit code.
int RunHeadless(Engine& engine, const Options& options, std::FILE* out = stdout,
                const std::vector<LogLine>& earlier = {});

} // namespace wh::app
