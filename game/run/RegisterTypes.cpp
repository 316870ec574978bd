#include "game/run/RegisterTypes.h"

#include "game/run/DiamondViewComponent.h"
#include "game/run/UPointerListener.h"
#include "game/run/UserInputSystems.h"

namespace wh::game::run {

void RegisterTypes(serial::Registry& r) {
    if (r.Find<UserInputSystems>()) return; // registered already: field lists must not grow twice
    r.Asset<UserInputSystems>("UserInputSystems");
    r.Behaviour<UPointerListener>("UPointerListener");
    r.Behaviour<DiamondViewComponent>("DiamondViewComponent");
}

} // namespace wh::game::run
