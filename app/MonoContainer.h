// Scene components that hold a dependency container: MonoContainer (any scene), AppContainer (one per
// application, kept across scene loads) and SceneContainer (one per scene, parented to the application's).
#pragma once

#include "app/Container.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

#include <memory>
#include <vector>

namespace wh::app {

class AMonoInstaller;
class ASOInstaller;

class MonoContainer : public scene::Behaviour, public IContainer {
public:
    MonoContainer();
    ~MonoContainer() override;

    static void Reflect(serial::TypeInfo<MonoContainer>& t);

    // Installs (if needed) and initialises the inner container when the object is created.
    void OnCreated() override { Init(); }

    void Install() override;
    void Init() override;

    using IContainer::Bind;
    using IContainer::Component;
    using IContainer::SafeGetComponent;
    BoundObject Component(std::type_index type) override { return Inner().Component(type); }
    void Bind(std::type_index type, Binding binding) override { Inner().Bind(type, std::move(binding)); }
    bool SafeGetComponent(std::type_index type, BoundObject& component) override {
        return Inner().SafeGetComponent(type, component);
    }
    void InjectFields(void* target, const FieldSet& fields) override { Inner().InjectFields(target, fields); }
    void RegisterInitializable(IInitializable& initializable) override {
        Inner().RegisterInitializable(initializable);
    }
    void SetTopContainer(IContainer* container) override { Inner().SetTopContainer(container); }

    std::vector<scene::Ref<AMonoInstaller>>& MonoInstallers() { return _monoInstallers; }
    std::vector<scene::Ref<scene::Behaviour>>& MonoComponents() { return _monoComponents; }
    std::vector<serial::AssetRef<ASOInstaller>>& SOInstallers() { return _soInstallers; }
    std::vector<serial::AssetRef<serial::StoredAsset>>& SOComponents() { return _soComponents; }
    bool UseCustomTopContainer() const { return _useCustomTopContainer; }
    // Makes `top` the parent of the container created at install (instead of the default parent).
    void SetCustomTopContainer(MonoContainer* top) {
        _useCustomTopContainer = true;
        _topContainer = top;
    }

    bool Installed() const { return _installed; }
    // Null until installed.
    Container* InnerContainer() const { return _container.get(); }

protected:
    // The inner container, with the parent this kind of container uses.
    virtual std::unique_ptr<Container> CreateContainer();
    std::unique_ptr<Container> MakeContainer(MonoContainer* top);
    void InstallMonoContainer();

    std::vector<scene::Ref<AMonoInstaller>> _monoInstallers;
    std::vector<scene::Ref<scene::Behaviour>> _monoComponents;
    std::vector<serial::AssetRef<ASOInstaller>> _soInstallers;
    std::vector<serial::AssetRef<serial::StoredAsset>> _soComponents;
    bool _useCustomTopContainer = false;
    scene::Ref<MonoContainer> _topContainer;
    std::unique_ptr<Container> _container;
    bool _installed = false;

private:
    // Stands between the inner container and its parent component: a parent destroyed first (a scene
    // unloaded in any order) reads as no parent instead of a dangling pointer.
    class TopLink : public IContainer {
    public:
        scene::Ref<MonoContainer> Target;
        void Install() override;
        void Init() override;
        BoundObject Component(std::type_index type) override;
        void Bind(std::type_index type, Binding binding) override;
        bool SafeGetComponent(std::type_index type, BoundObject& component) override;
        void InjectFields(void* target, const FieldSet& fields) override;
        void RegisterInitializable(IInitializable& initializable) override;
        void SetTopContainer(IContainer* container) override;

    private:
        IContainer* Live() const;
    };

    Container& Inner();
    TopLink _topLink;
};

class AppContainer : public MonoContainer {
public:
    ~AppContainer() override;
    static void Reflect(serial::TypeInfo<AppContainer>& t);
    // The application's container, or null before one is installed (or after it was destroyed).
    static AppContainer* Instance() { return _instance; }

    void Install() override;
    void OnDestroyed() override;

protected:
    std::unique_ptr<Container> CreateContainer() override;

private:
    static AppContainer* _instance;
};

class SceneContainer : public MonoContainer {
public:
    ~SceneContainer() override;
    static void Reflect(serial::TypeInfo<SceneContainer>& t);
    static SceneContainer* Instance() { return _instance; }

    void Install() override;
    void OnDestroyed() override;

protected:
    std::unique_ptr<Container> CreateContainer() override;

private:
    static SceneContainer* _instance;
};

} // namespace wh::app
