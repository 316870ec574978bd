// Behaviours that answer a touch on their object: an effect where the touch meets the world, and an
// animator trigger.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/AssetStore.h"

#include <string>

namespace wh::services {

class TapFX : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "TapFX"; }
    bool ReceivesPointer() const override { return true; }
    // Casts the ray from the main camera through the pointer; a hit places a copy of Effect there, a miss
    // (or no camera, or no effect) does nothing.
    void OnPointerDown(const scene::PointerEvent& event) override;

    serial::AssetRef<serial::Template> Effect;
};

class TapAnimTrigger : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "TapAnimTrigger"; }
    bool ReceivesPointer() const override { return true; }
    // Without an animator set, takes the first one on the object or below it and warns "Animator not set".
    void OnCreated() override;
    // Fires _triggerKey; with no animator anywhere it does nothing.
    void OnPointerDown(const scene::PointerEvent& event) override;

    std::string _triggerKey;
    scene::Ref<anim::Animator> _animator;
};

} // namespace wh::services
