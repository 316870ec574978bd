#include "game/roundend/RegisterTypes.h"

#include "game/roundend/BarrierViewComponent.h"

namespace wh::game::roundend {

void RegisterTypes(serial::Registry& r) {
    r.Behaviour<BarrierViewComponent>("BarrierViewComponent");
}

} // namespace wh::game::roundend
