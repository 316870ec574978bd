/*
 * Eases one part between its rest rotation and its open rotation. OnStart resolves the references,
 * stores the rest rotation and hashes the parameter; every late frame then reads that parameter,
 * moves the openness towards 0 or 1 and rewrites the rotation from rest.
 */
#include "look/HingeRig.h"

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Registry.h"

#include <cmath>

namespace wh::look {

void HingeRig::Reflect(serial::TypeInfo<HingeRig>& t) {
    t.Field("Animator", &HingeRig::Animator)
        .Field("Hinge", &HingeRig::Hinge)
        .Field("Parameter", &HingeRig::Parameter)
        .Field("OpenAngles", &HingeRig::OpenAngles)
        .Field("Speed", &HingeRig::Speed);
}

void HingeRig::OnStart() {
    if (!Animator) Animator = Object().GetComponentInParent<anim::Animator>();
    if (!Hinge) Hinge = scene::TransformRef(&Object());
    if (scene::Transform* t = Hinge.Get()) _rest = t->LocalRotation();
    _hash = anim::Animator::Hash(Parameter);
    _started = true;
}

void HingeRig::OnLateFrame() {
    // Before OnStart the rest rotation is still the identity, and writing from it would lose the
    // authored one.
    if (!_started) return;
    scene::Transform* t = Hinge.Get();
    if (!t) return;
    bool wantOpen = _latched;
    if (const anim::Animator* a = Animator.Get()) {
        // The latch keeps the part open after the trigger drops, while a bool lets it close again.
        if (a->IsTriggerSet(_hash)) _latched = true;
        wantOpen = _latched || a->GetBool(_hash);
    }
    const float dt = Engine::Current().Time().DeltaTime;
    const float k = 1 - std::exp(-Speed * dt);
    _open += ((wantOpen ? 1.0f : 0.0f) - _open) * k;
    // Easing only approaches its goal, so the last 0.0001 is snapped to reach exactly 0 or 1.
    if (std::abs(_open - (wantOpen ? 1.0f : 0.0f)) < 1e-4f) _open = wantOpen ? 1.0f : 0.0f;
    t->SetLocalRotation(_rest * math::FromEuler(OpenAngles * _open));
}

} // namespace wh::look
