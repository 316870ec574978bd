#include "game/hazards/HighwaySystem.h"

#include "engine/scene/Transform.h"
#include "game/hazards/CarPool.h"

#include <cstddef>
#include <limits>
#include <optional>

namespace wh::game::hazards {

void HighwaySystem::Run() {
    if (!_losers.IsEmpty()) return;
    const float deltaTime = _time->DeltaTime;
    for (int i : _highways) {
        Highway& highway = _highways.Get1(i);
        if (!highway.CarsSpawned) {
            FillRoad(highway);
            continue;
        }
        Drive(highway, deltaTime * highway.CarSpeed);
    }
}

void FillRoad(Highway& highway) {
    if (highway.DistToDespawnPoint > 0) {
        for (float d = 0; d < highway.DistToDespawnPoint; d += highway.DistanceBetweenCars)
            if (!PutFirstPoolCarOnRoad(highway, highway.SpawnPoint + highway.DirToDespawnPoint * d)) break;
    }
    highway.CarsSpawned = true;
}

void Drive(Highway& highway, float step) {
    const Vector3 move = highway.DirToDespawnPoint * step;
    float nearest = std::numeric_limits<float>::max();
    std::optional<std::size_t> leaving;
    for (std::size_t i = 0; i < highway.CarsOnRoad.size(); ++i) {
        physics::Rigidbody* car = highway.CarsOnRoad[i].Get();
        if (!car) continue; // its level is being torn down
        scene::Transform& t = car->GetTransform();
        const Vector3 position = t.Position() + move;
        t.SetPosition(position);
        const Vector3 level{position.x, highway.SpawnPoint.y, position.z};
        const float distance = glm::distance(level, highway.SpawnPoint);
        if (distance < nearest) nearest = distance;
        // The last car past the end leaves; any other one leaves in a later frame.
        if (distance >= highway.DistToDespawnPoint) leaving = i;
    }
    if (leaving) ReturnCarToPool(highway, *leaving);
    // An empty pool skips this spawn: the gap at the spawn point grows until a car has come back.
    if (nearest > highway.DistanceBetweenCars) PutFirstPoolCarOnRoad(highway, highway.SpawnPoint);
}

} // namespace wh::game::hazards
