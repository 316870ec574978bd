/*
 * Turns the canvas along the line from the camera to it, so it faces the same way as the viewer's
 * gaze; the camera is looked up once, in OnStart, and reused.
 */
#include "game/PlayerNameController.h"

#include "engine/scene/Transform.h"

#include <glm/geometric.hpp>

namespace wh::game {

void PlayerNameController::OnStart() {
    _mainCamera = camera::Camera::Main();
}

void PlayerNameController::OnFrame() {
    scene::Transform* canvas = Canvas.Get();
    camera::Camera* cam = _mainCamera.Get();
    if (!canvas || !cam) return;
    const Vector3 forward = canvas->Position() - cam->GetTransform().Position();
    if (glm::dot(forward, forward) < 1e-12f) return; // the camera sits on the canvas: no direction
    canvas->SetRotation(math::LookRotation(glm::normalize(forward)));
}

} // namespace wh::game
