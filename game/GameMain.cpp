#include "game/GameMain.h"

#include "app/EcsStartup.h"
#include "app/RegisterTypes.h"
#include "engine/anim/Anim.h"
#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/routines/Routines.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/RegisterTypes.h"
#include "levels/RegisterTypes.h"
#include "services/RegisterTypes.h"

namespace wh::game {

void RegisterGameTypes(serial::Registry& r) {
    game::RegisterTypes(r);
    levels::RegisterTypes(r);
    services::RegisterTypes(r);
}

void InstallGame(Engine& engine, const GameSetup& setup) {
    if (!engine.FindService<assets::AssetManager>())
        assets::AssetManager::Install(engine, setup.AssetRoot, serial::Registry::Global(),
                                      setup.ThreadedLoading);
    if (!engine.FindService<assets::SceneLoader>()) assets::SceneLoader::Install(engine);
    if (!engine.FindService<physics::PhysicsWorld>()) physics::Install(engine);
    if (!engine.FindService<anim::AnimService>()) anim::AnimService::Install(engine);
    if (!engine.FindService<routines::RoutineRunner>()) routines::RoutineRunner::Install(engine);
    if (!engine.FindService<tween::TweenManager>()) tween::TweenManager::Install(engine);
    if (!engine.FindService<spline::SplineService>()) spline::SplineService::Install(engine);
    if (!engine.FindService<ui::UiSystem>()) ui::UiSystem::Install(engine);

    // Registering a module again changes nothing, so modules the application registered already are fine.
    serial::Registry& r = serial::Registry::Global();
    spline::RegisterTypes(r);
    physics::RegisterTypes(r);
    anim::RegisterTypes(r);
    camera::RegisterTypes(r);
    ui::RegisterTypes(r);
    app::RegisterTypes(r);
    RegisterGameTypes(r);
}

} // namespace wh::game
