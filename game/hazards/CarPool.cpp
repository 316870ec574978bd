#include "game/hazards/CarPool.h"

#include "engine/core/Assert.h"
#include "engine/scene/Transform.h"

namespace wh::game::hazards {
namespace {

// A car whose object is gone (its level is being torn down) only changes lists.
scene::Transform* TransformOf(const scene::Ref<physics::Rigidbody>& car) {
    physics::Rigidbody* body = car.Get();
    return body ? &body->GetTransform() : nullptr;
}

// A missing folder (reported when the highway is spawned) leaves the car where it hangs: never at the scene's
// root, out of its level.
void MoveUnder(scene::Transform& car, const scene::TransformRef& folder) {
    if (scene::Transform* f = folder.Get()) car.SetParent(f);
}

} // namespace

bool PutFirstPoolCarOnRoad(Highway& highway, const Vector3& position) {
    if (highway.CarsPool.empty()) return false;
    const scene::Ref<physics::Rigidbody> car = highway.CarsPool.front();
    highway.CarsPool.erase(highway.CarsPool.begin());
    highway.CarsOnRoad.push_back(car);
    if (scene::Transform* t = TransformOf(car)) {
        MoveUnder(*t, highway.CarsOnRoadFolder);
        t->SetPosition(position);
    }
    return true;
}

void ReturnCarToPool(Highway& highway, std::size_t roadIndex) {
    WH_ASSERT(roadIndex < highway.CarsOnRoad.size(), "ReturnCarToPool: no car at that place on the road");
    const scene::Ref<physics::Rigidbody> car = highway.CarsOnRoad[roadIndex];
    if (scene::Transform* t = TransformOf(car)) MoveUnder(*t, highway.CarsPoolFolder);
    highway.CarsOnRoad.erase(highway.CarsOnRoad.begin() + static_cast<std::ptrdiff_t>(roadIndex));
    highway.CarsPool.push_back(car);
}

} // namespace wh::game::hazards
