// A scripted player for headless runs (--bot): taps to start, steers towards the money ahead and away from
// losses and hazards, taps fast through the sprint, and presses the result screen's button: the next level
// after a completed round, the same level again after a failed one. Prints one line per level; a level
// that does not end within LevelTimeLimit seconds of game time stops the run as a hang.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/GameReport.h"
#include "game/core/EntityComponents.h"
#include "game/core/GameStates.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "levels/LevelComponents.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::app {

class Bot {
public:
    static constexpr double LevelTimeLimit = 240; // seconds of game time from a level's request to its end
    static constexpr double StuckAtRoadEnd = 5;   // seconds standing at the road's end with nothing going on
    static constexpr double ResultPause = 1;      // seconds looking at the result before pressing on
    static constexpr int ExitHang = 1;            // a level did not end in time
    static constexpr int ExitNoEnd = 3;           // the road ended and nothing ended the level
    // The tap that starts a level comes at least SettleFrames after it spawned, on a frame of the cycle in
    // which frames (1/60 s) and physics steps (1/50 s) line up again (every StartCycleFrames), and again
    // each cycle until it takes: so a level plays the same however long its load took.
    static constexpr uint64_t SettleFrames = 30;
    static constexpr uint64_t StartCycleFrames = 6;

    // `out` gets the lines; `levels` is how many level ends to play.
    Bot(std::FILE* out, int levels);

    // The input for the coming frame, and the buttons pressed between two frames (as a screen's would be).
    void BeforeFrame(Engine& engine);
    // What the last frame did, from the world of the game scene and the run's read-out.
    void AfterFrame(Engine& engine, const game::RunSnapshot& run);

    bool Done() const { return _done; }
    // 0 once every level asked for has ended; else why the run stopped.
    int ExitCode() const { return _exitCode; }
    int LevelsPlayed() const { return _played; }

private:
    enum class Phase : uint8_t { Waiting, Playing, Sprint, Result };
    void Steer(const game::RunSnapshot& run);
    void PressResultButton(ecs::World& world);
    void Stop(int code, const char* why);
    void Bind(ecs::World& world);
    // The road's centre line as x by z, sampled when a new road appears (roads here run along +z).
    void SampleRoad();
    float RoadCentreX(float z) const;
    static ecs::World* GameWorld();

    std::FILE* _out;
    int _levels;
    int _played = 0;
    bool _done = false;
    int _exitCode = 0;

    Phase _phase = Phase::Waiting;
    ecs::World* _world = nullptr;
    uint32_t _worldSerial = 0;
    ecs::Filter<ecs::Inc<flow::NextLevelState>> _nextLevel;
    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> _spawned;
    ecs::Filter<ecs::Inc<flow::GamePlayState>> _play;
    ecs::Filter<ecs::Inc<game::RoundFinishState>> _finish;
    ecs::Filter<ecs::Inc<flow::RoundCompletedState>> _completed;
    ecs::Filter<ecs::Inc<flow::RoundFailedState>> _failed;
    ecs::Filter<ecs::Inc<game::PlayerView, game::SplineFollowerRef, game::UnityView>> _player;
    ecs::Filter<ecs::Inc<game::Health, game::UnityView>> _pickups;
    ecs::Filter<ecs::Inc<game::CrashObstacle, game::UnityView>> _hazards;
    ecs::Filter<ecs::Inc<game::RoadView>> _road;
    const void* _sampledRoad = nullptr;
    std::vector<Vector2> _centre; // (z, x), z ascending
    struct Ahead {
        float Distance; // along the road from the player
        float Side;     // across the road from its centre line
        float Value;    // money it gives (a loss below 0)
    };
    std::vector<Ahead> _ahead; // kept between frames: no allocation once it has grown
    double _levelStart = -1;   // game time the current level was asked for
    double _playStart = 0;
    double _resultAt = 0;
    double _standingSince = -1;
    bool _resultCompleted = false;
    int32_t _level = 1; // the level played, counting from 1
    uint64_t _frame = 0;
    uint64_t _spawnedFrame = 0; // the frame the level now waiting to start spawned in; 0: none yet

    // The finger: held while steering, at this pixel.
    bool _held = false;
    float _fingerX = 0;
    float _targetOffset = 0;
    bool _tapPending = false;
};

} // namespace wh::app
