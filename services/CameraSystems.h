// The camera group: registers the bound cameras once, then applies switch requests every run.
#pragma once

#include "app/ISystemsProvider.h"
#include "engine/ecs/Ecs.h"
#include "game/core/SwitchCameraSignal.h"
#include "services/CameraBindings.h"

namespace wh::services {

// Creates one entity with VirtualCamera per bound camera, in binding order.
class CamerasInitSystem : public ecs::IInitSystem {
public:
    explicit CamerasInitSystem(CameraBindings* cameraBindings) : _cameraBindings(cameraBindings) {}
    void Inject(ecs::Injector& in) override { in(_world); }
    void Init() override;
    std::string Name() const override { return "CamerasInitSystem"; }

private:
    ecs::World* _world = nullptr;
    scene::Ref<CameraBindings> _cameraBindings;
};

// Applies each request in turn (the last one decides): cameras with the requested id are enabled and get
// the targets, every other camera is disabled. The handled request is removed.
class CameraSwitchSystem : public ecs::IRunSystem {
public:
    void Inject(ecs::Injector& in) override { in(_filter)(_cameras); }
    void Run() override;
    std::string Name() const override { return "CameraSwitchSystem"; }

private:
    ecs::Filter<ecs::Inc<game::SwitchCameraSignal>> _filter;
    ecs::Filter<ecs::Inc<VirtualCamera>> _cameras;
};

// Provides the "CameraUtils" group for the scene's bindings.
class CameraUtilsProvider : public scene::Behaviour, public app::ISystemsProvider {
public:
    std::string_view TypeName() const override { return "CameraUtilsProvider"; }
    static void Reflect(serial::TypeInfo<CameraUtilsProvider>& t);

    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override;

    scene::Ref<CameraBindings> _cameraBindings;
};

} // namespace wh::services
