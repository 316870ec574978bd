/*
 * Carries a pedestal's authored settings from the scene into the entity component that the
 * pedestal system works on. Reflect names the fields, EntityInit copies them over, and from then
 * on the price falls in the component while Cost here keeps its authored value. The pack is
 * reached through the copied handle when a price hits 0.
 */
#include "game/run/PedestalViewComponent.h"

#include "engine/scene/SceneObject.h"
#include "game/core/PedestalComponents.h"
#include "game/run/GirlViewComponent.h"
#include "game/run/PedestalComponent.h"
#include "ui/hud/Number.h"

#include <cmath>

namespace wh::game::run {

void PedestalPack::Reflect(serial::TypeInfo<PedestalPack>& t) {
    t.Field("PedestalsInPack", &PedestalPack::PedestalsInPack);
}

void PedestalPack::DisablePedestals() {
    for (const auto& pedestal : PedestalsInPack)
        if (PedestalViewComponent* p = pedestal.Get()) p->Object().SetActive(false);
}

void PedestalViewComponent::Reflect(serial::TypeInfo<PedestalViewComponent>& t) {
    t.Field("Cost", &PedestalViewComponent::Cost, serial::IntegerRange{0, 1000000, "an amount of money"})
        .Field("PedestalBox", &PedestalViewComponent::PedestalBox)
        .Field("Collider", &PedestalViewComponent::Collider)
        .Field("Pack", &PedestalViewComponent::Pack)
        .Field("GirlsParent", &PedestalViewComponent::GirlsParent)
        .Field("Number", &PedestalViewComponent::Number)
        .Field("Obstacle", &PedestalViewComponent::Obstacle)
        .Field("GirlView", &PedestalViewComponent::GirlView);
}

// A price of 250 gives 12.5 and so a portion of 12, while 270 gives 13.5 and so 14.
int32_t PedestalViewComponent::MoneyToThrowFor(int32_t cost) {
    // nearbyint rounds in the default mode, to the nearest with halves to even.
    return static_cast<int32_t>(
        std::nearbyint(static_cast<double>(cost) / static_cast<double>(ThrowsToFill)));
}

void PedestalViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    ecsEntity.Get<PedestalViewRef>();
    PedestalComponent& p = ecsEntity.Get<PedestalComponent>();
    p.CurrentCost = Cost;
    p.PedestalBox = PedestalBox;
    p.Collider = Collider;
    p.Pack = Pack;
    p.GirlsParent = GirlsParent;
    p.Number = Number;
    p.Obstacle = Obstacle;
    p.GirlView = GirlView;
    // Worked out once from the full price, so portions stay equal while CurrentCost shrinks.
    p.MoneyToThrow = MoneyToThrowFor(Cost);
}

} // namespace wh::game::run
