/*
 * Inverts the panel's own active flag on each click. The listener's lambda holds this object, so
 * the id kept at creation is used to remove it on destruction.
 */
#include "ui/hud/PanelToggleButton.h"

#include "engine/scene/SceneObject.h"

namespace wh::hud {

void PanelToggleButton::OnCreated() {
    if (ui::Button* button = _button.Get()) _listener = button->OnClick.AddListener([this] { Toggle(); });
}

void PanelToggleButton::OnDestroyed() {
    if (ui::Button* button = _button.Get()) button->OnClick.RemoveListener(_listener);
}

void PanelToggleButton::Toggle() {
    if (scene::SceneObject* panel = _panel.Get()) panel->SetActive(!panel->ActiveSelf());
}

} // namespace wh::hud
