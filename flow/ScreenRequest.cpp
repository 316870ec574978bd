/*
 * Puts each request on an entity of its own, so several can wait side by side.
 */
#include "flow/ScreenRequest.h"

#include "ui/ScreenComponents.h"

namespace wh::flow {

void RequestScreen(ecs::World& world, int32_t layer, int32_t id) {
    uicore::ShowScreenTag& tag = world.Get<uicore::ShowScreenTag>(world.NewEntity());
    tag.Layer = layer;
    tag.ID = id;
}

} // namespace wh::flow
