// The first systems of the two pipelines: they copy the engine's clock into the shared TimeService.
#pragma once

#include "app/TimeService.h"
#include "engine/core/Clock.h"
#include "engine/ecs/Ecs.h"

namespace wh::app {

// Main pipeline: Time and DeltaTime.
class UnityTimeSystem : public ecs::IRunSystem {
public:
    explicit UnityTimeSystem(const Clock& clock) : _clock(&clock) {}
    void Inject(ecs::Injector& in) override { in(_time); }
    void Run() override;

private:
    const Clock* _clock;
    TimeService* _time = nullptr;
};

// Fixed pipeline: FixedDeltaTime only.
class FixedTimeSystem : public ecs::IRunSystem {
public:
    explicit FixedTimeSystem(const Clock& clock) : _clock(&clock) {}
    void Inject(ecs::Injector& in) override { in(_time); }
    void Run() override;

private:
    const Clock* _clock;
    TimeService* _time = nullptr;
};

} // namespace wh::app
