// Marks its object's entity with PointerDown when the pointer goes down on the object.
#pragma once

#include "game/core/ViewComponents.h"

namespace wh::game::run {

class UPointerListener : public ViewComponent {
public:
    std::string_view TypeName() const override { return "UPointerListener"; }
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override {
        _entity = ecsEntity;
    }
    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const scene::PointerEvent& event) override;

private:
    ecs::Entity _entity;
};

} // namespace wh::game::run
