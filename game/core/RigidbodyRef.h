// Puts its object's physics body on the entity.
#pragma once

#include "engine/physics/Rigidbody.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

namespace wh::game {

// Works only when listed in a ViewElement's _components, because Spawn calls EntityInit on those
// entries alone.
class RigidbodyRef : public ViewComponent {
public:
    std::string_view TypeName() const override { return "RigidbodyRef"; }
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    static void Reflect(serial::TypeInfo<RigidbodyRef>& t) { t.Field("_rb", &RigidbodyRef::_rb); }

private:
    // Filled through Reflect; EntityInit passes it on without checking it.
    scene::Ref<physics::Rigidbody> _rb;
};

} // namespace wh::game
