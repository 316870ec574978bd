// A car of a highway: an obstacle that knocks the player out at once, painted in one of its materials.
#pragma once

#include "engine/render/MeshRenderer.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <vector>

namespace wh::game::hazards {

class CarViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "CarViewComponent"; }
    static void Reflect(serial::TypeInfo<CarViewComponent>& t);

    // Puts Car and CrashObstacle (no ragdoll delay) on the entity; with more than one material, paints the
    // renderer with one drawn uniformly from them.
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;

    scene::Ref<render::MeshRenderer> Renderer;
    std::vector<serial::AssetRef<render::Material>> Materials;
};

} // namespace wh::game::hazards
