/*
 * Builds two system pipelines over one world, runs them from the frame and physics callbacks, and
 * tears them down again. Enabling leads through Start to Startup, which fills both pipelines from
 * the provider lists and initialises them. Runs go through Run, which counts nesting in _runDepth.
 * A disable, destroy or enable that arrives while the count is above zero is only noted in
 * _afterRun, and FinishRun carries it out when the outermost run ends.
 */
#include "app/EcsStartup.h"

#include "app/Reflector.h"
#include "app/TimeSystems.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

#include <utility>

namespace wh::app {
namespace {

// The entry must already have resolved to a provider: without an asset, the behaviour is
// dereferenced unchecked.
std::string ProviderName(const serial::AnyRef& entry) {
    if (entry.Asset) {
        const std::string& address = entry.Asset->Address();
        return TypeFullName(typeid(*entry.Asset)) + " '" +
               (address.empty() ? entry.Asset->AssetName() : address) + "'";
    }
    scene::Behaviour* b = entry.Behaviour.Get();
    return TypeFullName(typeid(*b)) + " on '" + b->Object().Name() + "'";
}

// Appends the providers' groups in list order, which is also their run order, and records each
// name in the layout.
void AddProviderGroups(const std::vector<serial::AnyRef>& providers, ecs::World& world,
                       ecs::Systems& endFrame, ecs::Systems& pipeline, std::vector<std::string>& layout) {
    for (const serial::AnyRef& entry : providers) {
        ISystemsProvider* provider = entry.As<ISystemsProvider>();
        if (!provider) continue;
        std::unique_ptr<ecs::Systems> group = provider->GetSystems(world, endFrame, pipeline);
        if (!group) {
            Log::Warning(Format("EcsStartup: the systems provider %s gave no group; skipped",
                                ProviderName(entry).c_str()));
            continue;
        }
        // The name is read before the move, which leaves the pointer null.
        layout.push_back(group->Name());
        pipeline.Add(std::move(group));
    }
}

} // namespace

EcsStartup::EcsStartup() = default;
EcsStartup::~EcsStartup() {
    Cleanup();
}

void EcsStartup::Reflect(serial::TypeInfo<EcsStartup>& t) {
    t.Field("_systemProviders", &EcsStartup::_systemProviders)
        .Field("_fixedUpdateSystemProviders", &EcsStartup::_fixedUpdateSystemProviders);
}

// Overwrites a stop noted earlier in the same run, so disabling and then enabling ends in a
// restart; in the opposite order it ends in a stop.
void EcsStartup::OnEnabled() {
    if (_runDepth > 0) {
        _afterRun = AfterRun::Restart;
        return;
    }
    Start();
}

void EcsStartup::Start() {
    // A failed start leaves nothing half-built behind: the next frame must not run a group that never
    // initialised. The error still goes on to the engine.
    try {
        Startup();
    } catch (...) {
        Cleanup();
        throw;
    }
}

void EcsStartup::Startup() {
    const Clock& clock = Engine::Current().Time();
    _mainLayout.clear();
    _fixedLayout.clear();

    _world = std::make_unique<ecs::World>();
    _systems = std::make_unique<ecs::Systems>(*_world);
    _fixedUpdateSystems = std::make_unique<ecs::Systems>(*_world, "FixedUpdateSystems");
    auto fixedEndFrame = std::make_unique<ecs::Systems>(*_world, "FixedUpdateEndFrame");
    auto endFrame = std::make_unique<ecs::Systems>(*_world, "EndFrame");

    _systems->Add<UnityTimeSystem>(clock);
    _mainLayout.push_back("UnityTimeSystem");
    _fixedUpdateSystems->Add<FixedTimeSystem>(clock);
    _fixedLayout.push_back("FixedTimeSystem");

    // The end-frame group exists before the providers are called, so they can register on it, but
    // it joins the pipeline only after their groups.
    AddProviderGroups(_systemProviders, *_world, *endFrame, *_systems, _mainLayout);
    AddProviderGroups(_fixedUpdateSystemProviders, *_world, *fixedEndFrame, *_fixedUpdateSystems,
                      _fixedLayout);

    _timeService = std::make_unique<TimeService>();

    _systems->Add(std::move(endFrame));
    _mainLayout.push_back("EndFrame");
    _systems->Inject<TimeService>(*_timeService);

    _fixedUpdateSystems->Add(std::move(fixedEndFrame));
    _fixedLayout.push_back("FixedUpdateEndFrame");
    _fixedUpdateSystems->Inject<TimeService>(*_timeService);

    // Both pipelines are complete and have the time service injected before either is initialised.
    _systems->Init();
    _fixedUpdateSystems->Init();
}

void EcsStartup::OnFrame() {
    Run(_systems.get());
}

void EcsStartup::OnPhysicsStep() {
    Run(_fixedUpdateSystems.get());
}

// A raw pointer is enough here: while _runDepth is above zero, stops and restarts are deferred, so
// the group outlives its own run.
void EcsStartup::Run(ecs::Systems* group) {
    if (!group) return;
    ++_runDepth;
    try {
        group->Run();
    } catch (...) {
        --_runDepth;
        // Also done on failure, so a stop or restart requested before the exception is not lost.
        FinishRun();
        throw;
    }
    --_runDepth;
    FinishRun();
}

void EcsStartup::StopOrDefer() {
    if (_runDepth > 0)
        _afterRun = AfterRun::Stop;
    else
        Cleanup();
}

void EcsStartup::FinishRun() {
    // With one run nested in another, the inner one ends at depth 1 and returns here; the outer
    // one reaches 0 and acts on the request.
    if (_runDepth > 0) return;
    // Cleared before acting, so a restart that throws does not leave its request behind for a
    // later run.
    const AfterRun next = std::exchange(_afterRun, AfterRun::Nothing);
    if (next == AfterRun::Nothing) return;
    Cleanup();
    if (next == AfterRun::Restart) Start();
}

// Pipelines go before the world they were built on. The null checks make repeated calls harmless,
// as when the destructor follows a stop.
void EcsStartup::Cleanup() {
    if (_fixedUpdateSystems) {
        _fixedUpdateSystems->Destroy();
        _fixedUpdateSystems.reset();
    }
    if (_systems) {
        _systems->Destroy();
        _systems.reset();
        _world.reset();
    }
    // Only reachable when a start failed between creating the world and the main group.
    _world.reset();
}

} // namespace wh::app
