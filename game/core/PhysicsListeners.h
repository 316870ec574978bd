// View components that report their object's contacts into the world as one-frame components. A second
// contact before the end of the run overwrites the first: an entity holds at most one of each report.
#pragma once

#include "game/core/ViewComponents.h"

namespace wh::game {

class TriggerListener : public ViewComponent {
public:
    std::string_view TypeName() const override { return "TriggerListener"; }
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override {
        Entity = ecsEntity;
    }
    void OnTriggerBegin(const scene::TriggerContact& contact) override;

    ecs::Entity Entity;
};

class CollisionListener : public ViewComponent {
public:
    std::string_view TypeName() const override { return "CollisionListener"; }
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override {
        Entity = ecsEntity;
    }
    void OnCollisionBegin(const scene::CollisionContact& contact) override;

    ecs::Entity Entity;
};

} // namespace wh::game
