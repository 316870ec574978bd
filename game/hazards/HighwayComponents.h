// The records of highway traffic: a highway with its fixed set of cars, and the tag of a car.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Handle.h"

#include <vector>

namespace wh::game::hazards {

// A stream of cars crossing the road. Every car of the highway is in exactly one of the two lists; the
// lists are reserved for all of them, so moving a car between them never allocates.
struct Highway {
    float CarSpeed = 0;            // units per second
    float DistanceBetweenCars = 0; // along the direction of travel
    Vector3 SpawnPoint{0, 0, 0};
    Vector3 DirToDespawnPoint{0, 0, 0}; // unit direction of travel
    float DistToDespawnPoint = 0;       // from the spawn point, where a car leaves
    scene::TransformRef CarsPoolFolder; // switched off: idle cars are hidden
    scene::TransformRef CarsOnRoadFolder;
    std::vector<scene::Ref<physics::Rigidbody>> CarsPool;   // idle cars, first in first out
    std::vector<scene::Ref<physics::Rigidbody>> CarsOnRoad; // driving cars, in the order they entered
    bool CarsSpawned = false;                               // false until the first fill of the road
};

// Marks a car's entity.
struct Car {};

} // namespace wh::game::hazards
