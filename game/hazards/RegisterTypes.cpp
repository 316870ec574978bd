#include "game/hazards/RegisterTypes.h"

#include "game/hazards/CarViewComponent.h"
#include "game/hazards/CrashingEffect.h"
#include "game/hazards/HighwayViewComponent.h"
#include "game/hazards/MovingDude.h"
#include "game/hazards/MovingNurse.h"
#include "game/hazards/NurseViewComponent.h"
#include "game/hazards/ObstacleViewComponent.h"
#include "game/hazards/PlayerColliderViewComponent.h"
#include "game/hazards/RagdollTilt.h"

namespace wh::game::hazards {

void RegisterTypes(serial::Registry& r) {
    r.Behaviour<CarViewComponent>("CarViewComponent");
    r.Behaviour<HighwayViewComponent>("HighwayViewComponent");
    r.Behaviour<NurseViewComponent>("NurseViewComponent");
    r.Behaviour<MovingNurse>("MovingNurse");
    r.Behaviour<ObstacleViewComponent>("ObstacleViewComponent");
    r.Behaviour<MovingDude>("MovingDude");
    r.Behaviour<CrashingEffect>("CrashingEffect");
    r.Behaviour<PlayerColliderViewComponent>("PlayerColliderViewComponent");
    r.Behaviour<RagdollTilt>("RagdollTilt");
}

} // namespace wh::game::hazards
