// A nurse's patrol between where she stands and TargetPoint, and what she does when touched: she plays her
// injection, stops for good, turns to whoever touched her and switches her trigger off, so she injects
// only once.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"
#include "engine/tween/Tween.h"
#include "game/hazards/NurseViewComponent.h"

namespace wh::game::hazards {

class MovingNurse : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "MovingNurse"; }
    static void Reflect(serial::TypeInfo<MovingNurse>& t);

    void OnStart() override;
    void OnTriggerBegin(const scene::TriggerContact& contact) override;

    scene::Ref<NurseViewComponent> Nurse;
    scene::TransformRef TargetPoint;
    bool Moving = false;
    float TimeToMove = 3; // seconds of one way
    scene::Ref<physics::Collider> Trigger;

private:
    scene::TransformRef Person() const;

    Vector3 _startPosition{0, 0, 0};
    tween::Sequence _sequence;
    bool _touched = false;
};

} // namespace wh::game::hazards
