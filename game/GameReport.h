// A report of what the game did, read from the running world after each frame, for the headless run and
// its traces: the states entered and the levels requested, spawned or failed.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wh::app {
class EcsStartup;
}

namespace wh::game {

struct GameEvent {
    uint64_t Frame = 0;
    std::string Kind;   // "state_entered", "level_requested", "level_spawned", "level_load_failed"
    std::string Detail; // the state's name, or the level's address
};

// Watches the world of the active game scene between frames. State entities live on after their first
// run, so a new one is seen here even though StateEnter is already gone; the level asset entities tell
// requests and spawns apart.
class GameReport {
public:
    using Sink = std::function<void(const GameEvent&)>;
    explicit GameReport(Sink sink) : _sink(std::move(sink)) {}

    // Reports what is new since the last call in the world of the loaded scenes' EcsStartup. The scenes
    // are searched for it only when the set of loaded scenes has changed since the last search.
    void AfterFrame(uint64_t frame);
    void Observe(ecs::World& world, uint64_t frame);

private:
    struct Seen {
        ecs::Entity Entity;
        int Stage = 0; // level assets: 1 requested, 2 spawned or failed
    };
    bool Known(std::vector<Seen>& list, ecs::Entity e, int stage);
    app::EcsStartup* Startup();

    Sink _sink;
    const ecs::World* _world = nullptr;
    std::vector<Seen> _states;
    std::vector<Seen> _levels;
    // The startup found by the last search, and the serials of the scenes that were loaded then.
    scene::Ref<app::EcsStartup> _startup;
    std::vector<uint64_t> _searchedScenes;
    bool _searched = false;
};

} // namespace wh::game
