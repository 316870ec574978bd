/*
 * Runs a nurse's patrol until she is touched. The start callback stores the looping sequence, and
 * the contact callback kills it, plays her reaction and turns her. The money change is not made
 * here: the player's own collider component reads it from her view.
 */
#include "game/hazards/MovingNurse.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/hazards/Patrol.h"

namespace wh::game::hazards {

void MovingNurse::Reflect(serial::TypeInfo<MovingNurse>& t) {
    t.Field("Nurse", &MovingNurse::Nurse)
        .Field("TargetPoint", &MovingNurse::TargetPoint)
        .Field("Moving", &MovingNurse::Moving)
        .Field("TimeToMove", &MovingNurse::TimeToMove)
        .Field("Trigger", &MovingNurse::Trigger);
}

// The object that walks and turns: the nurse's view object, or this one if Nurse names nothing.
scene::TransformRef MovingNurse::Person() const {
    NurseViewComponent* nurse = Nurse.Get();
    return nurse ? scene::TransformRef(&nurse->Object()) : scene::TransformRef(&Object());
}

void MovingNurse::OnStart() {
    // Touched before her first frame: she has stopped already.
    if (!Moving || _touched) return;
    const scene::Transform* target = TargetPoint.Get();
    if (!target) {
        Log::Warning(
            Format("MovingNurse on \"%s\": Moving is set but TargetPoint names nothing; she stands still",
                   Object().Name().c_str()));
        return;
    }
    // Taken before the patrol moves her, since this is the point she walks back to.
    _startPosition = Person().Get()->Position();
    _sequence = StartPatrol(Person(), _startPosition, target->Position(), TimeToMove);
    if (NurseViewComponent* nurse = Nurse.Get()) nurse->StartMoving();
}

void MovingNurse::OnTriggerBegin(const scene::TriggerContact& contact) {
    // Set even if she never patrolled, so that a start callback arriving later leaves her
    // standing.
    _touched = true;
    if (NurseViewComponent* nurse = Nurse.Get()) nurse->ShowCollision();
    _sequence.Kill();
    if (const scene::SceneObject* other = contact.Other.Get())
        TurnToward(Person(), other->GetTransform().Position());
    if (physics::Collider* trigger = Trigger.Get()) trigger->SetEnabled(false);
}

} // namespace wh::game::hazards
