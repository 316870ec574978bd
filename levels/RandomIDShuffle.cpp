#include "levels/RandomIDShuffle.h"

#include "engine/core/Assert.h"
#include "engine/core/Random.h"
#include "engine/prefs/Prefs.h"

#include <utility>

namespace wh::levels {

RandomIDShuffle::RandomIDShuffle(std::string saveKey, int32_t amount) : _saveKey(std::move(saveKey)) {
    WH_ASSERT(amount >= 1, "a shuffle needs at least one entry");
    const bool hasSave = HasSave();
    IDS.resize(static_cast<size_t>(amount));
    for (int32_t i = 0; i < amount; ++i) IDS[static_cast<size_t>(i)] = i;
    if (hasSave)
        Load();
    else
        Shuffle();
}

// Index modulo the amount, kept non-negative for a negative stored index.
int32_t RandomIDShuffle::Slot(int32_t id) const {
    const int32_t amount = Amount();
    const int32_t m = id % amount;
    return m < 0 ? m + amount : m;
}

void RandomIDShuffle::Shuffle() {
    const int32_t amount = Amount();
    const int32_t last = IDS[static_cast<size_t>(amount - 1)];
    // Each position swaps with any position, the visited ones included.
    for (int32_t i = 0; i < amount; ++i) {
        const int32_t r = Random::Range(0, amount);
        std::swap(IDS[static_cast<size_t>(i)], IDS[static_cast<size_t>(r)]);
    }
    // A new cycle never opens with the entry that closed the previous one.
    if (IDS[0] == last) std::swap(IDS[0], IDS[static_cast<size_t>(amount - 1)]);
}

int32_t RandomIDShuffle::Get(int32_t id) {
    if (id != Current && Slot(id) == 0) Shuffle();
    Current = id;
    Save();
    return IDS[static_cast<size_t>(Slot(Current))];
}

void RandomIDShuffle::Save() {
    prefs::Prefs::SetInt(IdKey(), Current);
    prefs::Prefs::SetInt(ValueKey(), IDS[static_cast<size_t>(Slot(Current))]);
    prefs::Prefs::Save();
}

bool RandomIDShuffle::HasSave() const {
    return prefs::Prefs::HasKey(IdKey()) && prefs::Prefs::HasKey(ValueKey());
}

void RandomIDShuffle::Load() {
    const int32_t lastIndex = prefs::Prefs::GetInt(IdKey(), 0);
    const int32_t lastOffset = prefs::Prefs::GetInt(ValueKey(), 0);
    Shuffle();
    for (size_t i = 0; i < IDS.size(); ++i) {
        if (IDS[i] != lastOffset) continue;
        // Put the stored offset where the stored index looks it up.
        std::swap(IDS[i], IDS[static_cast<size_t>(Slot(lastIndex))]);
        Current = lastIndex;
        return;
    }
    // The stored offset no longer exists (the collection shrank): the fresh order stands, from the start.
    Current = 0;
}

} // namespace wh::levels
