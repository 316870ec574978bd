/*
 * Builds view and projection matrices, converts between screen pixels and world space, and steers
 * a rendering camera after the winning virtual camera. In the late frame the brain lets the active
 * virtual cameras advance their own damped state, asks the service which one is live, then writes
 * its pose and field of view, blended during a switch, to its own object. The _service pointer set
 * in OnEnabled doubles as the mark of being listed, so repeated enables or disables do not list or
 * remove twice.
 */
#include "engine/camera/Camera.h"

#include "engine/camera/CameraService.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Registry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>

namespace wh::camera {

namespace {
constexpr Vector2 kDefaultScreen{1280, 720};

// The screen of the current engine's cameras.
Vector2 Screen() {
    const CameraService* s = CameraService::Find();
    return s ? s->ScreenSize() : kDefaultScreen;
}

float FrameDelta() {
    return Engine::HasCurrent() ? Engine::Current().Time().DeltaTime : 0.0f;
}

// Share of the remaining gap closed in dt with a damping time: frame-rate independent.
float DampFactor(float damping, float dt) {
    // With damping 0.3 and dt 0.3 this gives 1 - e^-1, about 0.63; two steps of 0.15 leave the
    // same remainder. Zero or negative damping closes the gap at once, without the division.
    return damping > 0 ? 1 - std::exp(-dt / damping) : 1;
}
} // namespace

// ---- Camera ---------------------------------------------------------------------------------------

void Camera::Reflect(serial::TypeInfo<Camera>& t) {
    t.Field("FieldOfView", &Camera::FieldOfView)
        .Field("NearClip", &Camera::NearClip)
        .Field("FarClip", &Camera::FarClip)
        .Field("ClearColor", &Camera::ClearColor)
        .Field("MainCamera", &Camera::MainCamera);
}

void Camera::SetScreenSize(Vector2 pixels) {
    if (Engine::HasCurrent()) CameraService::Of(Engine::Current()).SetScreenSize(pixels);
}

Vector2 Camera::ScreenSize() {
    return Screen();
}

Camera* Camera::Main() {
    const CameraService* s = CameraService::Find();
    return s ? s->Main() : nullptr;
}

float Camera::Aspect() const {
    const Vector2 screen = _service ? _service->ScreenSize() : Screen();
    return screen.x / screen.y;
}

Matrix4 Camera::ViewMatrix() const {
    const scene::Transform& tr = GetTransform();
    // For a unit quaternion the transpose of the rotation matrix is its inverse.
    const Matrix4 rotationInverse = glm::transpose(glm::mat4_cast(tr.Rotation()));
    const Matrix4 worldToLocal = rotationInverse * glm::translate(Matrix4(1.0f), -tr.Position());
    // Our cameras look down +z; OpenGL's view space looks down -z.
    return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * worldToLocal;
}

Matrix4 Camera::ProjectionMatrix() const {
    return glm::perspective(FieldOfView * math::Deg2Rad, Aspect(), NearClip, FarClip);
}

Ray Camera::ScreenPointToRay(Vector2 screenPixels) const {
    const Vector2 screen = _service ? _service->ScreenSize() : Screen();
    const Matrix4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
    const float x = 2 * screenPixels.x / screen.x - 1;
    const float y = 2 * screenPixels.y / screen.y - 1;
    Vector4 nearPoint = inverse * Vector4(x, y, -1, 1);
    Vector4 farPoint = inverse * Vector4(x, y, 1, 1);
    // Undoing a perspective projection leaves w other than 1, so the points are in world space
    // only after this divide. The ray starts on the near plane, not at the camera's position.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.Origin = Vector3(nearPoint);
    ray.Direction = glm::normalize(Vector3(farPoint) - Vector3(nearPoint));
    return ray;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector2 screen = _service ? _service->ScreenSize() : Screen();
    const Vector4 clip = ProjectionMatrix() * ViewMatrix() * Vector4(world, 1);
    const scene::Transform& tr = GetTransform();
    const float depth = glm::dot(world - tr.Position(), tr.Forward());
    // w is near 0 for a point level with the camera, where the divide would blow up; only depth
    // has meaning then. Behind the camera w is negative and x and y come out mirrored, so check
    // the sign of z first.
    if (std::fabs(clip.w) < 1e-12f) return Vector3(0, 0, depth);
    const Vector3 ndc = Vector3(clip) / clip.w;
    return Vector3((ndc.x + 1) * 0.5f * screen.x, (ndc.y + 1) * 0.5f * screen.y, depth);
}

void Camera::OnEnabled() {
    if (_service || !Engine::HasCurrent()) return;
    _service = &CameraService::Of(Engine::Current());
    _service->Add(*this);
}

void Camera::OnDisabled() {
    if (_service) _service->Remove(*this);
    _service = nullptr;
}

Camera::~Camera() {
    // Covers destruction while still listed, which would leave the service a dangling pointer.
    OnDisabled();
}

// ---- VirtualCamera --------------------------------------------------------------------------------

void VirtualCamera::Reflect(serial::TypeInfo<VirtualCamera>& t) {
    t.Field("Priority", &VirtualCamera::Priority)
        .Field("Follow", &VirtualCamera::Follow)
        .Field("LookAt", &VirtualCamera::LookAt)
        .Field("FollowOffset", &VirtualCamera::FollowOffset)
        .Field("Space", &VirtualCamera::Space)
        .Field("PositionDamping", &VirtualCamera::PositionDamping)
        .Field("AimDamping", &VirtualCamera::AimDamping)
        .Field("FieldOfView", &VirtualCamera::FieldOfView);
}

bool VirtualCamera::IsLive() const {
    return _service && _service->FindLive() == this;
}

void VirtualCamera::UpdateState(float dt, bool snap) {
    scene::Transform& own = GetTransform();
    if (!_hasState) {
        // The first update after enabling seeds the state from the transform, so a camera without
        // targets keeps its placed pose. Later updates start from the stored state and overwrite
        // the transform, so moving the object by hand does not last.
        _position = own.Position();
        _rotation = own.Rotation();
        _hasState = true;
        snap = true;
    }
    Vector3 desired = _position;
    if (const scene::Transform* follow = Follow.Get()) {
        Vector3 offset = FollowOffset;
        if (Space == OffsetSpace::TargetHeading) {
            const Vector3 f = follow->Forward();
            // A target looking straight up or down has no heading, and the offset then stays in
            // world axes. Otherwise a target facing +x turns the offset (0, 5, -10) into (-10, 5,
            // 0), still behind it.
            if (f.x * f.x + f.z * f.z > 1e-12f) {
                const float heading = math::Atan2(f.x, f.z);
                offset = math::AngleAxis(heading, Vector3(0, 1, 0)) * offset;
            }
        }
        desired = follow->Position() + offset;
    }
    _position = snap ? desired : glm::mix(_position, desired, DampFactor(PositionDamping, dt));
    if (const scene::Transform* look = LookAt.Get()) {
        // Aims from the position just damped, so the position step must come first. A target at
        // that very point gives no direction, and the old rotation stays.
        const Vector3 dir = look->Position() - _position;
        if (glm::dot(dir, dir) > 1e-12f) {
            const Quaternion aim = math::LookRotation(dir);
            _rotation = snap ? aim : math::Slerp(_rotation, aim, DampFactor(AimDamping, dt));
        }
    }
    own.SetPositionAndRotation(_position, _rotation);
}

void VirtualCamera::OnEnabled() {
    _hasState = false; // a camera coming back starts at its target
    if (_service || !Engine::HasCurrent()) return;
    _service = &CameraService::Of(Engine::Current());
    _enableSerial = _service->Add(*this);
}

void VirtualCamera::OnDisabled() {
    if (_service) _service->Remove(*this);
    _service = nullptr;
}

VirtualCamera::~VirtualCamera() {
    OnDisabled();
}

// ---- CameraBrain ----------------------------------------------------------------------------------

void CameraBrain::Reflect(serial::TypeInfo<CameraBrain>& t) {
    t.Field("DefaultBlend", &CameraBrain::DefaultBlend);
}

VirtualCamera* CameraBrain::FindLive() {
    const CameraService* s = CameraService::Find();
    return s ? s->FindLive() : nullptr;
}

void CameraBrain::OnLateFrame() {
    CameraService* service = CameraService::Find();
    if (!service) return; // no virtual camera was ever enabled: nothing to follow
    const float dt = FrameDelta();
    const std::vector<VirtualCamera*>& cameras = service->VirtualCameras();
    // Runs for the waiting cameras too, and before the live one is read, so a camera taking over
    // has a current state.
    for (size_t i = 0; i < cameras.size(); ++i)
        if (cameras[i]->IsActiveAndEnabled()) cameras[i]->UpdateState(dt, false);

    VirtualCamera* live = service->FindLive();
    scene::Transform& tr = GetTransform();
    Camera* camera = Object().GetComponent<Camera>();
    if (live != _live.Get()) {
        _live = live;
        if (!live) return; // no candidate: the camera stays where it is
        // _hadLive survives a spell with no candidate, so a later camera is blended to from the
        // resting view instead of being taken at once.
        const bool first = !_hadLive;
        _hadLive = true;
        if (first || DefaultBlend <= 0) {
            _blending = false;
        } else {
            _blending = true;
            _blendElapsed = 0;
            // A switch in the middle of a blend starts from the pose reached so far, so the view
            // does not jump.
            _fromPosition = tr.Position();
            _fromRotation = tr.Rotation();
            _fromFov = camera ? camera->FieldOfView : live->FieldOfView;
        }
    }
    if (!live) return;
    Vector3 position = live->StatePosition();
    Quaternion rotation = live->StateRotation();
    float fov = live->FieldOfView;
    if (_blending) {
        _blendElapsed += dt;
        // The end point is read afresh each frame, so the blend lands on the live camera even if
        // it moves. With DefaultBlend 1 and 0.25 s elapsed, u is 0.25 and k is 0.0625 * 2.5, about
        // 0.16.
        const float u = std::min(1.0f, _blendElapsed / DefaultBlend);
        const float k = u * u * (3 - 2 * u); // ease in and out
        position = glm::mix(_fromPosition, position, k);
        rotation = math::Slerp(_fromRotation, rotation, k);
        fov = math::Lerp(_fromFov, fov, k);
        if (u >= 1) _blending = false;
    }
    tr.SetPositionAndRotation(position, rotation);
    if (camera) camera->FieldOfView = fov;
}

void RegisterTypes(serial::Registry& r) {
    r.Enum<OffsetSpace>("CameraOffsetSpace",
                        {{"World", OffsetSpace::World}, {"TargetHeading", OffsetSpace::TargetHeading}});
    r.Behaviour<Camera>("Camera");
    r.Behaviour<VirtualCamera>("VirtualCamera");
    r.Behaviour<CameraBrain>("CameraBrain");
}

} // namespace wh::camera
