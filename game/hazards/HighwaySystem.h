// Drives every highway's cars across the road: lays out the first row, moves the cars along the highway
// each frame, sends a car that has driven far enough back to the pool and brings a new one in at the spawn
// point. While anybody has lost, all traffic stands still.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "game/core/SharedComponents.h"
#include "game/hazards/HighwayComponents.h"

namespace wh::game::hazards {

class HighwaySystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_highways)(_losers)(_time); }
    void Run() override;
    std::string Name() const override { return "HighwaySystem"; }

private:
    ecs::Filter<ecs::Inc<Highway>> _highways;
    ecs::Filter<ecs::Inc<Loser>> _losers;
    app::TimeService* _time = nullptr;
};

// The first fill of a highway's road: cars from the pool at the spawn point and every DistanceBetweenCars
// after it, short of DistToDespawnPoint. Nothing moves.
void FillRoad(Highway& highway);

// One frame of driving `step` units along the highway: at most one car leaves, at most one enters.
void Drive(Highway& highway, float step);

} // namespace wh::game::hazards
