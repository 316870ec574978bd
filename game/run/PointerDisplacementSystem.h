// Gives the hold entity the pointer's movement since the previous frame, in screen fractions, and
// recognises a drag once the pointer has moved far enough from the press point.
#pragma once

#include "engine/ecs/Ecs.h"
#include "game/run/InputComponents.h"

namespace wh::game::run {

class PointerDisplacementSystem : public ecs::IRunSystem {
public:
    explicit PointerDisplacementSystem(float minToDrag) : _minToDrag(minToDrag) {}

    void Inject(ecs::Injector& in) override { in(_hold)(_tapUp)(_tapDown); }
    void Run() override;
    std::string Name() const override { return "PointerDisplacementSystem"; }

private:
    ecs::Filter<ecs::Inc<OnScreenHold>> _hold;
    ecs::Filter<ecs::Inc<OnScreenTapUp>> _tapUp;
    ecs::Filter<ecs::Inc<OnScreenTapDown>> _tapDown;
    float _minToDrag;
    // Screen fractions; kept across presses until the next press overwrites them.
    float prevX = 0;
    float prevY = 0;
    float downX = 0;
    float downY = 0;
};

} // namespace wh::game::run
