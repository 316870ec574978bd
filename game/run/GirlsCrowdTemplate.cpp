/*
 * Hands the crowd's slots, gathering points and walker to its entity when the crowd spawns.
 * JoinCrowd later gives out places from the GirlsCrowd filled here, and the movement systems reach
 * the walker through SplineFollowerRef.
 */
#include "game/run/GirlsCrowdTemplate.h"

#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"

namespace wh::game::run {

void GirlsCrowdTemplate::OnSpawn(ecs::Entity entity, ecs::World& world) {
    ViewElement::OnSpawn(entity, world);
    GirlsCrowd& crowd = world.Get<GirlsCrowd>(entity);
    crowd.LeftPositions = LeftPositions;
    crowd.RightPositions = RightPositions;
    crowd.LeftWalkAroundPoint = LeftWalkAroundPoint;
    crowd.RightWalkAroundPoint = RightWalkAroundPoint;
    // JoinCrowd only ever counts these up, so a newly spawned crowd has to start both sides at
    // their first slot.
    crowd.LeftIndex = 0;
    crowd.RightIndex = 0;
    world.Get<SplineFollowerRef>(entity).Value = SplineFollower;
}

void GirlsCrowdTemplate::Reflect(serial::TypeInfo<GirlsCrowdTemplate>& t) {
    t.Base<ViewElement>()
        .Field("LeftPositions", &GirlsCrowdTemplate::LeftPositions)
        .Field("RightPositions", &GirlsCrowdTemplate::RightPositions)
        .Field("LeftWalkAroundPoint", &GirlsCrowdTemplate::LeftWalkAroundPoint)
        .Field("RightWalkAroundPoint", &GirlsCrowdTemplate::RightWalkAroundPoint)
        .Field("SplineFollower", &GirlsCrowdTemplate::SplineFollower);
}

} // namespace wh::game::run
