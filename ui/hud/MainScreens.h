// The ids of the game's screens and its one screen layer, as the screen requests and the screens
// collection name them.
#pragma once

#include <cstdint>

namespace wh::hud {

enum class MainScreens : int32_t {
    TTS = 0,            // tap to start, once a new level is ready
    GamePlay = 1,       // the HUD during the run
    RoundCompleted = 2, // the level's result: passed
    RoundFailed = 3,    // the level's result: failed
    RoundFinish = 4,    // the finish; requested by no state
    MiniGame = 5,       // the arrow mini-game; requested by no state
};

enum class Layers : int32_t { MainLayer = 0 };

constexpr int32_t ScreenId(MainScreens screen) { return static_cast<int32_t>(screen); }
constexpr int32_t LayerId(Layers layer) { return static_cast<int32_t>(layer); }

} // namespace wh::hud
