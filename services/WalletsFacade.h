// Owns the wallets of the currency module: wallet i has id i. Player and any wallet from id 3 on are
// loaded from the preferences when the facade is built; RoundReward and OfflineEarnings start at 0 on
// every construction although their changes are saved (Load() brings the stored values in).
#pragma once

#include "engine/ecs/World.h"
#include "services/Wallet.h"
#include "services/WalletType.h"

#include <cstdint>
#include <span>
#include <vector>

namespace wh::services {

class WalletsFacade {
public:
    static constexpr int32_t NamedWallets = 3; // Player, RoundReward, OfflineEarnings

    // `amount` wallets, unbound or bound to `world`. `amount` below NamedWallets is a caller error.
    explicit WalletsFacade(int32_t amount);
    WalletsFacade(int32_t amount, ecs::World& world);
    // One facade per set of keys: a copy would write the same keys behind the other's back.
    WalletsFacade(const WalletsFacade&) = delete;
    WalletsFacade& operator=(const WalletsFacade&) = delete;

    Wallet& Player() { return Get(WalletType::Player); }
    Wallet& RoundReward() { return Get(WalletType::RoundReward); }
    Wallet& OfflineEarnings() { return Get(WalletType::OfflineEarnings); }
    // `type` must be below the number of wallets.
    Wallet& Get(WalletType type);
    const Wallet& Get(WalletType type) const;
    std::span<Wallet> Wallets() { return _wallets; }
    std::span<const Wallet> Wallets() const { return _wallets; }

    // Binds every wallet to `world`, replacing any earlier world.
    void BindWorld(ecs::World& world);
    void Save();
    // Every wallet, RoundReward and OfflineEarnings included.
    void Load();

    void AddRoundReward(int32_t amount);
    // Moves the whole OfflineEarnings amount into Player (Player is written first).
    void ConsumeOfflineEarnings();
    // Adds RoundReward to Player; RoundReward is kept until ClearReward().
    void TransitRewardToPlayer();
    void ClearReward();

private:
    WalletsFacade(int32_t amount, ecs::World* world);

    std::vector<Wallet> _wallets; // length fixed at construction
};

} // namespace wh::services
