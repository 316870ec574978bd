// The group of the analytics dispatcher. The game scene lists it after the game's own provider, so that
// the dispatcher sees every state entry made inside the pipeline.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/serial/Registry.h"

namespace wh::flow {

class AnalyticsProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
};

} // namespace wh::flow
