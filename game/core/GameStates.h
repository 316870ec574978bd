// The game's own states, next to the flow module's general ones.
#pragma once

namespace wh::game {

struct RoundBarrierState {}; // the player is at the round barrier
struct RoundFinishState {};  // the player is in the finish area: finish walk and sprint race

} // namespace wh::game
