/*
 * Assembles the pointer systems with the two authored thresholds and hands the group to the
 * caller. The one-frame removals go into endFrame instead of the group, so the records outlive the
 * group's own systems; mainSystems is left untouched.
 */
#include "game/run/UserInputSystems.h"

#include "game/run/InputComponents.h"
#include "game/run/PointerDisplacementSystem.h"
#include "game/run/TapTrackerSystem.h"

namespace wh::game::run {

std::unique_ptr<ecs::Systems> UserInputSystems::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                           ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, AssetName());
    // Added first because PointerDisplacementSystem reads the tap-down and hold records that this
    // system creates.
    group->Add<TapTrackerSystem>(_clickCheckTime);
    group->Add<PointerDisplacementSystem>(_minToDrag);
    // Tap-down, tap-up and hold records are not here: TapTrackerSystem removes them itself.
    endFrame.OneFrame<PointerDown>();
    endFrame.OneFrame<PointerClick>();
    endFrame.OneFrame<PointerUp>();
    endFrame.OneFrame<OnDragStarted>();
    endFrame.OneFrame<OnScreenClick>();
    endFrame.OneFrame<OnScreenLongClick>();
    return group;
}

void UserInputSystems::Reflect(serial::TypeInfo<UserInputSystems>& t) {
    t.Field("_minToDrag", &UserInputSystems::_minToDrag)
        .Field("_clickCheckTime", &UserInputSystems::_clickCheckTime);
}

} // namespace wh::game::run
