// Provides the "currency" group: binds the application's wallets (or, without an application container,
// a three-wallet facade of its own) to the world and injects them into the main pipeline.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/serial/Registry.h"

namespace wh::services {

class CurrencyProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
};

} // namespace wh::services
