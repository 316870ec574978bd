/*
 * Chooses a level address for a level number. Get dispatches on _overfillStrategy: looping wraps
 * the number round the list, while the other two strategies use the authored order inside the list
 * and a random or shuffled pick outside it. The shuffle covers only the entries from
 * _shuffleStartId on, so its results are shifted back by that start.
 */
#include "levels/LevelsCollection.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace wh::levels {

void LevelsCollection::Init() {
    const int32_t count = Count();
    if (count == 0) {
        // No order can be formed: report the asset so the designer can fix it; Get then yields no address.
        const std::string where = Address().empty() ? AssetName() : "assets/" + Address() + ".json";
        Log::Error(Format("%s: LevelsCollection '%s': Levels is empty; add at least one level address",
                          where.c_str(), AssetName().c_str()));
        randomIDShuffle.reset();
        return;
    }
    // In a wider type: a start set in code (files are bounded) must not overflow the difference.
    if (int64_t{count} - _shuffleStartId <= 0 || _shuffleStartId < 0) _shuffleStartId = 0;
    // With 10 levels and a start of 3, the shuffle covers 7 offsets, 0 standing for Levels[3].
    randomIDShuffle = std::make_unique<RandomIDShuffle>(ShuffleSaveKey, count - _shuffleStartId);
}

// Wraps the index in both directions: with 5 levels, 7 gives entry 2 and -1 gives entry 4. The
// list must not be empty, since count is the divisor; callers check that first.
std::string LevelsCollection::Entry(int32_t index) const {
    const int32_t count = Count();
    const int32_t m = index % count;
    return Levels[static_cast<size_t>(m < 0 ? m + count : m)];
}

std::string LevelsCollection::Get(int32_t id) {
    if (Levels.empty()) return {};
    switch (_overfillStrategy) {
    case OverfillStrategy::PureRandom:
        return GetWithRandomOverFill(id);
    case OverfillStrategy::Shuffled:
        return GetWithShuffle(id);
    default:
        return Entry(id);
    }
}

std::string LevelsCollection::GetWithRandomOverFill(int32_t id) const {
    if (Levels.empty()) return {};
    if (id >= 0 && id < Count()) return Levels[static_cast<size_t>(id)];
    return GetRandom();
}

std::string LevelsCollection::GetWithShuffle(int32_t id) {
    if (Levels.empty()) return {};
    if (id >= 0 && id < Count()) return Levels[static_cast<size_t>(id)];
    // Init may reset _shuffleStartId, so it has to run before the start is used below.
    if (!randomIDShuffle) Init();
    // With 5 levels and a start of 2, id 6 gives n = 4; if the shuffle returns 0, the level is
    // Entry(2). An id below the start is passed on unshifted.
    const int32_t n = id >= _shuffleStartId ? id - _shuffleStartId : id;
    const int32_t offset = randomIDShuffle->Get(n);
    return Entry(offset + _shuffleStartId);
}

std::string LevelsCollection::GetRandom() const {
    if (Levels.empty()) return {};
    return Levels[static_cast<size_t>(Random::Range(0, Count()))];
}

void LevelsCollection::Reflect(serial::TypeInfo<LevelsCollection>& t) {
    t.Field("_overfillStrategy", &LevelsCollection::_overfillStrategy);
    t.Field("_shuffleStartId", &LevelsCollection::_shuffleStartId,
            serial::IntegerRange{0, kMaxLevelIndex, "a level index"});
    t.Field("Levels", &LevelsCollection::Levels);
}

} // namespace wh::levels
