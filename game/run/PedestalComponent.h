// A pedestal on its entity: the price still to pay and what changes as it is paid.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/scene/Handle.h"

#include <cstdint>

namespace wh::hud {
class Number;
}

namespace wh::game::run {

class PedestalPack;
class GirlViewComponent;

struct PedestalComponent {
    int32_t CurrentCost = 0;
    scene::TransformRef PedestalBox; // the column; its local y scale shows the price
    scene::Ref<physics::Collider> Collider;
    scene::Ref<PedestalPack> Pack;
    scene::TransformRef GirlsParent; // on top of the column, holds the girl
    scene::Ref<hud::Number> Number;
    scene::ObjectRef Obstacle; // the blocker's object, hidden once the pedestal is complete
    scene::Ref<GirlViewComponent> GirlView;
    int32_t MoneyToThrow = 0; // taken by one full throw
};

} // namespace wh::game::run
