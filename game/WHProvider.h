// The game's systems provider: builds the group "WHGame" with the game's systems in their fixed order
// and gives them the tuning asset and a fresh per-run data holder.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/serial/Registry.h"
#include "game/core/GameConfig.h"

namespace wh::game {

class WHProvider : public serial::StoredAsset, public app::ISystemsProvider {
public:
    static constexpr const char* MissingContainerWarning =
        "<color=darkblue>CommonTemplate:</color> App container not initialized, resolved via init scene "
        "load\n"
        "Knowledge base: \"Starting the game scene without the init scene\" "
        "(wiki/common-template/app-container)";

    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;

    static void Reflect(serial::TypeInfo<WHProvider>& t);

    serial::AssetRef<GameConfig> gameConfig;

private:
    GameConfig _fallbackConfig; // used, after an error, when the asset names no GameConfig
};

// Appends the game's systems to `group` in their fixed order. The order decides which system sees which
// one-frame signal, so new systems go in at their numbered position.
void AddGameSystems(ecs::Systems& group);

} // namespace wh::game
