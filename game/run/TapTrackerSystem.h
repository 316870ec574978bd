// Turns the primary pointer's press, hold and release into input records: tap-down and tap-up for one run,
// a hold entity while the button is held, and clicks or long clicks when a press ends.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "game/run/InputComponents.h"

namespace wh::game::run {

class TapTrackerSystem : public ecs::IRunSystem {
public:
    explicit TapTrackerSystem(float clickCheckTime) : _clickCheckTime(clickCheckTime) {}

    void Inject(ecs::Injector& in) override { in(_tapUp)(_tapDown)(_hold)(_longClick)(_world)(_time); }
    void Run() override;
    std::string Name() const override { return "TapTrackerSystem"; }

private:
    float Elapsed() const { return _time->Time - tapStartTime; }

    ecs::Filter<ecs::Inc<OnScreenTapUp>> _tapUp;
    ecs::Filter<ecs::Inc<OnScreenTapDown>> _tapDown;
    ecs::Filter<ecs::Inc<OnScreenHold>> _hold;
    ecs::Filter<ecs::Inc<OnScreenLongClick>> _longClick;
    ecs::World* _world = nullptr;
    app::TimeService* _time = nullptr;
    float tapStartTime = 0; // TimeService.Time of the last accepted press
    float _clickCheckTime;
};

} // namespace wh::game::run
