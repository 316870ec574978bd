#include "game/run/LevelDataFillingSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace wh::game::run {

void LevelDataFillingSystem::Run() {
    if (_levelSpawnedSignal.IsEmpty()) return;
    for (int i : _levelData) {
        // Summed in 64 bits and held at the largest int, so that many large amounts cannot wrap negative.
        int64_t moneyOnLevel = 0;
        for (int j : _moneyObjects) moneyOnLevel += std::max(_moneyObjects.Get1(j).Value, 0);
        moneyOnLevel = std::min<int64_t>(moneyOnLevel, std::numeric_limits<int32_t>::max());
        const ecs::Entity level = _levelData.GetEntity(i);
        _levelDataHolder->Apply(level, static_cast<int32_t>(moneyOnLevel), _levelData.Get1(i).Finish);
    }
}

} // namespace wh::game::run
