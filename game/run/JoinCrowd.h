// A girl joins the crowd (when her pedestal has been paid for): her scene object goes under a free slot of
// the crowd, keeping where she stands, and she starts walking to her side's gathering point; the crowd's
// moving system walks her on from there to the slot.
//
// Slots are given out in order on each side and never given back during a level. When the side asked for
// has no free slot she takes the other side's next slot; when neither has one she goes under the asked
// side's gathering point, so that she walks there and follows the crowd from that point.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/RunComponents.h"

namespace wh::game::run {

struct CrowdPlace {
    bool Left = false;   // the side she joined
    bool InSlot = false; // false: every slot was taken and she follows from the gathering point
};

// `girl` must carry Girl and UnityView and must not have joined before.
CrowdPlace JoinCrowd(ecs::Entity girl, GirlsCrowd& crowd, bool preferLeft);

} // namespace wh::game::run
