// Providers that only register the scene bridge with the pipeline: the contact reports' removal, and
// the (empty) view hub group.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/serial/Registry.h"

namespace wh::game {

// An empty group named after the asset; Collidied and Triggered last one run of the pipeline.
class UPhysicsProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
};

// An empty group named after the asset.
class ViewHubProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
};

} // namespace wh::game
