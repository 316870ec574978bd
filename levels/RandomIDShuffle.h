// A persisted permutation of the indices 0 .. amount - 1, served in cycles. Only the last served pair
// (index, offset) is stored: after a restart the index served last gives the same offset again, and the
// rest of that cycle follows a fresh random order.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace wh::levels {

class RandomIDShuffle {
public:
    static constexpr const char* LAST_ID_VALUE_SAVE_KEY = "M_LS_SHUFFLE_last_id_value_";
    static constexpr const char* LAST_VALUE_SAVE_KEY = "M_LS_SHUFFLE_last_value_";

    // `amount` >= 1. Restores the stored position when there is one, else draws a fresh order.
    RandomIDShuffle(std::string saveKey, int32_t amount);

    // The entry offset for shuffle index `id`; a new index that is a multiple of the amount starts a new
    // cycle. Every call stores and flushes the position.
    int32_t Get(int32_t id);
    void Shuffle();
    void Load();
    void Save();
    bool HasSave() const;

    int32_t Amount() const { return static_cast<int32_t>(IDS.size()); }
    std::string IdKey() const { return LAST_ID_VALUE_SAVE_KEY + _saveKey; }
    std::string ValueKey() const { return LAST_VALUE_SAVE_KEY + _saveKey; }

    int32_t Current = 0;
    std::vector<int32_t> IDS;

private:
    int32_t Slot(int32_t id) const;

    std::string _saveKey;
};

} // namespace wh::levels
