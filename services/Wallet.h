// One money amount, kept in the preferences under "c_wallet_" + its id and saved on every change. A wallet
// bound to a world announces each change there with a CurrencyChangedSignal entity.
#pragma once

#include "engine/ecs/World.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wh::services {

class Wallet {
public:
    static constexpr std::string_view WALLET_SAVE_KEY = "c_wallet_";

    // Neither form loads.
    explicit Wallet(int32_t id);
    Wallet(ecs::World& world, int32_t id);

    int32_t ID() const { return _id; }
    int32_t Amount() const { return _amount; }
    // Unconditional: the same value again still announces a change and writes to storage.
    void SetAmount(int32_t value);

    // Writes the amount under the wallet's key and flushes the preferences at once.
    void Save();
    // Reads the amount (0 when the key is missing); announces nothing and writes nothing.
    void Load();
    // Moves the whole amount into `target`: the target is set first (to its amount plus this one), then
    // this wallet to 0; two ordinary writes. Moving a wallet into itself changes nothing.
    void TransitAll(Wallet& target);

    // The wallet only refers to the world. A world destroyed since (a scene reloaded) reads as unbound,
    // so a change made before the next binding is saved but not announced.
    void SetWorld(ecs::World& world) { _worldSerial = world.Serial(); }
    ecs::World* BoundWorld() const;
    const std::string& SaveKey() const { return _saveKey; }

private:
    int32_t _amount = 0;
    int32_t _id;
    uint32_t _worldSerial = 0; // 0: unbound
    std::string _saveKey;      // built once, so a change allocates nothing
};

} // namespace wh::services
