/*
 * GetSystems builds the group that handles screen requests and adds the removal of UIUpdate to the
 * caller's end-of-frame group.
 */
#include "ui/UICoreSystemsProvider.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"
#include "ui/ScreenComponents.h"
#include "ui/ScreenSwitchSystem.h"

namespace wh::uicore {

std::unique_ptr<ecs::Systems> UICoreSystemsProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                                ecs::Systems& mainSystems) {
    // The group is built all the same; with no collection, a request that needs a new screen is
    // logged and shows nothing.
    if (!_screens)
        Log::Error(Format("UICoreSystemsProvider on '%s': _screens names no ScreensCollection%s%s; no screen "
                          "can be shown",
                          Object().Name().c_str(), _screens.Address.empty() ? "" : " at ",
                          _screens.Address.c_str()));
    auto group = std::make_unique<ecs::Systems>(world, "UICore");
    // Added ahead of the switch system, so a tag lasts until the next run; placed after it, the
    // tag would go in the run that set it.
    group->OneFrame<ScreenUpdateTag>();
    group->Add<ScreenSwitchSystem>(_screens.Get(), _uiRoot);
    endFrame.OneFrame<UIUpdate>();
    return group;
}

void UICoreSystemsProvider::Reflect(serial::TypeInfo<UICoreSystemsProvider>& t) {
    t.Field("_uiRoot", &UICoreSystemsProvider::_uiRoot).Field("_screens", &UICoreSystemsProvider::_screens);
}

} // namespace wh::uicore
