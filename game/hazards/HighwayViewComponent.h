// A highway crossing the road. Its own right direction is the highway's axis: cars enter SpawnDistance to
// the right of Road and leave the same distance to its left.
#pragma once

#include "engine/physics/Rigidbody.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <vector>

namespace wh::game::hazards {

class HighwayViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "HighwayViewComponent"; }
    static void Reflect(serial::TypeInfo<HighwayViewComponent>& t);

    // Switches the pool folder off and puts the Highway, still empty, on the entity.
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;

    float CarSpeed = 0;
    float DistanceBetweenCars = 0;
    std::vector<scene::Ref<physics::Rigidbody>> CarsPool; // the highway's cars; must outnumber the cars
                                                          // that fit on the road at the spacing
    scene::ObjectRef Road;                                // where the highway crosses the road
    float SpawnDistance = 0;
    scene::TransformRef CarsPoolFolder;
    scene::TransformRef CarsOnRoadFolder;
};

} // namespace wh::game::hazards
