// A system that reaches the LevelDataHolder of the group it is added to, for tests that build "WHGame"
// by hand and then read or set the run's money and diamonds.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/core/LevelDataHolder.h"

namespace wh::testsupport {

struct HolderProbe : ecs::IInitSystem {
    void Inject(ecs::Injector& in) override { in(Holder); }
    void Init() override {}
    game::LevelDataHolder* Holder = nullptr;
};

} // namespace wh::testsupport
