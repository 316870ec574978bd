/*
 * Turns the bound camera list into entities once, then answers each switch request by walking the
 * camera entities. The provider adds the init system ahead of the switch system, because a request
 * handled before the entities exist would be used up without effect. Both share nothing but the
 * world: the bindings are read during Init and not looked at again.
 */
#include "services/CameraSystems.h"

#include "engine/core/Log.h"
#include "engine/scene/SceneObject.h"

namespace wh::services {

void CamerasInitSystem::Init() {
    CameraBindings* bindings = _cameraBindings.Get();
    if (!bindings) {
        Log::Error("CameraUtils: no CameraBindings given; camera switch requests will find no camera");
        return;
    }
    for (const CameraIDEntry& entry : bindings->Cameras) {
        VirtualCamera& camera = _world->Get<VirtualCamera>(_world->NewEntity());
        camera.Camera = entry.Camera;
        camera.id = entry.ID;
    }
}

void CameraSwitchSystem::Run() {
    if (_filter.IsEmpty()) return;
    for (int r : _filter) {
        const game::SwitchCameraSignal& request = _filter.Get1(r);
        for (int c : _cameras) {
            const VirtualCamera& entry = _cameras.Get1(c);
            camera::VirtualCamera* cam = entry.Camera.Get();
            if (!cam) continue; // its object went with a torn-down scene part
            // With cameras 1, 2, 2 and a request for 2, the first goes off and the other two go on
            // with the same targets.
            if (entry.id == request.CameraId) {
                cam->SetEnabled(true);
                cam->LookAt = request.LookAt;
                cam->Follow = request.Follow;
            } else {
                cam->SetEnabled(false);
            }
        }
        // Removed whether or not a camera matched, so a request is applied in one run only.
        _filter.GetEntity(r).Del<game::SwitchCameraSignal>();
    }
}

std::unique_ptr<ecs::Systems> CameraUtilsProvider::GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                                              ecs::Systems& mainSystems) {
    auto group = std::make_unique<ecs::Systems>(world, "CameraUtils");
    group->Add<CamerasInitSystem>(_cameraBindings.Get());
    group->Add<CameraSwitchSystem>();
    return group;
}

void CameraUtilsProvider::Reflect(serial::TypeInfo<CameraUtilsProvider>& t) {
    t.Field("_cameraBindings", &CameraUtilsProvider::_cameraBindings);
}

} // namespace wh::services
