// A screen extension that keeps a panel of the screen inside the device's safe area: it makes sure the
// panel carries the UI module's safe-area fitter, enabled, when the screen is created. The fitter then
// follows the safe area on every layout pass (rotation, resizing).
#pragma once

#include "engine/scene/Handle.h"
#include "ui/AUIEntity.h"

namespace wh::uicore {

class SafeAreaExtension : public AUIEntity {
public:
    std::string_view TypeName() const override { return "SafeAreaExtension"; }
    void Init(ecs::World& world, ecs::Entity screen) override;

    scene::ObjectRef _panel; // the panel kept in the safe area; this object when null
    bool _conformX = true;
    bool _conformY = true;
};

} // namespace wh::uicore
