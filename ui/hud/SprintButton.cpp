/*
 * Turns each pointer click into a new entity carrying SprintButtonClickSignal, in the world
 * remembered by Init, so quick clicks are counted separately.
 */
#include "ui/hud/SprintButton.h"

#include "ui/hud/SprintButtonClickSignal.h"

namespace wh::hud {

void SprintButton::Init(ecs::World& world, ecs::Entity) {
    _world = world;
}

void SprintButton::OnPointerClick(const scene::PointerEvent&) {
    Click();
}

void SprintButton::Click() {
    if (ecs::World* world = _world.Get()) world->Get<SprintButtonClickSignal>(world->NewEntity());
}

} // namespace wh::hud
