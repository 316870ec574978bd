// The world raycaster of pointer dispatch: casts the ray through a pixel into the physics world. The ray
// comes from a callback (the camera module's) or, without one, from a view-projection matrix and the
// screen size that the application keeps up to date.
#pragma once

#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"

#include <functional>
#include <vector>

namespace wh::physics {

class ScreenRaycaster final : public input::IWorldRaycaster {
public:
    using RayBuilder = std::function<bool(Vector2 pixel, Ray& ray)>;

    explicit ScreenRaycaster(PhysicsWorld& world) : _world(&world) {}

    void SetRayBuilder(RayBuilder builder) { _builder = std::move(builder); }
    void SetCamera(const Matrix4& viewProjection, Vector2 screenSize) {
        _viewProjection = viewProjection;
        _screenSize = screenSize;
        _hasCamera = true;
    }

    uint32_t LayerMask = AllLayers;
    float MaxDistance = 1000;
    bool HitTriggers = true;

    void RaycastAllFromScreen(Vector2 pixel, std::vector<input::WorldHit>& hits) override;

private:
    PhysicsWorld* _world;
    RayBuilder _builder;
    Matrix4 _viewProjection{1.0f};
    Vector2 _screenSize{0, 0};
    bool _hasCamera = false;
    std::vector<RaycastHit> _scratch;
};

} // namespace wh::physics
