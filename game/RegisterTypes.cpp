/*
 * Gathers the registrations of the core, run, hazards, round end and UI modules into one call, and
 * adds the two providers as assets and the name label controller as a behaviour, each under its
 * own string.
 */
#include "game/RegisterTypes.h"

#include "flow/AnalyticsProvider.h"
#include "game/PlayerNameController.h"
#include "game/WHProvider.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/hazards/RegisterTypes.h"
#include "game/roundend/RegisterTypes.h"
#include "game/run/RegisterTypes.h"
#include "ui/RegisterTypes.h"
#include "ui/hud/RegisterTypes.h"

namespace wh::game {

void RegisterTypes(serial::Registry& r) {
    RegisterCoreTypes(r);
    r.Asset<WHProvider>("WHProvider");
    r.Asset<flow::AnalyticsProvider>("AnalyticsProvider");
    r.Behaviour<PlayerNameController>("PlayerNameController");
    run::RegisterTypes(r);
    hazards::RegisterTypes(r);
    roundend::RegisterTypes(r);
    uicore::RegisterTypes(r);
    hud::RegisterTypes(r);
}

} // namespace wh::game
