// The girls' records live in game/core, where the round's end reads them too; the run names them here.
#pragma once

#include "game/core/GirlComponents.h"

namespace wh::game::run {

using game::FollowingTag;
using game::Girl;
using game::GoingToPointTag;
using game::WalkAround;

} // namespace wh::game::run
