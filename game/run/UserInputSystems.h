// The input provider: builds a group, named after its asset, that turns the primary pointer into input
// records, and has their one-frame kinds removed at the end of every run.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/serial/Registry.h"

namespace wh::game::run {

class UserInputSystems : public serial::StoredAsset, public app::ISystemsProvider {
public:
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;
    static void Reflect(serial::TypeInfo<UserInputSystems>& t);

    // Distance from the press point, in screen fractions summed over x and y, after which a hold drags.
    float _minToDrag = 0.05f;
    // Seconds that separate a click from a long click.
    float _clickCheckTime = 0.2f;
};

} // namespace wh::game::run
