// A report of what the game did, read from the running world after each frame, for the headless run, its
// traces and the page's read-out: the states entered, the levels requested, spawned or failed, and the
// player's run (money, diamonds, wealth level, a lost run, injections, the sideways offset), and the screens
// shown and hidden.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/scene/Handle.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/roundend/SprintComponents.h"
#include "levels/LevelComponents.h"
#include "ui/ScreenComponents.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace wh::app {
class EcsStartup;
}
namespace wh::ecs {
class Systems;
}

namespace wh::game {

class LevelDataHolder;

struct GameEvent {
    uint64_t Frame = 0;
    // "state_entered", "level_requested", "level_spawned", "level_load_failed" (Detail: the state's name
    // or the level's address); "money", "diamonds", "wealth" (Numbers: the new values, and for money the
    // change); "run_lost", "injection_started", "injection_ended"; "screen_shown", "screen_hidden"
    // (Numbers: the screen's layer and id); "race_ended" (Numbers: the player's place, 0 when three
    // competitors came in first, and won, 1 or 0).
    std::string Kind;
    std::string Detail;
    std::vector<std::pair<std::string, int64_t>> Numbers;
};

// The state a run shows, in the order of the page's read-out number ("state").
enum class ReportedState : int32_t {
    None = 0,
    NextLevel,
    GamePlay,
    RoundBarrier,
    RoundFinish,
    RoundCompleted,
    RoundFailed,
    RestartRound,
    Other,
};
const char* ToString(ReportedState state);

// The run as it stands after a frame. Reading it compares a few numbers: no search, no allocation.
struct RunSnapshot {
    bool HasHolder = false;      // the game's per-run data holder was found
    bool HasPlayer = false;      // a player entity exists
    int32_t Money = 0;           // LevelDataHolder::CurrentHealth
    int32_t DiamondsOnLevel = 0; // collected on this level
    int32_t DiamondsTotal = 0;   // the persisted count
    int32_t Wealth = -1;         // PlayerView::CurrentAppearance; -1 before the first appearance
    bool Lost = false;           // some entity has Loser
    bool Injecting = false;      // some entity has NurseInject
    float OffsetX = 0;           // the player's spline follower MotionOffset.x
    ReportedState State = ReportedState::None;
};

// Watches the world of the active game scene between frames. State entities live on after their first
// run, so a new one is seen here even though StateEnter is already gone; the level asset entities tell
// requests and spawns apart. The run's values are compared with those of the previous call and each change
// is told once; the first values seen of a world are its baseline and are not told.
class GameReport {
public:
    using Sink = std::function<void(const GameEvent&)>;
    explicit GameReport(Sink sink) : _sink(std::move(sink)) {}

    // Reports what is new since the last call in the world of the loaded scenes' EcsStartup. The scenes
    // are searched for it only when the set of loaded scenes has changed since the last search.
    void AfterFrame(uint64_t frame);
    // `systems` (the world's pipeline, may be null) is where the per-run data holder is looked for, again
    // only when the world or the pipeline changed.
    void Observe(ecs::World& world, uint64_t frame, const ecs::Systems* systems = nullptr);

    // What the last observation read; the defaults before any.
    const RunSnapshot& Snapshot() const { return _now; }

private:
    struct Seen {
        ecs::Entity Entity;
        int Stage = 0; // level assets: 1 requested, 2 spawned or failed
    };
    bool Known(std::vector<Seen>& list, ecs::Entity e, int stage);
    app::EcsStartup* Startup();
    void Rebind(ecs::World& world, const ecs::Systems* systems);
    void ObserveStates(uint64_t frame);
    void ObserveRun(uint64_t frame);
    void ObserveScreens(uint64_t frame);
    void ObserveRace(uint64_t frame);
    void Tell(uint64_t frame, const char* kind, std::vector<std::pair<std::string, int64_t>> numbers = {});

    Sink _sink;
    uint32_t _worldSerial = 0; // the world observed, by its serial: a newer world may reuse the address
    const ecs::Systems* _systems = nullptr;
    LevelDataHolder* _holder = nullptr;
    ecs::Filter<ecs::Inc<flow::GameState>> _stateFilter;
    ecs::Filter<ecs::Inc<levels::AddressableLevelAsset>> _levelFilter;
    ecs::Filter<ecs::Inc<PlayerView, SplineFollowerRef>> _playerFilter;
    ecs::Filter<ecs::Inc<Loser>> _loserFilter;
    ecs::Filter<ecs::Inc<NurseInject>> _injectFilter;
    std::vector<Seen> _states;
    std::vector<Seen> _levels;
    ecs::Filter<ecs::Inc<roundend::SprintRaceResult>> _raceFilter;
    std::vector<Seen> _races; // players whose race result was told
    // A screen is shown in a frame when it carries ScreenUpdateTag after it (the tag lives until the next
    // run of the screen switch); it was hidden when it was active, or shown, and is no longer active.
    struct SeenScreen {
        ecs::Entity Entity;
        bool Active = false;
    };
    ecs::Filter<ecs::Inc<uicore::UIScreen>> _screenFilter;
    std::vector<SeenScreen> _screens;
    RunSnapshot _now;
    bool _baselineTaken = false;
    // The startup found by the last search, and the serials of the scenes that were loaded then.
    scene::Ref<app::EcsStartup> _startup;
    std::vector<uint64_t> _searchedScenes;
    bool _searched = false;
};

} // namespace wh::game
