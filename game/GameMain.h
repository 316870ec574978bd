// What the program needs from the game's folders: their types for the file readers, and a report of
// what the game did, read from the running world after each frame (for the headless run and traces).
//
// The program's start-up installs the engine's modules and registers every type (RegisterGameTypes for
// the game's), loads build index 0, and after each frame calls GameReport::AfterFrame, whose sink hears
// the states entered and the levels requested, spawned or failed.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wh::game {

// Registers the types of game/, levels/ and services/.
void RegisterGameTypes(serial::Registry& r);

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

    // Looks for the world of the loaded scenes' EcsStartup and reports what is new since the last call.
    void AfterFrame(uint64_t frame);
    void Observe(ecs::World& world, uint64_t frame);

private:
    struct Seen {
        ecs::Entity Entity;
        int Stage = 0; // level assets: 1 requested, 2 spawned or failed
    };
    bool Known(std::vector<Seen>& list, ecs::Entity e, int stage);

    Sink _sink;
    const ecs::World* _world = nullptr;
    std::vector<Seen> _states;
    std::vector<Seen> _levels;
};

} // namespace wh::game
