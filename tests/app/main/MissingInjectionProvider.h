// Test content's faulty wiring: a provider whose one system injects a service that nothing provides, so
// the scene's start raises the injection error. Registered only by test programs (native and web).
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"

namespace wh::app::testing {

// Never injected anywhere: the type the faulty system asks for.
struct UnprovidedService {
    int Value = 0;
};

class NeedsUnprovidedServiceSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_service); }
    void Run() override {}
    std::string Name() const override { return "NeedsUnprovidedServiceSystem"; }

private:
    UnprovidedService* _service = nullptr;
};

class MissingInjectionProvider : public scene::Behaviour, public ISystemsProvider {
public:
    std::string_view TypeName() const override { return "MissingInjectionProvider"; }
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems&, ecs::Systems&) override {
        auto group = std::make_unique<ecs::Systems>(world, "MissingInjection");
        group->Add<NeedsUnprovidedServiceSystem>();
        return group;
    }
};

// Registers the provider once per process.
inline void RegisterFaultTypes(serial::Registry& registry) {
    if (!registry.Find<MissingInjectionProvider>())
        registry.Behaviour<MissingInjectionProvider>("MissingInjectionProvider");
}

} // namespace wh::app::testing
