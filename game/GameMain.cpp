/*
 * Gathers the three folders' registrations in one call, so callers need only one registry
 * function.
 */
#include "game/GameMain.h"

#include "game/RegisterTypes.h"
#include "levels/RegisterTypes.h"
#include "services/RegisterTypes.h"

namespace wh::game {

void RegisterGameTypes(serial::Registry& r) {
    game::RegisterTypes(r);
    levels::RegisterTypes(r);
    services::RegisterTypes(r);
}

} // namespace wh::game
