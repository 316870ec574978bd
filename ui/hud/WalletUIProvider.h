// Provides the "currencyUI" group: the wallet labels' refresh. The wallets' own "currency" group cannot
// hold it (the services below the screens know no screen), so this group stands right after it in the
// scene's list of providers, which puts the refresh where the currency group would run it.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/serial/Registry.h"

namespace wh::hud {

class WalletUIProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
};

} // namespace wh::hud
