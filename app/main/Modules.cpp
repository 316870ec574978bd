/*
 * Passes one registry to the engine's, the application's, the looks' and the game's registration
 * functions in turn.
 */
#include "app/main/Modules.h"

#include "app/RegisterTypes.h"
#include "engine/platform/Modules.h"
#include "engine/serial/Registry.h"
#include "game/GameMain.h"
#include "look/RegisterTypes.h"

namespace wh::app {

void RegisterAllTypes(serial::Registry& r) {
    platform::RegisterEngineTypes(r);
    app::RegisterTypes(r);
    look::RegisterTypes(r);
    game::RegisterGameTypes(r);
}

} // namespace wh::app
