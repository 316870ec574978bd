/*
 * Tags a spawned car as an obstacle and varies its paint.
 */
#include "game/hazards/CarViewComponent.h"

#include "engine/core/Random.h"
#include "game/core/RunComponents.h"
#include "game/hazards/HighwayComponents.h"

namespace wh::game::hazards {

void CarViewComponent::Reflect(serial::TypeInfo<CarViewComponent>& t) {
    t.Field("Renderer", &CarViewComponent::Renderer).Field("Materials", &CarViewComponent::Materials);
}

void CarViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    ecsEntity.Get<Car>();
    // Zero delay: the ragdoll need not wait after the contact.
    ecsEntity.Get<CrashObstacle>().RagdollDelay = 0;
    // A single material leaves the renderer as it is. With three, the drawn index runs from 0 to
    // 2.
    if (Materials.size() > 1)
        if (render::MeshRenderer* renderer = Renderer.Get())
            renderer->SetMaterial(
                Materials[static_cast<size_t>(Random::Range(0, static_cast<int>(Materials.size())))]);
}

} // namespace wh::game::hazards
