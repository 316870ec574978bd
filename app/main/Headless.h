// Start-up of the program and its headless frame loop. The desktop and web backends replace RunHeadless
// with their own loop and keep the rest.
#pragma once

#include "app/main/Options.h"

#include <cstdio>
#include <string>

namespace wh {
class Engine;
}
namespace wh::serial {
class Registry;
}

namespace wh::app {

// Adds the scene runtime, the scene manager and the other engine modules, in frame-hook order.
void InstallModules(Engine& engine);
// Registers every behaviour, asset and record type that files can name.
void RegisterAllTypes(serial::Registry& registry);
// The asset folder: --assets, else ./assets when it holds a build list, else the source tree's.
std::string ResolveAssetRoot(const Options& options);

// Loads build index 0 and runs frames of a fixed 1/60 s until `options.Frames` frames ran or the game
// asks to quit, telling `out` what happened (and the trace file, when one is asked for). Returns the
// process exit code.
int RunHeadless(Engine& engine, const Options& options, std::FILE* out = stdout);

// The whole program: preferences, engine, modules, types, the build list from the asset folder, then the
// platform's frame loop.
int RunApplication(const Options& options, std::FILE* out = stdout);

} // namespace wh::app
