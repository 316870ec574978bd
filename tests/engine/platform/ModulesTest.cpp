#include "engine/platform/Modules.h"

#include "engine/anim/Anim.h"
#include "engine/assets/Assets.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace wh::platform {
namespace {

// Without the path followers' service the player would never walk, without the tweens no view would
// move: the one list must leave out no module the levels use.
TEST(InstallModules, InstallsEveryModuleTheGameUsesAndTheRendererOnlyWhereTheTargetDraws) {
    Engine engine;
    ModuleSetup setup;
    setup.AssetRoot = std::string(WH_SOURCE_DIR) + "/assets";
    InstallModules(engine, setup);
    EXPECT_NE(engine.FindService<input::Input>(), nullptr);
    EXPECT_NE(engine.FindService<scene::Runtime>(), nullptr);
    EXPECT_NE(engine.FindService<scene::SceneManager>(), nullptr);
    EXPECT_NE(engine.FindService<assets::AssetManager>(), nullptr);
    EXPECT_NE(engine.FindService<assets::SceneLoader>(), nullptr);
    EXPECT_NE(engine.FindService<physics::PhysicsWorld>(), nullptr);
    EXPECT_NE(engine.FindService<spline::SplineService>(), nullptr);
    EXPECT_NE(engine.FindService<routines::RoutineRunner>(), nullptr);
    EXPECT_NE(engine.FindService<tween::TweenManager>(), nullptr);
    EXPECT_NE(engine.FindService<anim::AnimService>(), nullptr);
    EXPECT_NE(engine.FindService<ui::UiSystem>(), nullptr);
    EXPECT_EQ(engine.FindService<render::Renderer>(), nullptr) << "headless draws nothing";
    // The UI hit tester and the world raycaster found the input service.
    EXPECT_NE(engine.Service<input::Input>().UiRaycaster(), nullptr);
    EXPECT_NE(engine.Service<input::Input>().WorldRaycaster(), nullptr);
}

} // namespace
} // namespace wh::platform
