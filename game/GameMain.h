// What the program needs from the game's folders: their types for the file readers and the installation
// of the modules they use. The report of what the game did is GameReport (game/GameReport.h).
//
// The program's start-up, with the game: after installing its own modules and registering its types, the
// program calls InstallGame (headless runs with ThreadedLoading = false), loads build index 0, and after
// each frame calls GameReport::AfterFrame, whose sink hears the states entered and the levels requested,
// spawned or failed.
#pragma once

#include "engine/serial/Registry.h"

namespace wh {
class Engine;
}

#include <string>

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

} // namespace wh::game
