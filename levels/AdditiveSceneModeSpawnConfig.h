// The level scenes of the additive-scene mode, in play order, with the persisted shuffle for replays and
// the scene-list text form.
#pragma once

#include "engine/serial/Registry.h"
#include "levels/RandomIDShuffle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wh::levels {

enum class SceneSwitchMode : int32_t {
    KeepMainSceneAsActive = 0, // the main scene stays active throughout
    SetLevelSceneAsActive = 1, // the loaded level scene becomes the active one
};

class AdditiveSceneModeSpawnConfig : public serial::StoredAsset {
public:
    static constexpr const char* ShuffleSaveKey = "levels_collection_s";

    // Builds the persisted shuffle over the scenes from _shuffleStartId on; an empty list is reported.
    void Init();
    // Level number `id` (>= 0): the list in order, then shuffled cycles of the scenes from
    // _shuffleStartId on. Empty when the list is empty.
    std::string GetWithShuffle(int32_t id);
    std::string GetCurrentSceneIndex(int32_t currentLevel) { return GetWithShuffle(currentLevel); }

    // Every name followed by ";" ("A;B;C;"), nothing else.
    std::string ToConfigString() const;
    // Splits at ";", trims white space, drops empty parts; replaces SceneNames when any part remains.
    void ApplyConfigFromString(std::string_view from);

    int32_t Count() const { return static_cast<int32_t>(SceneNames.size()); }

    SceneSwitchMode SwitchMode = SceneSwitchMode::KeepMainSceneAsActive;
    int32_t _shuffleStartId = 0;
    std::vector<std::string> SceneNames;
    std::unique_ptr<RandomIDShuffle> randomIDShuffle; // run time only
};

} // namespace wh::levels
