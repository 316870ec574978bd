/*
 * Publishes the label on a new entity through its WalletUIView.
 */
#include "ui/hud/WalletUI.h"

namespace wh::hud {

void WalletUI::Init(ecs::World& world, ecs::Entity) {
    world.Get<WalletUIView>(world.NewEntity()).View = this;
}

} // namespace wh::hud
