/*
 * A pointer click and a direct Click call end alike: a new entity carrying
 * SprintButtonClickSignal, so two taps give two separate signals.
 */
#include "game/roundend/SprintButton.h"

#include "game/roundend/SprintComponents.h"

namespace wh::game::roundend {

void SprintButton::Init(ecs::World& world, ecs::Entity) {
    _world = world;
}

void SprintButton::OnPointerClick(const scene::PointerEvent&) {
    Click();
}

void SprintButton::Click() {
    if (ecs::World* world = _world.Get()) world->Get<SprintButtonClickSignal>(world->NewEntity());
}

} // namespace wh::game::roundend
