// Keeps the label canvas above the player turned towards the main camera.
#pragma once

#include "engine/camera/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

namespace wh::game {

class PlayerNameController : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "PlayerNameController"; }
    static void Reflect(serial::TypeInfo<PlayerNameController>& t) {
        t.Field("Canvas", &PlayerNameController::Canvas);
    }

    void OnStart() override;
    void OnFrame() override;

    scene::TransformRef Canvas;

private:
    scene::Ref<camera::Camera> _mainCamera;
};

} // namespace wh::game
