#include "game/run/UPointerListener.h"

#include "game/run/InputComponents.h"

namespace wh::game::run {

void UPointerListener::OnPointerDown(const scene::PointerEvent& event) {
    // Before its spawn, or once its level's entities are gone, there is nobody to mark.
    if (!_entity.IsAlive()) return;
    _entity.Get<PointerDown>();
}

} // namespace wh::game::run
