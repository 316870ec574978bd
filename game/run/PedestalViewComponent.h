// A pedestal with a girl on top: puts PedestalComponent (and the PedestalViewRef marker the player's
// contact hub looks for) on its entity. One full throw takes a twentieth of the price.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <cstdint>
#include <vector>

namespace wh::hud {
class Number;
}

namespace wh::game::run {

class GirlViewComponent;

class PedestalViewComponent;

// Pedestals switched off together once one of them is paid off.
class PedestalPack : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "PedestalPack"; }
    static void Reflect(serial::TypeInfo<PedestalPack>& t);

    void DisablePedestals();

    std::vector<scene::Ref<PedestalViewComponent>> PedestalsInPack;
};

class PedestalViewComponent : public ViewComponent {
public:
    static constexpr int32_t ThrowsToFill = 20;

    std::string_view TypeName() const override { return "PedestalViewComponent"; }
    static void Reflect(serial::TypeInfo<PedestalViewComponent>& t);

    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;

    // `cost` / ThrowsToFill rounded to the nearest integer, an exact half to the even neighbour.
    static int32_t MoneyToThrowFor(int32_t cost);

    int32_t Cost = 0;
    scene::TransformRef PedestalBox;
    scene::Ref<physics::Collider> Collider;
    scene::Ref<PedestalPack> Pack;
    scene::TransformRef GirlsParent;
    scene::Ref<hud::Number> Number;
    scene::ObjectRef Obstacle; // the object of the blocker's ObstacleViewComponent
    scene::Ref<GirlViewComponent> GirlView;
};

} // namespace wh::game::run
