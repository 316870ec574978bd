#include "engine/platform/Modules.h"

#include "engine/anim/Anim.h"
#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/physics/ScreenRaycaster.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/TextLayout.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/serial/Registry.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"

namespace wh::platform {

void InstallModules(Engine& engine, const ModuleSetup& setup) {
    input::Input::Install(engine);
    scene::Runtime::Install(engine);
    scene::SceneManager::Install(engine);
    assets::AssetManager::Install(engine, setup.AssetRoot, serial::Registry::Global(), setup.ThreadedLoading,
                                  setup.AssetDisplayRoot);
    // The build list of the asset folder replaces any scene of the same build index set up before.
    assets::SceneLoader::Install(engine);
    physics::Install(engine);
    // Pointer presses reach world objects along the main camera's ray through the pixel.
    if (auto* raycaster = engine.FindService<physics::ScreenRaycaster>())
        raycaster->SetRayBuilder([](Vector2 pixel, physics::Ray& ray) {
            const camera::Camera* main = camera::Camera::Main();
            if (!main) return false;
            const camera::Ray through = main->ScreenPointToRay(pixel);
            ray = {through.Origin, through.Direction};
            return true;
        });
    spline::SplineService::Install(engine);
    routines::RoutineRunner::Install(engine);
    tween::TweenManager::Install(engine);
    anim::AnimService::Install(engine);
    render::InstallTextMeasurer(ui::UiSystem::Install(engine));
#if defined(WH_HAS_GL)
    if (setup.Target != Backend::Headless) render::Renderer::Install(engine, setup.Render);
#else
    // Choose never picks a drawing backend for a build without GL.
    WH_ASSERT(setup.Target == Backend::Headless, "this build has no renderer");
#endif
}

void RegisterEngineTypes(serial::Registry& r) {
    input::RegisterTypes(r);
    render::RegisterTypes(r);
    spline::RegisterTypes(r);
    physics::RegisterTypes(r);
    anim::RegisterTypes(r);
    camera::RegisterTypes(r);
    ui::RegisterTypes(r);
}

} // namespace wh::platform
