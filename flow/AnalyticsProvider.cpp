#include "flow/AnalyticsProvider.h"

#include "flow/CorvaneAnalyticsEventDispatcher.h"

namespace wh::flow {

std::unique_ptr<ecs::Systems> AnalyticsProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                            ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, "Analytics");
    group->Add<CorvaneAnalyticsEventDispatcher>();
    return group;
}

} // namespace wh::flow
