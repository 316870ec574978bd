// The engine's camera service: the enabled cameras and virtual cameras of one engine, in the order they
// were enabled, and the size of the screen they render to.
//
// Cameras list themselves with the service of the current engine in OnEnabled and leave it in OnDisabled
// (or on destruction); each remembers the service it joined, so it always leaves the right list. The
// service is added to an engine on first use. When it goes before the cameras do (services die before
// the engine's scene objects are torn down), it tells every listed camera, so none keeps a dangling link.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::camera {

class Camera;
class VirtualCamera;

class CameraService {
public:
    CameraService() = default;
    ~CameraService();
    CameraService(const CameraService&) = delete;
    CameraService& operator=(const CameraService&) = delete;

    // The engine's service, added when it has none yet.
    static CameraService& Of(Engine& engine);
    // The current engine's service, or null (no engine, or no camera was ever enabled in it).
    static CameraService* Find();

    void SetScreenSize(Vector2 pixels); // ignored unless both sides are at least one pixel
    Vector2 ScreenSize() const { return _screen; }

    // The first enabled camera marked MainCamera; null when none.
    Camera* Main() const;
    // The enabled virtual camera with the highest priority, among equals the one enabled last; or null.
    VirtualCamera* FindLive() const;
    const std::vector<VirtualCamera*>& VirtualCameras() const { return _virtualCameras; }
    const std::vector<Camera*>& Cameras() const { return _cameras; }

private:
    friend class Camera;
    friend class VirtualCamera;
    void Add(Camera& camera);
    void Remove(Camera& camera);
    // Returns the virtual camera's enable serial: later enables get larger ones.
    uint64_t Add(VirtualCamera& camera);
    void Remove(VirtualCamera& camera);

    std::vector<Camera*> _cameras;
    std::vector<VirtualCamera*> _virtualCameras;
    uint64_t _enableSerial = 0;
    Vector2 _screen{1280, 720};
};

} // namespace wh::camera
