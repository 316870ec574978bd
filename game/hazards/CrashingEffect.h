// Shows a crash effect where something first touched this object's trigger: at the point of the toucher's
// collider nearest to this object, emitting away from the toucher. Once.
#pragma once

#include "engine/anim/ParticleEffect.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

namespace wh::game::hazards {

class CrashingEffect : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "CrashingEffect"; }
    static void Reflect(serial::TypeInfo<CrashingEffect>& t);

    void OnTriggerBegin(const scene::TriggerContact& contact) override;
    // Places CrashFx at `point`, its emission axis along `normal`, and switches its object on.
    void ShowCollision(const Vector3& point, const Vector3& normal);

    scene::Ref<anim::ParticleEffect> CrashFx;

private:
    bool _alreadyCrash = false;
};

} // namespace wh::game::hazards
