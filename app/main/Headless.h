// Start-up of the program and its headless frame loop. The desktop and web backends replace RunHeadless
// with their own loop and keep the rest.
#pragma once

#include "app/main/Options.h"

#include <cstdio>
#include <string>

namespace wh {
class Engine;
}
namespace wh::scene {
class SceneManager;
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
// The init scene (build index 0: application container, startup, frame-rate lock) and the game scene
// (build index 1: the world's startup), built in code until scene files take over.
void AddCodeBuiltScenes(scene::SceneManager& manager);

// Loads build index 0 and runs frames of a fixed 1/60 s until `options.Frames` frames ran or the game
// asks to quit, telling `out` what happened (and the trace file, when one is asked for). Returns the
// process exit code.
int RunHeadless(Engine& engine, const Options& options, std::FILE* out = stdout);

// The whole program: preferences, engine, modules, types, scenes, then the headless loop.
int RunApplication(const Options& options, std::FILE* out = stdout);

} // namespace wh::app
