/*
 * Turns a highway's authored fields into a Highway component on its entity. The geometry is worked
 * out once, from this object's right axis and the crossing point, and stored as a spawn point, a
 * direction and a length, so moving the objects later does not move the highway. The car list and
 * folders are handed over in the same step, with an empty road for the first fill to work on.
 */
#include "game/hazards/HighwayViewComponent.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/hazards/HighwayComponents.h"

namespace wh::game::hazards {

void HighwayViewComponent::Reflect(serial::TypeInfo<HighwayViewComponent>& t) {
    using serial::NumberRange;
    // The spacing may not be zero, because the first fill steps along the road by it. A negative
    // speed is accepted.
    t.Field("CarSpeed", &HighwayViewComponent::CarSpeed, NumberRange{-1000, 1000, "a speed"})
        .Field("DistanceBetweenCars", &HighwayViewComponent::DistanceBetweenCars,
               NumberRange{0.1, 10000, "a distance in metres"})
        .Field("CarsPool", &HighwayViewComponent::CarsPool)
        .Field("Road", &HighwayViewComponent::Road)
        .Field("SpawnDistance", &HighwayViewComponent::SpawnDistance,
               NumberRange{0, 100000, "a distance in metres"})
        .Field("CarsPoolFolder", &HighwayViewComponent::CarsPoolFolder)
        .Field("CarsOnRoadFolder", &HighwayViewComponent::CarsOnRoadFolder);
}

void HighwayViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    // A missing folder only warns; the unset reference is still passed on to the Highway below.
    if (!CarsPoolFolder || !CarsOnRoadFolder)
        Log::Warning(
            Format("highway \"%s\": a car folder is missing; its cars stay where they hang when they "
                   "enter or leave the road",
                   Object().Name().c_str()));
    if (scene::Transform* folder = CarsPoolFolder.Get()) folder->Object().SetActive(false);

    const scene::Transform& own = GetTransform();
    const Vector3 right = own.Right();
    // Without a Road the highway crosses at its own position.
    const scene::SceneObject* road = Road.Get();
    const Vector3 crossing = road ? road->GetTransform().Position() : own.Position();

    Highway& highway = ecsEntity.Get<Highway>();
    highway.CarSpeed = CarSpeed;
    highway.DistanceBetweenCars = DistanceBetweenCars;
    // With the crossing at x = 0, right along +x and SpawnDistance 50, cars start at x = 50, head
    // toward -x and leave after 100 units, at x = -50.
    highway.SpawnPoint = crossing + right * SpawnDistance;
    highway.DirToDespawnPoint = -right;
    highway.DistToDespawnPoint = 2 * SpawnDistance;
    highway.CarsPoolFolder = CarsPoolFolder;
    highway.CarsOnRoadFolder = CarsOnRoadFolder;
    highway.CarsPool = CarsPool;
    highway.CarsOnRoad.clear();
    // Every car can be on the road at once: moving cars between the lists never allocates.
    highway.CarsPool.reserve(CarsPool.size());
    highway.CarsOnRoad.reserve(CarsPool.size());
    highway.CarsSpawned = false;
}

} // namespace wh::game::hazards
