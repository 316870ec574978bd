// A barrier across the road before the finish. Its trigger's first contact enters RoundBarrierState, where
// RoundBarrierSystem checks the player's wealth; the trigger is then switched off for good, so only that
// first contact counts. Which bodies reach the trigger is set by its physics layer.
#pragma once

#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

namespace wh::game::roundend {

class BarrierViewComponent;

// On the barrier's entity.
struct BarrierView {
    scene::Ref<BarrierViewComponent> ViewComponent;
};

class BarrierViewComponent : public game::ViewComponent {
public:
    std::string_view TypeName() const override { return "BarrierViewComponent"; }
    static void Reflect(serial::TypeInfo<BarrierViewComponent>& t);

    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    void OnTriggerBegin(const scene::TriggerContact& contact) override;
    // Fires the animator's "Open" trigger; without an animator the barrier simply stays as it is.
    void OpenBarrier();

    scene::Ref<anim::Animator> animator;           // may be absent
    scene::Ref<physics::Collider> triggerCollider; // the volume whose first contact starts the check

private:
    ecs::World* _world = nullptr; // set at spawn; a barrier never spawned enters no state
};

} // namespace wh::game::roundend
