/*
 * Each press puts StopArrowSignal on a new entity of its own, provided the world reference still
 * yields a world.
 */
#include "game/roundend/StopMiniGameButton.h"

#include "game/roundend/MiniGameSignals.h"

namespace wh::game::roundend {

void StopMiniGameButton::Init(ecs::World& world, ecs::Entity) {
    _world = world;
}

void StopMiniGameButton::StopMiniGame() {
    if (ecs::World* world = _world.Get()) world->Get<StopArrowSignal>(world->NewEntity());
}

} // namespace wh::game::roundend
