#include "game/RegisterTypes.h"

#include "game/PlayerNameController.h"
#include "game/WHProvider.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/run/RegisterTypes.h"

namespace wh::game {

void RegisterTypes(serial::Registry& r) {
    RegisterCoreTypes(r);
    if (r.Find<WHProvider>()) return; // registered already: field lists must not grow twice
    r.Asset<WHProvider>("WHProvider");
    r.Behaviour<PlayerNameController>("PlayerNameController");
    run::RegisterTypes(r);
}

} // namespace wh::game
