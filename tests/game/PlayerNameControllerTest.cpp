/*
 * Runs one engine frame over a small scene and checks that the canvas given to the controller ends
 * up pointing from the main camera towards the canvas, so that its forward axis leads away from
 * the viewer.
 */
#include "game/PlayerNameController.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

namespace wh::game {
namespace {

TEST(PlayerNameController, LabelFacesAwayFromTheMainCamera) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneObject& cam = runtime.CreateObject("Main Camera");
    cam.AddComponent<camera::Camera>();
    cam.GetTransform().SetPosition({0, 5, -10});
    scene::SceneObject& player = runtime.CreateObject("Player");
    scene::SceneObject& canvas = runtime.CreateObject("Canvas", &player);
    canvas.GetTransform().SetPosition({2, 2, 0});
    player.AddComponent<PlayerNameController>().Canvas = &canvas;
    engine.Frame(0.016f);
    // Canvas minus camera is (2, -3, 10), of length about 10.63, so the expected direction is
    // about (0.188, -0.282, 0.941). Swapping the operands would flip every sign and describe a
    // label turned towards the camera.
    const Vector3 expected = glm::normalize(Vector3(2, 2, 0) - Vector3(0, 5, -10));
    const Vector3 forward = canvas.GetTransform().Forward();
    EXPECT_NEAR(forward.x, expected.x, 1e-4f);
    EXPECT_NEAR(forward.y, expected.y, 1e-4f);
    EXPECT_NEAR(forward.z, expected.z, 1e-4f);
}

} // namespace
} // namespace wh::game
