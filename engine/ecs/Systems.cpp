/*
 * Builds a tree of system groups and drives it through injection, init, run and teardown. Add
 * extends the tree until its group is injected, Init walks it twice, once to fill members and once
 * to call the init systems, and Run walks only the run list. Injection lookups climb the parent
 * links, so shared objects must be registered before Init. The run list holds plain pointers into
 * the owning list, so Destroy empties both.
 */
#include "engine/ecs/Systems.h"

#include <typeinfo>

namespace wh::ecs {

std::string ISystem::Name() const {
    return detail::Demangle(typeid(*this).name());
}

InjectionError::InjectionError(std::string systemName, std::string typeName)
    : std::runtime_error(systemName + " needs " + typeName + ", which is not injected"),
      SystemName(std::move(systemName)), TypeName(std::move(typeName)) {}

Injector& Injector::operator()(World*& world) {
    world = &_group->GetWorld();
    return *this;
}

World& Injector::GroupWorld() const {
    return _group->GetWorld();
}

void* Injector::Find(uint32_t typeId, std::string (*typeName)()) const {
    void* object = _group->FindInjection(typeId);
    // The system is polymorphic, so typeid yields its concrete class; typeName is called only on
    // this path, so a successful lookup builds no string.
    if (object == nullptr) throw InjectionError(detail::Demangle(typeid(*_system).name()), typeName());
    return object;
}

Systems::Systems(World& world, std::string name) : _world(world), _name(std::move(name)) {}

Systems::~Systems() {
    Destroy();
}

Systems& Systems::Add(std::unique_ptr<ISystem> system) {
    WH_ASSERT(system != nullptr, "adding a null system");
    WH_ASSERT(!_injected, "adding a system to a group that is already initialised");
    if (auto* group = dynamic_cast<Systems*>(system.get())) {
        WH_ASSERT(&group->_world == &_world, "a nested group must belong to the same world");
        WH_ASSERT(group->_parent == nullptr, "a group is nested in one parent only");
        group->_parent = this;
    }
    // A nested group is an IRunSystem too and so takes its place in this list; the pointer
    // survives the move below because the object itself stays put.
    if (auto* run = dynamic_cast<IRunSystem*>(system.get())) _runSystems.push_back(run);
    _systems.push_back(std::move(system));
    return *this;
}

Systems& Systems::InjectRaw(uint32_t typeId, void* object) {
    for (Injection& injection : _injections)
        if (injection.TypeId == typeId) {
            // A second object of the same type replaces the first, but members already filled keep
            // the old pointer.
            injection.Object = object;
            return *this;
        }
    _injections.push_back({typeId, object});
    return *this;
}

void* Systems::FindInjection(uint32_t typeId) const {
    for (const Systems* group = this; group != nullptr; group = group->_parent)
        for (const Injection& injection : group->_injections)
            if (injection.TypeId == typeId) return injection.Object;
    return nullptr;
}

void* Systems::FindInjectionInTree(uint32_t typeId) const {
    for (const Injection& injection : _injections)
        if (injection.TypeId == typeId) return injection.Object;
    for (const auto& system : _systems)
        if (const auto* group = dynamic_cast<const Systems*>(system.get()))
            if (void* object = group->FindInjectionInTree(typeId)) return object;
    return nullptr;
}

void Systems::Init() {
    WH_ASSERT(!_initialized, "a group is initialised once");
    // The whole tree is injected first, so a missing object throws before this call has
    // initialised any system.
    InjectTree();
    InitTree();
}

void Systems::InjectTree() {
    if (_injected) return;
    for (auto& system : _systems) {
        if (auto* group = dynamic_cast<Systems*>(system.get())) {
            group->InjectTree();
        } else {
            Injector injector(*this, *system);
            system->Inject(injector);
        }
    }
    // Set only after the loop: if a lookup throws, a later call injects this group again and skips
    // nested groups that finished.
    _injected = true;
}

void Systems::InitTree() {
    _initialized = true;
    for (auto& system : _systems) {
        if (auto* group = dynamic_cast<Systems*>(system.get())) {
            // A nested group already initialised on its own is skipped.
            if (!group->_initialized) group->InitTree();
        } else if (auto* init = dynamic_cast<IInitSystem*>(system.get())) {
            init->Init();
        }
    }
}

void Systems::Run() {
    WH_ASSERT(_initialized, "running a group that is not initialised or was destroyed");
    for (IRunSystem* system : _runSystems) system->Run();
    // The end of a top-level run (after the end-of-frame removals) is the frame's safe point: no system is
    // running, so no component reference is held.
    if (_parent == nullptr) _world.Repack();
}

void Systems::Destroy() {
    // Popping from the back destroys each system while those added before it still exist; on an
    // empty group this does nothing, so the destructor can repeat an explicit call.
    while (!_systems.empty()) {
        if (auto* group = dynamic_cast<Systems*>(_systems.back().get())) group->Destroy();
        _systems.pop_back();
    }
    _runSystems.clear();
    _injections.clear();
    _injected = false;
    _initialized = false;
}

std::string Systems::Name() const {
    return _name.empty() ? std::string("Systems") : _name;
}

} // namespace wh::ecs
