// A screen label that shows one wallet's amount (the round's reward on the result screen): registered with
// the world when its screen is set up, and refreshed by WalletUISystem.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Graphic.h"
#include "services/WalletType.h"
#include "ui/AUIEntity.h"

namespace wh::hud {

class WalletUI : public uicore::AUIEntity {
public:
    std::string_view TypeName() const override { return "WalletUI"; }
    // Creates an entity with a WalletUIView of this label; the screen's entity is not used.
    void Init(ecs::World& world, ecs::Entity screen) override;

    services::WalletType Wallet = services::WalletType::Player;
    scene::Ref<ui::TextLabel> Text;
};

// On the registration entity of a WalletUI.
struct WalletUIView {
    scene::Ref<WalletUI> View;
};

} // namespace wh::hud
