/*
 * Names a walking obstacle, starts its patrol and ends it on contact. The start callback picks the
 * label text and stores the patrol's sequence; the contact callback kills that sequence and turns
 * the figure. The two share _touched, because a contact may come before the start and must then
 * prevent the patrol altogether.
 */
#include "game/hazards/MovingDude.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/hazards/Patrol.h"

namespace wh::game::hazards {

void MovingDude::Reflect(serial::TypeInfo<MovingDude>& t) {
    t.Field("Dude", &MovingDude::Dude)
        .Field("TargetPoint", &MovingDude::TargetPoint)
        .Field("Moving", &MovingDude::Moving)
        .Field("TimeToMove", &MovingDude::TimeToMove)
        .Field("RandomNames", &MovingDude::RandomNames)
        .Field("TextComponent", &MovingDude::TextComponent);
}

// Falls back to this object when Dude names nothing, so callers can dereference the result without
// a check.
scene::TransformRef MovingDude::Person() const {
    ObstacleViewComponent* dude = Dude.Get();
    return dude ? scene::TransformRef(&dude->Object()) : scene::TransformRef(&Object());
}

void MovingDude::OnStart() {
    if (RandomNames.empty()) {
        // Authored content without names: the label keeps what it shows.
        Log::Error(Format("MovingDude on \"%s\": RandomNames is empty; the name label is left as it is",
                          Object().Name().c_str()));
    } else {
        const int pick = Random::Range(0, static_cast<int>(RandomNames.size()));
        if (ui::TextLabel* label = TextComponent.Get()) label->Text = RandomNames[static_cast<size_t>(pick)];
    }
    // Touched before its first frame: it has stopped already.
    if (!Moving || _touched) return;
    const scene::Transform* target = TargetPoint.Get();
    if (!target) {
        Log::Warning(
            Format("MovingDude on \"%s\": Moving is set but TargetPoint names nothing; it stands still",
                   Object().Name().c_str()));
        return;
    }
    // Both ends are read as positions here, so the patrol keeps to them even if TargetPoint moves
    // later.
    _startPosition = Person().Get()->Position();
    _sequence = StartPatrol(Person(), _startPosition, target->Position(), TimeToMove);
    if (ObstacleViewComponent* dude = Dude.Get()) dude->StartMoving();
}

void MovingDude::OnTriggerBegin(const scene::TriggerContact& contact) {
    _touched = true;
    if (ObstacleViewComponent* dude = Dude.Get()) dude->ShowCollision();
    // The patrol has to end before the turn starts, or both would drive the same rotation. This
    // also runs when no patrol was started.
    _sequence.Kill();
    if (const scene::SceneObject* other = contact.Other.Get())
        TurnToward(Person(), other->GetTransform().Position());
}

} // namespace wh::game::hazards
