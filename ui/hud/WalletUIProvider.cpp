/*
 * Builds a group holding only WalletUISystem and passes its ownership to the caller; the other two
 * groups are not used.
 */
#include "ui/hud/WalletUIProvider.h"

#include "ui/hud/WalletUISystem.h"

namespace wh::hud {

std::unique_ptr<ecs::Systems> WalletUIProvider::GetSystems(ecs::World& world, ecs::Systems&, ecs::Systems&) {
    auto group = std::make_unique<ecs::Systems>(world, "currencyUI");
    group->Add<WalletUISystem>();
    return group;
}

} // namespace wh::hud
