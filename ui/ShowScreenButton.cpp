/*
 * OnCreated subscribes Click to the button, OnDestroyed removes that listener by its stored
 * number, and Init supplies the world that Click needs.
 */
#include "ui/ShowScreenButton.h"

#include "ui/ScreenComponents.h"

namespace wh::uicore::defaultentities {

void ShowScreenButton::Init(ecs::World& world, ecs::Entity) {
    _world = world;
}

void ShowScreenButton::OnCreated() {
    if (ui::Button* button = _button.Get()) _listener = button->OnClick.AddListener([this] { Click(); });
}

void ShowScreenButton::OnDestroyed() {
    if (ui::Button* button = _button.Get()) button->OnClick.RemoveListener(_listener);
}

void ShowScreenButton::Click() {
    ecs::World* world = _world.Get();
    if (!world) return;
    // Put on a new entity, because the system that handles the request destroys its entity.
    world->Get<ShowScreenTag>(world->NewEntity()) = {_targetLayer, _targetID};
}

} // namespace wh::uicore::defaultentities
