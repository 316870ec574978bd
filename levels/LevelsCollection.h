// The ordered list of level addresses and the rule that picks an entry for a level number past its end.
#pragma once

#include "engine/serial/Registry.h"
#include "levels/RandomIDShuffle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wh::levels {

enum class OverfillStrategy : int32_t { Loop = 0, PureRandom = 1, Shuffled = 2 };

class LevelsCollection : public serial::StoredAsset {
public:
    static constexpr const char* ShuffleSaveKey = "levels_collection_a";

    // Builds the persisted shuffle; call before the first Get. An empty list is reported here.
    void Init();

    // The address for level number `id` (>= 0). The first pass through the list is in authored order.
    // Empty when the list is empty.
    std::string Get(int32_t id);
    std::string GetWithRandomOverFill(int32_t id) const;
    std::string GetWithShuffle(int32_t id);
    std::string GetRandom() const;

    int32_t Count() const { return static_cast<int32_t>(Levels.size()); }
    RandomIDShuffle* Shuffle() const { return randomIDShuffle.get(); }

    static void Reflect(serial::TypeInfo<LevelsCollection>& t);

    OverfillStrategy _overfillStrategy = OverfillStrategy::Loop;
    int32_t _shuffleStartId = 0; // entries before it are played once only; 0 to kMaxLevelIndex
    static constexpr int32_t kMaxLevelIndex = 100000;
    std::vector<std::string> Levels;
    std::unique_ptr<RandomIDShuffle> randomIDShuffle; // run-time only

private:
    std::string Entry(int32_t index) const;
};

} // namespace wh::levels
