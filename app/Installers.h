// Installers fill a container: scene-component installers (AMonoInstaller) and stored-asset installers
// (ASOInstaller), with generic ones that take lists of objects.
#pragma once

#include "app/Container.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

#include <vector>

namespace wh::app {

class AMonoInstaller : public scene::Behaviour, public IInstaller {
public:
    void Install(IContainer& container) override = 0;
};

class ASOInstaller : public serial::StoredAsset, public IInstaller {
public:
    void Install(IContainer& container) override = 0;
};

// Binds a behaviour or a stored asset under its own dynamic type. Objects that are an IComponent decide
// themselves what they bind; the generic installers call their Register instead.
void BindAsOwnType(IContainer& container, scene::Behaviour& behaviour);
void BindAsOwnType(IContainer& container, serial::StoredAsset& asset);

// Each listed object that is an IComponent registers itself; any other is bound under its own type.
// Empty entries are logged and skipped.
class MonoInstaller : public AMonoInstaller {
public:
    static void Reflect(serial::TypeInfo<MonoInstaller>& t);
    void Install(IContainer& container) override;

    std::vector<scene::Ref<scene::Behaviour>> _monoBehaviours;
    std::vector<serial::AssetRef<serial::StoredAsset>> _scriptableObjects;
};

class SOInstaller : public ASOInstaller {
public:
    static void Reflect(serial::TypeInfo<SOInstaller>& t);
    void Install(IContainer& container) override;

    std::vector<serial::AssetRef<serial::StoredAsset>> _components;
};

} // namespace wh::app
