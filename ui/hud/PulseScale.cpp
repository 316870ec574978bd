/*
 * Runs an endless scale tween between enabling and disabling, holding it in _pulse so that it can
 * be stopped.
 */
#include "ui/hud/PulseScale.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include <cmath>
#include <numbers>

namespace wh::hud {

void PulseScale::OnEnabled() {
    auto* tweens = Engine::FindCurrentService<tween::TweenManager>();
    if (!tweens || _period <= 0) return;
    // Ends an earlier pulse, so that two never write the same scale.
    _pulse.Kill();
    scene::TransformRef target(&Object());
    // The callback works on a copy, so a changed _amplitude takes effect at the next enabling.
    const float amplitude = _amplitude;
    // A phase from 0 to 1 each cycle; the scale rises and falls along half a sine wave.
    _pulse = tweens
                 ->Float([] { return 0.0f; },
                         [target, amplitude](float phase) {
                             // With an amplitude of 0.05, phases 0, 0.5 and 1 give scales 1, 1.05
                             // and 1, so each loop joins the next without a jump.
                             if (scene::Transform* t = target.Get())
                                 t->SetLocalScale(
                                     Vector3(1 + amplitude * std::sin(std::numbers::pi_v<float> * phase)));
                         },
                         1.0f, _period)
                 .SetEase(tween::Ease::Linear)
                 .SetLoops(-1)
                 .SetUnscaled(true)
                 .SetLink(&Object());
}

void PulseScale::OnDisabled() {
    _pulse.Kill();
    // The pulse can stop at any phase, so the scale is put back to 1.
    GetTransform().SetLocalScale(Vector3(1));
}

} // namespace wh::hud
