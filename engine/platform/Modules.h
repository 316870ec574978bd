// The one install list of the engine's modules, and the one list of the engine types that files can name.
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

namespace wh::platform {

struct ModuleSetup {
    // Which backend runs the engine: desktop and web also get the renderer (their GL context must exist).
    Backend Target = Backend::Headless;
    std::string AssetRoot = "assets";
    std::string AssetDisplayRoot; // how messages name the folder; empty: "assets"
    // Parse files on the loader thread. Headless runs that must replay exactly load on the main thread.
    bool ThreadedLoading = false;
    render::RendererOptions Render;
};

// Installs every engine module once, in the order of their frame hooks (FrameOrder) as far as their
// dependencies allow: input (the raycasters register with it), the scene runtime and manager, assets and
// the build list's scene loader, physics, path followers, routines, tweens, animation, UI with the
// text measurer, and the renderer where the target draws. Nothing else installs modules.
void InstallModules(Engine& engine, const ModuleSetup& setup);

// Registers the behaviour, asset and record types of every engine module. Registering again changes
// nothing.
void RegisterEngineTypes(serial::Registry& registry);

} // namespace wh::platform
