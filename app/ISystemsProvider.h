// What EcsStartup asks of each entry of its provider lists: a fresh system group per call.
#pragma once

#include "engine/ecs/Ecs.h"

#include <memory>

namespace wh::app {

struct ISystemsProvider {
    virtual ~ISystemsProvider() = default;
    // Builds a new group for `world`. The provider may register one-frame types on `endFrame` and inject
    // shared objects into `mainSystems` (they reach every group of the pipeline); it does not add its group
    // to the pipeline, the caller does.
    virtual std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                     ecs::Systems& mainSystems) = 0;
};

} // namespace wh::app
