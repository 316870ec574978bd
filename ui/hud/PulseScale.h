// A gentle, endless pulse of its object's scale while it is shown (the tap-to-start call): up by
// _amplitude and back over each _period seconds of real time.
#pragma once

#include "engine/scene/Behaviour.h"
#include "engine/tween/Tween.h"

namespace wh::hud {

class PulseScale : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "PulseScale"; }
    void OnEnabled() override;
    void OnDisabled() override;

    float _amplitude = 0.05f;
    float _period = 1.2f;

private:
    tween::Tween _pulse;
};

} // namespace wh::hud
