// Stops a build list that reloads itself: a first scene that asks for a replacing load as soon as it
// starts (the game scene put before the init scene does) would otherwise reload every frame for ever,
// with a vibration each time.
#pragma once

#include <cstdint>
#include <string>

namespace wh {
class Engine;
}

namespace wh::app {

class SceneReloadGuard {
public:
    // Loads this many frames apart or closer count as "at once".
    static constexpr uint64_t kQuickFrames = 2;
    // This many quick loads in a row are a loop.
    static constexpr int kLoopLoads = 10;

    // `buildList` is how messages name the build list file.
    explicit SceneReloadGuard(std::string buildList) : _buildList(std::move(buildList)) {}

    // Runs Check at the end of each frame, after the frame's scene load, until the engine is destroyed.
    void Install(Engine& engine);
    // Throws std::runtime_error naming the build list once the loads form a loop.
    void Check(Engine& engine);

private:
    std::string _buildList;
    uint64_t _loads = 0;
    uint64_t _lastLoadFrame = 0;
    int _quickLoads = 0;
};

} // namespace wh::app
