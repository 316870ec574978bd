#include "services/CurrencyProvider.h"

#include "app/MonoContainer.h"
#include "services/CurrencyChangedSignal.h"
#include "services/WalletsFacade.h"

namespace wh::services {

namespace {
// Holds the provider's own facade when there is no application container: it lives as long as the
// pipeline that holds the group.
class WalletsFacadeOwner : public ecs::ISystem {
public:
    explicit WalletsFacadeOwner(ecs::World& world) : Facade(WalletsFacade::NamedWallets, world) {}
    std::string Name() const override { return "WalletsFacadeOwner"; }
    WalletsFacade Facade;
};

WalletsFacade* ApplicationWallets() {
    app::AppContainer* container = app::AppContainer::Instance();
    if (!container || !container->InnerContainer()) return nullptr; // none, or still installing
    WalletsFacade* wallets = nullptr;
    // A binding of an empty value counts as found by the look-up but gives nothing to use.
    return container->SafeGetComponent(wallets) ? wallets : nullptr;
}
} // namespace

std::unique_ptr<ecs::Systems> CurrencyProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                           ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, "currency");
    WalletsFacade* wallets = ApplicationWallets();
    if (wallets) {
        wallets->BindWorld(world);
    } else {
        auto owner = std::make_unique<WalletsFacadeOwner>(world);
        wallets = &owner->Facade;
        group->Add(std::move(owner));
    }
    mainSystems.Inject(*wallets);
    endFrame.OneFrame<CurrencyChangedSignal>();
    return group;
}

} // namespace wh::services
