// Application installer of the wallets: one facade for the whole application, unbound, bound in the
// container so that the same wallets survive scene changes.
#pragma once

#include "app/Installers.h"

#include <cstdint>

namespace wh::services {

class CurrencyInstaller : public app::ASOInstaller {
public:
    static void Reflect(serial::TypeInfo<CurrencyInstaller>& t);
    void Install(app::IContainer& container) override;

    // At least WalletsFacade::NamedWallets; a smaller value is reported and raised to it.
    int32_t _totalWallets = 3;
};

} // namespace wh::services
