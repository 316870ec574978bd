/*
 * Keeps the lists of enabled cameras as plain pointers it does not own and picks the main and live
 * ones by linear search. Links run both ways, so whichever side dies first must clear the other's.
 */
#include "engine/camera/CameraService.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"

#include <algorithm>

namespace wh::camera {

CameraService::~CameraService() {
    for (Camera* c : _cameras) c->_service = nullptr;
    for (VirtualCamera* v : _virtualCameras) v->_service = nullptr;
}

CameraService& CameraService::Of(Engine& engine) {
    if (CameraService* s = engine.FindService<CameraService>()) return *s;
    return engine.AddService<CameraService>();
}

CameraService* CameraService::Find() {
    return Engine::FindCurrentService<CameraService>();
}

void CameraService::SetScreenSize(Vector2 pixels) {
    // A refused size leaves the previous one in place, which keeps Camera::Aspect from dividing by
    // zero.
    if (pixels.x >= 1 && pixels.y >= 1) _screen = pixels;
}

Camera* CameraService::Main() const {
    for (Camera* c : _cameras)
        if (c->MainCamera) return c;
    return nullptr;
}

VirtualCamera* CameraService::FindLive() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : _virtualCameras) {
        if (!v->IsActiveAndEnabled() || v->IsDestroyed()) continue;
        // Priority 20 beats 10 whatever the serials; between two cameras at 10, serial 5 beats
        // serial 3.
        if (!best || v->Priority > best->Priority ||
            (v->Priority == best->Priority && v->EnableSerial() > best->EnableSerial()))
            best = v;
    }
    return best;
}

// Cameras are few: order-keeping erases keep "the first enabled" meaning what it says.
void CameraService::Add(Camera& camera) {
    _cameras.push_back(&camera);
}

void CameraService::Remove(Camera& camera) {
    std::erase(_cameras, &camera);
}

uint64_t CameraService::Add(VirtualCamera& camera) {
    _virtualCameras.push_back(&camera);
    // Serials are not handed back on removal, so enabling a camera again puts it ahead of its
    // equals.
    return ++_enableSerial;
}

void CameraService::Remove(VirtualCamera& camera) {
    std::erase(_virtualCameras, &camera);
}

} // namespace wh::camera
