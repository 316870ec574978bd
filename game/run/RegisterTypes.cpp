#include "game/run/RegisterTypes.h"

#include "game/run/DiamondViewComponent.h"
#include "game/run/UPointerListener.h"
#include "game/run/UserInputSystems.h"

namespace wh::game::run {

void RegisterTypes(serial::Registry& r) {
    r.Asset<UserInputSystems>("UserInputSystems");
    r.Behaviour<UPointerListener>("UPointerListener");
    r.Behaviour<DiamondViewComponent>("DiamondViewComponent");
}

} // namespace wh::game::run
