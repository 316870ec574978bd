/*
 * Stores the local pose at start and rebuilds rotation and height from it every frame, so rounding
 * errors never pile up in the transform.
 */
#include "look/Spin.h"

#include "engine/core/Engine.h"
#include "engine/scene/Transform.h"

#include <cmath>

namespace wh::look {

void Spin::OnStart() {
    _rest = GetTransform().LocalRotation();
    _restPosition = GetTransform().LocalPosition();
}

void Spin::OnFrame() {
    const float dt = Engine::Current().Time().DeltaTime;
    _angle = std::fmod(_angle + DegreesPerSecond * dt, 360.0f);
    // Wrapping at a whole period keeps the sine continuous; the 1.0 stands in where fmod by zero
    // would give NaN.
    _time = std::fmod(_time + dt, BobPeriod > 0 ? BobPeriod : 1.0f);
    const Vector3 axis = glm::length(Axis) > 1e-6f ? glm::normalize(Axis) : Vector3(0, 1, 0);
    GetTransform().SetLocalRotation(math::AngleAxis(_angle * math::Deg2Rad, axis) * _rest);
    if (BobHeight != 0 && BobPeriod > 0)
        GetTransform().SetLocalPosition(
            _restPosition + Vector3(0, BobHeight * 0.5f * math::Sin(_time / BobPeriod * 2 * math::Pi), 0));
}

} // namespace wh::look
