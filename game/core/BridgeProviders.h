// Providers that only register the scene bridge with the pipeline: the contact reports' removal, and
// the (empty) view hub group.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/serial/Registry.h"

namespace wh::game {

// An empty group named after the asset; Collidied and Triggered last one run of the pipeline. Applies its
// physics settings (the layer matrix above all) to the physics world as the pipeline is built.
class UPhysicsProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
    static void Reflect(serial::TypeInfo<UPhysicsProvider>& t);

    serial::AssetRef<physics::PhysicsSettings> Settings; // optional: without it the world keeps its own
};

// An empty group named after the asset.
class ViewHubProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
};

} // namespace wh::game
