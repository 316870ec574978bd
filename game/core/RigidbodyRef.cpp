/*
 * Copies the object's body reference into the entity's RigidbodyComponent when ViewElement::Spawn
 * calls EntityInit.
 */
#include "game/core/RigidbodyRef.h"

#include "game/core/EntityComponents.h"

namespace wh::game {

void RigidbodyRef::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    ecsWorld.Get<RigidbodyComponent>(ecsEntity).Rigidbody = _rb;
}

} // namespace wh::game
