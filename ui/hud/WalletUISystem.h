// Refreshes every wallet label on the screens, all together, in a frame in which a wallet changed or the
// screens asked for a refresh.
#pragma once

#include "engine/ecs/Ecs.h"
#include "services/CurrencyChangedSignal.h"
#include "services/WalletsFacade.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/WalletUI.h"

namespace wh::hud {

class WalletUISystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_signal)(_view)(_uiUpdate)(_wallets); }
    void Run() override;
    std::string Name() const override { return "WalletUISystem"; }

private:
    ecs::Filter<ecs::Inc<services::CurrencyChangedSignal>> _signal;
    ecs::Filter<ecs::Inc<WalletUIView>> _view;
    ecs::Filter<ecs::Inc<uicore::UIUpdate>> _uiUpdate;
    services::WalletsFacade* _wallets = nullptr;
};

} // namespace wh::hud
