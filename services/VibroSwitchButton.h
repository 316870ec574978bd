// The toggle button of the vibration switch: shows one look while vibration is on and another while it
// is off, and flips the switch when pressed, with a short scale pop.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

namespace wh::services {

class VibroSettings;

class VibroSwitchButton : public scene::Behaviour {
public:
    static constexpr float PopScale = 1.1f;
    static constexpr float PopDuration = 0.2f;

    std::string_view TypeName() const override { return "VibroSwitchButton"; }
    static void Reflect(serial::TypeInfo<VibroSwitchButton>& t);

    // Takes the setting from the application container and shows the current state.
    void OnCreated() override;
    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const scene::PointerEvent& event) override;

    // Shows the look that matches the global switch.
    void UpdateView();

    scene::TransformRef _activeView;   // shown while vibration is on
    scene::TransformRef _inActiveView; // shown while vibration is off

private:
    VibroSettings* _playerSettings = nullptr;
};

} // namespace wh::services
