// What the program needs from the game's folders: their types for the file readers, and a report of
// what the game did, read from the running world after each frame (for the headless run and traces).
//
// The program's start-up, with the game: after installing its own modules and registering its types, the
// program calls InstallGame (headless runs with ThreadedLoading = false), loads build index 0, and after
// each frame calls GameReport::AfterFrame, whose sink hears the states entered and the levels requested,
// spawned or failed.
#pragma once

#include "engine/ecs/Ecs.h"
#include "engine/serial/Registry.h"

namespace wh {
class Engine;
}

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace wh::game {

// Registers the types of game/, levels/ and services/.
void RegisterGameTypes(serial::Registry& r);

struct GameSetup {
    std::string AssetRoot = "assets";
    // Parse files on the loader thread. Headless runs that must replay exactly load on the main thread.
    bool ThreadedLoading = true;
};

// Everything the game needs beyond the application frame, for a program that has installed the scene
// runtime and the scene manager: installs each missing engine module it uses (assets, the scene loader
// with the build list of assets/build.json, physics, animation, routines, tweens, path followers, UI),
// registers the types of those modules (again is harmless), then the game's. The build list
// replaces any scene of the same build index set up before.
void InstallGame(Engine& engine, const GameSetup& setup = {});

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
