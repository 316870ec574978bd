// Entering a state: the only way states are entered.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"

namespace wh::flow {

struct StateFactory {
    // A new state entity with the tag T, GameState and StateEnter; older state entities are left to
    // StateCleanupSystem.
    template <class T> static ecs::Entity CreateState(ecs::World& world) {
        ecs::Entity e = world.NewEntity();
        world.Get<T>(e);
        world.Get<GameState>(e);
        world.Get<StateEnter>(e);
        return e;
    }
};

} // namespace wh::flow
