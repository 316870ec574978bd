#include "game/core/BridgeProviders.h"

#include "game/core/ViewComponents.h"

namespace wh::game {

std::unique_ptr<ecs::Systems> UPhysicsProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                           ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, AssetName());
    endFrame.OneFrame<Collidied>();
    endFrame.OneFrame<Triggered>();
    return group;
}

std::unique_ptr<ecs::Systems> ViewHubProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                          ecs::Systems& mainSystems) {
    return std::make_unique<ecs::Systems>(world, AssetName());
}

} // namespace wh::game
