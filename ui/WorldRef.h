// A reference to a world that reads null once the world is gone: screens and buttons live in the scene
// and may outlive the world they were initialised with (the startup component was disabled).
#pragma once

#include "engine/core/OwnerRegistry.h"
#include "engine/ecs/World.h"

#include <cstdint>

namespace wh::uicore {

class WorldRef {
public:
    WorldRef() = default;
    WorldRef(ecs::World& world) : _serial(world.Serial()) {} // NOLINT: a world converts to its reference

    ecs::World* Get() const { return _serial == 0 ? nullptr : OwnerRegistry::Find<ecs::World>(_serial); }
    ecs::World* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }

private:
    uint32_t _serial = 0;
};

} // namespace wh::uicore
