// Moves a highway's cars between its pool and its road. A car is hidden or shown only by its parent (the
// pool folder is switched off), never created or destroyed; each move keeps the car's world rotation.
#pragma once

#include "engine/core/Math.h"
#include "game/hazards/HighwayComponents.h"

#include <cstddef>

namespace wh::game::hazards {

// Takes the pool's first car to the end of the road, under the road folder, at `position`. Returns false,
// changing nothing, when the pool is empty.
bool PutFirstPoolCarOnRoad(Highway& highway, const Vector3& position);

// Sends the road's car at `roadIndex` to the end of the pool, under the pool folder.
void ReturnCarToPool(Highway& highway, std::size_t roadIndex);

} // namespace wh::game::hazards
