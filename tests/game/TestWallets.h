// The wallets the state handlers of a hand-built game pipeline need, as the currency provider injects them
// into the main pipeline: one unbound facade shared by the tests of a program.
#pragma once

#include "services/WalletsFacade.h"

namespace wh::game::testing {

inline services::WalletsFacade& TestWallets() {
    static services::WalletsFacade wallets(services::WalletsFacade::NamedWallets);
    return wallets;
}

} // namespace wh::game::testing
