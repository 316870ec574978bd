// Destroys the older state entities in a run in which a state was entered before it. A state entered by
// a system placed after it therefore lives beside the older ones until the next entry seen here.
#pragma once

#include "engine/ecs/Ecs.h"
#include "flow/States.h"

namespace wh::flow {

class StateCleanupSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_prevState)(_cleanSignal); }
    void Run() override;
    std::string Name() const override { return "StateCleanupSystem"; }

private:
    ecs::Filter<ecs::Inc<GameState>, ecs::Exc<StateEnter>> _prevState;
    ecs::Filter<ecs::Inc<StateEnter>> _cleanSignal;
};

} // namespace wh::flow
