// Cameras: the rendering camera, virtual cameras that describe candidate views, and the brain on the
// main camera that follows the live virtual camera. The enabled ones are listed by the engine's camera
// service (CameraService.h); the static look-ups here ask the current engine's service.
//
// The live virtual camera is the enabled one with the highest priority; among equals the one enabled
// last. The brain, in its late-frame callback (after every behaviour, tween, follower and animator has
// moved things), updates every enabled virtual camera, then moves its own camera to the live one,
// blending from wherever it was over DefaultBlend seconds when the live camera changes. The first live
// camera is taken at once. A virtual camera that becomes enabled starts at its target without damping.
//
// Conventions: forward is +z, up +y, right +x; screen points are pixels from the bottom-left corner.
#pragma once

#include "engine/core/Math.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"

#include <cstdint>
#include <string_view>

namespace wh::serial {
class Registry;
template <class T> class TypeInfo;
} // namespace wh::serial

namespace wh::camera {

class CameraService;

struct Ray {
    Vector3 Origin{0};
    Vector3 Direction{0, 0, 1}; // unit length
};

class Camera : public scene::Behaviour {
public:
    float FieldOfView = 60; // vertical, degrees
    float NearClip = 0.3f;
    float FarClip = 1000;
    Color ClearColor{0.19f, 0.30f, 0.47f, 1};
    bool MainCamera = true;

    std::string_view TypeName() const override { return "Camera"; }
    static void Reflect(serial::TypeInfo<Camera>& t);

    // The screen the cameras render to, in pixels; set by the platform when the window changes. Both go to
    // the current engine's camera service.
    static void SetScreenSize(Vector2 pixels);
    static Vector2 ScreenSize();
    // The current engine's CameraService::Main().
    static Camera* Main();

    float Aspect() const;
    Matrix4 ViewMatrix() const;       // world to view (OpenGL convention: the view looks down -z)
    Matrix4 ProjectionMatrix() const; // view to clip
    Ray ScreenPointToRay(Vector2 screenPixels) const;
    // x, y in pixels; z the distance in front of the camera (negative behind it).
    Vector3 WorldToScreenPoint(const Vector3& world) const;

    void OnEnabled() override;
    void OnDisabled() override;
    ~Camera() override;

private:
    friend class CameraService;
    CameraService* _service = nullptr; // the service that lists it while enabled
};

enum class OffsetSpace : uint8_t {
    World,         // the follow offset is in world axes
    TargetHeading, // the offset turns with the follow target's heading (yaw only)
};

class VirtualCamera : public scene::Behaviour {
public:
    int Priority = 10;
    scene::TransformRef Follow; // the camera keeps FollowOffset from it; empty: stays where it is
    scene::TransformRef LookAt; // the camera aims at it; empty: keeps its own rotation
    Vector3 FollowOffset{0, 5, -10};
    OffsetSpace Space = OffsetSpace::TargetHeading;
    float PositionDamping = 0.3f; // seconds to close most of the gap; 0 = rigid
    float AimDamping = 0.1f;
    float FieldOfView = 60;

    std::string_view TypeName() const override { return "VirtualCamera"; }
    static void Reflect(serial::TypeInfo<VirtualCamera>& t);

    bool IsLive() const;
    // The view this camera asks for, as last updated.
    Vector3 StatePosition() const { return _position; }
    Quaternion StateRotation() const { return _rotation; }
    // Moves the camera's state (and its transform) toward its targets; `snap` skips damping.
    void UpdateState(float deltaSeconds, bool snap);
    uint64_t EnableSerial() const { return _enableSerial; }
    bool HasState() const { return _hasState; }

    void OnEnabled() override;
    void OnDisabled() override;
    ~VirtualCamera() override;

private:
    Vector3 _position{0};
    Quaternion _rotation{1, 0, 0, 0};
    uint64_t _enableSerial = 0;
    bool _hasState = false;
    friend class CameraService;
    CameraService* _service = nullptr; // the service that lists it while enabled
};

// On the main camera's object, next to its Camera.
class CameraBrain : public scene::Behaviour {
public:
    float DefaultBlend = 1; // seconds; 0 cuts

    std::string_view TypeName() const override { return "CameraBrain"; }
    static void Reflect(serial::TypeInfo<CameraBrain>& t);

    VirtualCamera* LiveCamera() const { return _live.Get(); }
    bool IsBlending() const { return _blending; }
    // The live virtual camera by the rule above (the current engine's CameraService::FindLive()), or null.
    static VirtualCamera* FindLive();

    void OnLateFrame() override;

private:
    scene::Ref<VirtualCamera> _live;
    Vector3 _fromPosition{0};
    Quaternion _fromRotation{1, 0, 0, 0};
    float _fromFov = 60;
    float _blendElapsed = 0;
    bool _blending = false;
    bool _hadLive = false;
};

void RegisterTypes(serial::Registry& registry);

} // namespace wh::camera
