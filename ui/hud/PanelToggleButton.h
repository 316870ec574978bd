// A button that opens and closes a panel of its screen (the settings panel): each click flips the panel's
// activation.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"

namespace wh::hud {

class PanelToggleButton : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "PanelToggleButton"; }
    void OnCreated() override;
    void OnDestroyed() override;
    void Toggle();

    scene::Ref<ui::Button> _button;
    scene::ObjectRef _panel;

private:
    int _listener = 0;
};

} // namespace wh::hud
