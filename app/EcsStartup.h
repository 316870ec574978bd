// The scene component that owns the world and ticks it: the main pipeline once per frame, the fixed
// pipeline once per physics step, both built from the scene's systems providers when it is enabled.
#pragma once

#include "app/ISystemsProvider.h"
#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wh::app {

class EcsStartup : public scene::Behaviour {
public:
    EcsStartup();
    ~EcsStartup() override;

    static void Reflect(serial::TypeInfo<EcsStartup>& t);

    void OnEnabled() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnDisabled() override { StopOrDefer(); }
    void OnDestroyed() override { StopOrDefer(); }

    // Null while not running.
    ecs::World* GetWorld() const { return _world.get(); }
    ecs::Systems* MainSystems() const { return _systems.get(); }
    ecs::Systems* FixedSystems() const { return _fixedUpdateSystems.get(); }
    TimeService* Time() const { return _timeService.get(); }
    // The names of the children of each pipeline, in run order, as built by the last startup.
    const std::vector<std::string>& MainLayout() const { return _mainLayout; }
    const std::vector<std::string>& FixedLayout() const { return _fixedLayout; }

    // Entries that are neither an ISystemsProvider asset nor an ISystemsProvider behaviour are skipped.
    std::vector<serial::AnyRef> _systemProviders;
    std::vector<serial::AnyRef> _fixedUpdateSystemProviders;

private:
    // What a switch made during a run (by one of its own systems) does once the run has ended: the running
    // group must not be freed under it.
    enum class AfterRun : uint8_t { Nothing, Stop, Restart };

    void Start();
    void Startup();
    void Cleanup();
    void StopOrDefer();
    void Run(ecs::Systems* group);
    void FinishRun();

    std::unique_ptr<ecs::World> _world;
    std::unique_ptr<ecs::Systems> _systems;
    std::unique_ptr<ecs::Systems> _fixedUpdateSystems;
    std::unique_ptr<TimeService> _timeService;
    std::vector<std::string> _mainLayout;
    std::vector<std::string> _fixedLayout;
    int _runDepth = 0;
    AfterRun _afterRun = AfterRun::Nothing;
};

} // namespace wh::app
