// A physics body. It owns the colliders on its object and on those descendants that have no body of their
// own. Kinematic bodies are moved by their transform (game code, tweens, followers) and push dynamic bodies
// without being pushed; dynamic bodies are moved by the simulation (gravity, contacts, joints).
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"

#include <cstdint>

namespace wh::physics {

class PhysicsWorld;

class Rigidbody final : public scene::Behaviour {
public:
    float Mass = 1;
    bool IsKinematic = false;
    bool UseGravity = true;
    Vector3 Velocity{0, 0, 0}; // world units per second; read and written by the simulation when dynamic

    std::string_view TypeName() const override { return "Rigidbody"; }
    bool InWorld() const { return _body >= 0; }

    void OnEnabled() override;
    void OnDisabled() override;
    void OnDestroyed() override;

private:
    friend class PhysicsWorld;
    PhysicsWorld* _world = nullptr;
    int32_t _body = -1;
};

} // namespace wh::physics
