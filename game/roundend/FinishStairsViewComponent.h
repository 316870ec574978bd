// A plain finish trigger: the first contact with any body enters RoundFinishState.
#pragma once

#include "game/core/ViewComponents.h"
#include "ui/WorldRef.h"

namespace wh::game::roundend {

class FinishStairsViewComponent : public ViewComponent {
public:
    std::string_view TypeName() const override { return "FinishStairsViewComponent"; }

    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;
    void OnTriggerBegin(const scene::TriggerContact& contact) override;
    bool AlreadyTriggered() const { return _alreadyTriggered; }

private:
    uicore::WorldRef _world; // null until spawned, and once its world is gone
    bool _alreadyTriggered = false;
};

} // namespace wh::game::roundend
