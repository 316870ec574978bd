// The wallets of the currency module; a value is the wallet's index in the facade and its id.
#pragma once

#include <cstdint>

namespace wh::services {

enum class WalletType : int32_t {
    Player = 0,          // the player's own money
    RoundReward = 1,     // money of the current round, added to the player's when the round is completed
    OfflineEarnings = 2, // kept apart until consumed into the player's wallet
};

} // namespace wh::services
