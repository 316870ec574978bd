// A screen extension on a button: each click requests screen _targetID of layer _targetLayer. A click
// before the screen was initialised, or after its world ended, does nothing.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"
#include "ui/AUIEntity.h"
#include "ui/WorldRef.h"

#include <cstdint>

namespace wh::uicore::defaultentities {

class ShowScreenButton : public AUIEntity {
public:
    std::string_view TypeName() const override { return "ShowScreenButton"; }
    void Init(ecs::World& world, ecs::Entity screen) override;
    void OnCreated() override;
    void OnDestroyed() override;
    void Click();

    scene::Ref<ui::Button> _button;
    int32_t _targetID = 0;
    int32_t _targetLayer = 0;

private:
    WorldRef _world; // run time
    int _listener = 0;
};

} // namespace wh::uicore::defaultentities
