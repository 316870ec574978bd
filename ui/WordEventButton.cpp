/*
 * The listener lasts from OnCreated to OnDestroyed and calls the derived class's Do; Init only
 * stores what Do works with.
 */
#include "ui/WordEventButton.h"

namespace wh::uicore {

void WordEventButton::Init(ecs::World& world, ecs::Entity screen) {
    _world = world;
    _screen = screen;
}

void WordEventButton::OnCreated() {
    if (ui::Button* button = _button.Get()) _listener = button->OnClick.AddListener([this] { Do(); });
}

void WordEventButton::OnDestroyed() {
    if (ui::Button* button = _button.Get()) button->OnClick.RemoveListener(_listener);
}

} // namespace wh::uicore
