/*
 * Turns serialized lists of behaviours and assets into container bindings. Both installers walk
 * their lists in order and pass each entry to InstallOne, which skips empty ones, lets an
 * IComponent register itself, and hands the rest to BindOwn. Since a Container replaces an earlier
 * binding of the same type, the later of two entries with one type wins.
 */
#include "app/Installers.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace wh::app {
namespace {

template <class T> void BindOwn(IContainer& container, T& object) {
    const std::type_index type = typeid(object);
    Binding b;
    // T is only the static base here. The cast to void* yields the address of the complete object,
    // which matches the dynamic type used as key even when the base sits at an offset inside it.
    b.Object = {dynamic_cast<void*>(&object), type};
    b.InjectTarget = b.Object.Ptr;
    b.Fields = &Reflector::FieldsOfRuntimeType(type);
    container.Bind(type, std::move(b));
}

template <class T>
void InstallOne(IContainer& container, T* object, const char* owner, const char* field, size_t index) {
    if (!object) {
        Log::Error(Format("%s: %s[%zu] is empty; skipped", owner, field, index));
        return;
    }
    if (auto* component = dynamic_cast<IComponent*>(object))
        component->Register(container);
    else
        BindOwn(container, *object);
}

} // namespace

// Binds directly, without the IComponent check that InstallOne makes.
void BindAsOwnType(IContainer& container, scene::Behaviour& behaviour) {
    BindOwn(container, behaviour);
}
void BindAsOwnType(IContainer& container, serial::StoredAsset& asset) {
    BindOwn(container, asset);
}

void MonoInstaller::Reflect(serial::TypeInfo<MonoInstaller>& t) {
    t.Field("_monoBehaviours", &MonoInstaller::_monoBehaviours)
        .Field("_scriptableObjects", &MonoInstaller::_scriptableObjects);
}

void MonoInstaller::Install(IContainer& container) {
    const std::string owner = "MonoInstaller on '" + Object().Name() + "'";
    for (size_t i = 0; i < _monoBehaviours.size(); ++i)
        InstallOne(container, _monoBehaviours[i].Get(), owner.c_str(), "_monoBehaviours", i);
    for (size_t i = 0; i < _scriptableObjects.size(); ++i)
        InstallOne(container, _scriptableObjects[i].Get(), owner.c_str(), "_scriptableObjects", i);
}

void SOInstaller::Reflect(serial::TypeInfo<SOInstaller>& t) {
    t.Field("_components", &SOInstaller::_components);
}

void SOInstaller::Install(IContainer& container) {
    const std::string owner = "SOInstaller '" + AssetName() + "'";
    for (size_t i = 0; i < _components.size(); ++i)
        InstallOne(container, _components[i].Get(), owner.c_str(), "_components", i);
}

} // namespace wh::app
