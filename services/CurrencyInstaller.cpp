/*
 * Builds the application's wallet facade during installation and hands its ownership to the
 * container.
 */
#include "services/CurrencyInstaller.h"

#include "engine/core/Log.h"
#include "services/WalletsFacade.h"

#include <memory>

namespace wh::services {

void CurrencyInstaller::Install(app::IContainer& container) {
    int32_t total = _totalWallets;
    // A count of 2 against three named wallets is logged and raised to 3, so that every named
    // wallet exists.
    if (total < WalletsFacade::NamedWallets) {
        Log::Error(
            Format("CurrencyInstaller: _totalWallets is %d, fewer than the %d named wallets; %d are made",
                   total, WalletsFacade::NamedWallets, WalletsFacade::NamedWallets));
        total = WalletsFacade::NamedWallets;
    }
    // The binding owns the facade, so it lives as long as the application's container.
    container.Bind<WalletsFacade>(std::make_shared<WalletsFacade>(total));
}

void CurrencyInstaller::Reflect(serial::TypeInfo<CurrencyInstaller>& t) {
    // The range starts at 0, so a count below the named wallets still lies within it and is left
    // for Install to raise.
    t.Field("_totalWallets", &CurrencyInstaller::_totalWallets,
            serial::IntegerRange{0, 256, "a wallet count"});
}

} // namespace wh::services
