#include "game/hazards/RegisterTypes.h"

#include "game/hazards/CarViewComponent.h"
#include "game/hazards/HighwayViewComponent.h"

namespace wh::game::hazards {

void RegisterTypes(serial::Registry& r) {
    r.Behaviour<CarViewComponent>("CarViewComponent");
    r.Behaviour<HighwayViewComponent>("HighwayViewComponent");
}

} // namespace wh::game::hazards
