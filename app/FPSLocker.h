// Fixes the frame rate when its object is created, then removes itself.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"

namespace wh::app {

class FPSLocker : public scene::Behaviour {
public:
    static void Reflect(serial::TypeInfo<FPSLocker>& t);
    void OnCreated() override;

    int _targetFPS = 60;
    bool _lockInEditor = true; // kept for content compatibility; the built game always locks
};

} // namespace wh::app
