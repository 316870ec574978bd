#include "engine/physics/ScreenRaycaster.h"

namespace wh::physics {

void ScreenRaycaster::RaycastAllFromScreen(Vector2 pixel, std::vector<input::WorldHit>& hits) {
    Ray ray;
    if (_builder) {
        if (!_builder(pixel, ray)) return;
    } else if (_hasCamera) {
        ray = ScreenPointToRay(_viewProjection, pixel, _screenSize);
    } else {
        return; // no camera yet: nothing in the world is under the pointer
    }
    _scratch.clear();
    _world->RaycastAll(ray.Origin, ray.Direction, MaxDistance, LayerMask, _scratch, HitTriggers);
    for (const RaycastHit& h : _scratch) hits.push_back({h.Object, h.Point, h.Distance});
}

} // namespace wh::physics
