// The one install list of the engine's modules, and the one list of the types that files can name.
#pragma once

#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"

#include <string>

namespace wh {
class Engine;
}
namespace wh::serial {
class Registry;
}

namespace wh::app {

struct ModuleSetup {
    // Which backend runs the engine: desktop and web also get the renderer (their GL context must exist).
    platform::Backend Target = platform::Backend::Headless;
    std::string AssetRoot = "assets";
    // Parse files on the loader thread. Headless runs that must replay exactly load on the main thread.
    bool ThreadedLoading = false;
    render::RendererOptions Render;
};

// Installs every engine module once, in the order of their frame hooks (FrameOrder) as far as their
// dependencies allow: input (the raycasters register with it), the scene runtime and manager, assets and
// the build list's scene loader, physics, path followers, routines, tweens, animation, UI with the
// text measurer, and the renderer where the target draws. Nothing else installs modules.
void InstallModules(Engine& engine, const ModuleSetup& setup);

// Registers every behaviour, asset and record type that files can name: the engine modules' and the
// game's. The registry is the process's, so each module's types are registered once however often this
// is called.
void RegisterAllTypes(serial::Registry& registry);

} // namespace wh::app
