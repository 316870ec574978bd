// Counts every DestroyTag down by the frame time and destroys its entity once the time is used up (its
// view then destroys the scene object).
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "services/DestroyTag.h"

namespace wh::services {

class TimedDestructorSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_filter)(_time); }
    void Run() override;
    std::string Name() const override { return "TimedDestructorSystem"; }

private:
    ecs::Filter<ecs::Inc<DestroyTag>> _filter;
    app::TimeService* _time = nullptr;
};

} // namespace wh::services
