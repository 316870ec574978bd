// The dependency container: a map from type to object, filled by installers, with field injection and a
// parent ("top") container that look-ups fall back to.
#pragma once

#include "app/Reflector.h"
#include "engine/core/Assert.h"

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace wh::app {

class IContainer;

struct IInstaller {
    virtual ~IInstaller() = default;
    virtual void Install(IContainer& container) = 0;
};

// An object that binds itself (or what it provides) into a container.
struct IComponent {
    virtual ~IComponent() = default;
    virtual void Register(IContainer& container) = 0;
};

struct IInitializable {
    virtual ~IInitializable() = default;
    virtual void Init() = 0;
};

// One binding: the object, how to inject it, and (optionally) shared ownership of it.
struct Binding {
    BoundObject Object;
    void* InjectTarget = nullptr;
    const FieldSet* Fields = nullptr;
    std::shared_ptr<void> Owner;

    template <class T> static Binding Of(T* object) {
        Binding b;
        b.Object = {const_cast<std::remove_cv_t<T>*>(object), std::type_index(typeid(T))};
        if (object) std::tie(b.InjectTarget, b.Fields) = Reflector::Resolve(object);
        return b;
    }
};

class IContainer {
public:
    virtual ~IContainer() = default;

    virtual void Install() = 0;
    virtual void Init() = 0;
    // The object bound under `type` here or up the chain; InjectorException when bound nowhere.
    virtual BoundObject Component(std::type_index type) = 0;
    virtual void Bind(std::type_index type, Binding binding) = 0;
    virtual bool SafeGetComponent(std::type_index type, BoundObject& component) = 0;
    // Sets each field to the object bound under the field's type.
    virtual void InjectFields(void* target, const FieldSet& fields) = 0;
    virtual void RegisterInitializable(IInitializable& initializable) = 0;
    virtual void SetTopContainer(IContainer* container) = 0;

    // Typed forms.
    template <class T> T* Component() { return Component(typeid(T)).template As<T>(); }
    // Binds under T, replacing an earlier binding of T; the caller keeps the object alive.
    template <class T> void Bind(T* component) { Bind(typeid(T), Binding::Of(component)); }
    // Binds under T and keeps the object alive as long as the binding.
    template <class T> void Bind(std::shared_ptr<T> component) {
        Binding b = Binding::Of(component.get());
        b.Owner = std::move(component);
        Bind(typeid(T), std::move(b));
    }
    // Inject(obj): the fields of obj's dynamic type (when collected; see Reflector); Inject<T>(obj): T's.
    template <class T = void, class U> void Inject(U& object) {
        if constexpr (std::is_void_v<T>) {
            auto [target, fields] = Reflector::Resolve(&object);
            InjectFields(target, *fields);
        } else {
            static_assert(std::is_base_of_v<T, U>, "Inject<T>(obj): obj must be a T");
            T& asT = object;
            InjectFields(&asT, Reflector::FieldsOf<T>());
        }
    }
    template <class T> bool SafeGetComponent(T*& component) {
        BoundObject found;
        const bool ok = SafeGetComponent(typeid(T), found);
        component = ok ? found.template As<T>() : nullptr;
        return ok;
    }
};

class Container : public IContainer {
public:
    Container() = default;
    explicit Container(std::vector<IInstaller*> installers) : _installers(std::move(installers)) {}
    explicit Container(IContainer* topContainer) : _topContainer(topContainer) {}

    using IContainer::Bind;
    using IContainer::Component;
    using IContainer::SafeGetComponent;

    void Install() override;
    void Init() override;
    BoundObject Component(std::type_index type) override;
    void Bind(std::type_index type, Binding binding) override;
    bool SafeGetComponent(std::type_index type, BoundObject& component) override;
    void InjectFields(void* target, const FieldSet& fields) override;
    // Before or during Init; one registered after Init would never be initialised.
    void RegisterInitializable(IInitializable& initializable) override {
        WH_ASSERT(!_initialized, "initialisable registered after the container was initialised");
        _initializables.push_back(&initializable);
    }
    void SetTopContainer(IContainer* container) override { _topContainer = container; }

    bool Installed() const { return _installed; }
    bool Initialized() const { return _initialized; }
    IContainer* TopContainer() const { return _topContainer; }
    size_t BindingCount() const { return _components.size(); }

private:
    const Binding* Find(std::type_index type) const;

    // Kept in binding order, so that Init injects in a stable order.
    std::vector<std::pair<std::type_index, Binding>> _components;
    std::vector<IInstaller*> _installers;
    std::vector<IInitializable*> _initializables;
    bool _installed = false;
    bool _initialized = false;
    IContainer* _topContainer = nullptr;
};

} // namespace wh::app
