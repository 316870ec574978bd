/*
 * Wraps a Container in a scene component and chooses its parent at install time. Init calls the
 * virtual Install, which fills the inner container through this component's own IContainer
 * interface, and then initialises it. AppContainer and SceneContainer also publish themselves as
 * the current instance, so that containers installed later can pick them up as parents. Look-ups
 * that leave the inner container pass through TopLink, which checks on each call that the parent
 * is still there.
 */
#include "app/MonoContainer.h"
#include "engine/core/Engine.h"

#include "app/Installers.h"
#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

namespace wh::app {

AppContainer* AppContainer::_instance = nullptr;
SceneContainer* SceneContainer::_instance = nullptr;

namespace {

std::string Where(const scene::Behaviour& b, const char* field, size_t index) {
    return Format("%s on '%s': %s[%zu]", TypeFullName(typeid(b)).c_str(), b.Object().Name().c_str(), field,
                  index);
}

} // namespace

// ---- MonoContainer --------------------------------------------------------------------------------

MonoContainer::MonoContainer() = default;
MonoContainer::~MonoContainer() = default;

void MonoContainer::Reflect(serial::TypeInfo<MonoContainer>& t) {
    t.Field("_monoInstallers", &MonoContainer::_monoInstallers)
        .Field("_monoComponents", &MonoContainer::_monoComponents)
        .Field("_soInstallers", &MonoContainer::_soInstallers)
        .Field("_soComponents", &MonoContainer::_soComponents)
        .Field("_useCustomTopContainer", &MonoContainer::_useCustomTopContainer)
        .Field("_topContainer", &MonoContainer::_topContainer);
}

Container& MonoContainer::Inner() {
    WH_ASSERT(_container != nullptr, "container used before it was installed");
    return *_container;
}

// The inner container keeps a raw pointer to _topLink, a member of this same component. Without a
// parent it gets null, so a failed look-up ends in the container itself.
std::unique_ptr<Container> MonoContainer::MakeContainer(MonoContainer* top) {
    _topLink.Target = top;
    return std::make_unique<Container>(top ? static_cast<IContainer*>(&_topLink) : nullptr);
}

// The parent is read once, at install: a SceneContainer installed later is not picked up. With the
// custom flag set and an empty reference there is no parent at all, not the default one.
std::unique_ptr<Container> MonoContainer::CreateContainer() {
    return MakeContainer(_useCustomTopContainer ? _topContainer.Get() : SceneContainer::Instance());
}

void MonoContainer::Install() {
    InstallMonoContainer();
}

void MonoContainer::InstallMonoContainer() {
    if (_installed) return;
    // Assigned before any installer runs, because they receive *this and their Bind calls are
    // forwarded to the inner container.
    _container = CreateContainer();
    // Bound first, so an installer that binds a SceneObject replaces this one.
    _container->Bind<scene::SceneObject>(&Object());
    for (size_t i = 0; i < _monoInstallers.size(); ++i) {
        if (AMonoInstaller* installer = _monoInstallers[i].Get())
            installer->Install(*this);
        else
            Log::Error(Where(*this, "_monoInstallers", i) + " is empty; skipped");
    }
    for (size_t i = 0; i < _soInstallers.size(); ++i) {
        if (ASOInstaller* installer = _soInstallers[i].Get())
            installer->Install(*this);
        else
            Log::Error(Where(*this, "_soInstallers", i) + " is empty; skipped");
    }
    for (size_t i = 0; i < _monoComponents.size(); ++i) {
        scene::Behaviour* b = _monoComponents[i].Get();
        if (!b) {
            Log::Error(Where(*this, "_monoComponents", i) + " is empty; skipped");
            continue;
        }
        auto* component = dynamic_cast<IComponent*>(b);
        // An empty entry is skipped, but one of the wrong type aborts the whole install.
        if (!component)
            throw ConversionError(Where(*this, "_monoComponents", i) + ": " + TypeFullName(typeid(*b)) +
                                  " is not an IComponent");
        component->Register(*this);
    }
    for (size_t i = 0; i < _soComponents.size(); ++i) {
        serial::StoredAsset* a = _soComponents[i].Get();
        if (!a) {
            Log::Error(Where(*this, "_soComponents", i) + " is empty; skipped");
            continue;
        }
        auto* component = dynamic_cast<IComponent*>(a);
        if (!component)
            throw ConversionError(Where(*this, "_soComponents", i) + ": " + TypeFullName(typeid(*a)) +
                                  " is not an IComponent");
        component->Register(*this);
    }
    // MakeContainer passes no installer list, so this only marks the inner container as installed.
    _container->Install();
    // Set last: after an exception the next Install starts over with a new inner container.
    _installed = true;
}

void MonoContainer::Init() {
    // Goes through the virtual Install, so that derived containers publish their instance first.
    if (!_installed) Install();
    Inner().Init();
}

// ---- TopLink --------------------------------------------------------------------------------------

IContainer* MonoContainer::TopLink::Live() const {
    MonoContainer* top = Target.Get();
    return top && top->_container ? top : nullptr;
}

void MonoContainer::TopLink::Install() {
    if (IContainer* c = Live()) c->Install();
}
void MonoContainer::TopLink::Init() {
    if (IContainer* c = Live()) c->Init();
}
// Without a live parent, both look-ups behave like a container at the top of the chain: this one
// throws, SafeGetComponent clears the result and returns false.
BoundObject MonoContainer::TopLink::Component(std::type_index type) {
    if (IContainer* c = Live()) return c->Component(type);
    throw InjectorException(type);
}
// Dropped silently when there is no live parent, like the other calls here that change the
// container.
void MonoContainer::TopLink::Bind(std::type_index type, Binding binding) {
    if (IContainer* c = Live()) c->Bind(type, std::move(binding));
}
bool MonoContainer::TopLink::SafeGetComponent(std::type_index type, BoundObject& component) {
    if (IContainer* c = Live()) return c->SafeGetComponent(type, component);
    component = {};
    return false;
}
// Resolves field by field through Component, so a missing parent raises InjectorException at the
// first field, while an empty field set does nothing.
void MonoContainer::TopLink::InjectFields(void* target, const FieldSet& fields) {
    for (const InjectableField& field : fields) field.Set(target, Component(field.Type));
}
void MonoContainer::TopLink::RegisterInitializable(IInitializable& initializable) {
    if (IContainer* c = Live()) c->RegisterInitializable(initializable);
}
void MonoContainer::TopLink::SetTopContainer(IContainer* container) {
    if (IContainer* c = Live()) c->SetTopContainer(container);
}

// ---- AppContainer ---------------------------------------------------------------------------------

AppContainer::~AppContainer() {
    // The comparison matters when a newer container has taken over: destroying the old one must
    // not clear the new one's registration.
    if (_instance == this) _instance = nullptr;
}

void AppContainer::Reflect(serial::TypeInfo<AppContainer>& t) {
    t.Base<MonoContainer>();
}

// Uses the reference whatever _useCustomTopContainer says; when it is empty, this container is the
// root.
std::unique_ptr<Container> AppContainer::CreateContainer() {
    return MakeContainer(_topContainer.Get());
}

void AppContainer::Install() {
    // Published before installing, so code run by the installers already sees this container
    // through Instance().
    _instance = this;
    Engine::CurrentService<scene::Runtime>().KeepAcrossLoads(Object());
    InstallMonoContainer();
}

void AppContainer::OnDestroyed() {
    if (_instance == this) _instance = nullptr;
}

// ---- SceneContainer -------------------------------------------------------------------------------

SceneContainer::~SceneContainer() {
    if (_instance == this) _instance = nullptr;
}

void SceneContainer::Reflect(serial::TypeInfo<SceneContainer>& t) {
    t.Base<MonoContainer>();
}

// The application container must be installed before this one to become its default parent.
std::unique_ptr<Container> SceneContainer::CreateContainer() {
    return MakeContainer(_useCustomTopContainer ? _topContainer.Get() : AppContainer::Instance());
}

void SceneContainer::Install() {
    _instance = this;
    InstallMonoContainer();
}

void SceneContainer::OnDestroyed() {
    if (_instance == this) _instance = nullptr;
}

} // namespace wh::app
