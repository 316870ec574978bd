// The player's contact hub, on the player's trigger collider: every contact with a hazard enters the world
// here as components on the player's entity, which the owning systems act on in the next run. Crash
// obstacles become a knock-out request, nurses an injection. Money objects and diamonds report their own
// contacts and do not pass through here.
#pragma once

#include "game/core/ViewComponents.h"

namespace wh::game::hazards {

class PlayerColliderViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "PlayerColliderViewComponent"; }

    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    // Only the first of these matches acts: a crash obstacle, then a nurse (then, with the pedestals, a
    // pedestal).
    void OnTriggerBegin(const scene::TriggerContact& contact) override;

private:
    ecs::Entity _playerEntity;
    ecs::World* _world = nullptr;
    // The pedestals' money throwing keeps its state here as well (the time of the last pedestal contact and
    // whether the throw animation runs), with the continue, end and per-frame checks that use it.
};

} // namespace wh::game::hazards
