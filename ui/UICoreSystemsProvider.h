// Builds the "UICore" group: the removal of last frame's ScreenUpdateTag, then the screen switch system;
// UIUpdate is removed by the end-of-frame group. A scene component: screens are created under _uiRoot.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"
#include "ui/ScreensCollection.h"

namespace wh::uicore {

class UICoreSystemsProvider : public scene::Behaviour, public app::ISystemsProvider {
public:
    std::string_view TypeName() const override { return "UICoreSystemsProvider"; }
    static void Reflect(serial::TypeInfo<UICoreSystemsProvider>& t);

    // `mainSystems` is not used.
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;

    scene::TransformRef _uiRoot;
    serial::AssetRef<ScreensCollection> _screens;
};

} // namespace wh::uicore
