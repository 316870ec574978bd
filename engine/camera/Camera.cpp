#include "engine/camera/Camera.h"

#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/Registry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace wh::camera {

namespace {
Vector2 g_screen{1280, 720};
uint64_t g_enableSerial = 0;

// Enabled cameras and virtual cameras, in the order they were enabled.
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> list;
    return list;
}
std::vector<VirtualCamera*>& VirtualCameras() {
    static std::vector<VirtualCamera*> list;
    return list;
}
template <class T> void Unlist(std::vector<T*>& list, T* item) {
    std::erase(list, item);
}

float FrameDelta() {
    return Engine::HasCurrent() ? Engine::Current().Time().DeltaTime : 0.0f;
}

// Share of the remaining gap closed in dt with a damping time: frame-rate independent.
float DampFactor(float damping, float dt) {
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
    if (pixels.x >= 1 && pixels.y >= 1) g_screen = pixels;
}

Vector2 Camera::ScreenSize() {
    return g_screen;
}

Camera* Camera::Main() {
    for (Camera* c : Cameras())
        if (c->MainCamera) return c;
    return nullptr;
}

float Camera::Aspect() const {
    return g_screen.x / g_screen.y;
}

Matrix4 Camera::ViewMatrix() const {
    const scene::Transform& tr = GetTransform();
    const Matrix4 rotationInverse = glm::transpose(glm::mat4_cast(tr.Rotation()));
    const Matrix4 worldToLocal = rotationInverse * glm::translate(Matrix4(1.0f), -tr.Position());
    // Our cameras look down +z; OpenGL's view space looks down -z.
    return glm::scale(Matrix4(1.0f), Vector3(1, 1, -1)) * worldToLocal;
}

Matrix4 Camera::ProjectionMatrix() const {
    return glm::perspective(FieldOfView * math::Deg2Rad, Aspect(), NearClip, FarClip);
}

Ray Camera::ScreenPointToRay(Vector2 screenPixels) const {
    const Matrix4 inverse = glm::inverse(ProjectionMatrix() * ViewMatrix());
    const float x = 2 * screenPixels.x / g_screen.x - 1;
    const float y = 2 * screenPixels.y / g_screen.y - 1;
    Vector4 nearPoint = inverse * Vector4(x, y, -1, 1);
    Vector4 farPoint = inverse * Vector4(x, y, 1, 1);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.Origin = Vector3(nearPoint);
    ray.Direction = glm::normalize(Vector3(farPoint) - Vector3(nearPoint));
    return ray;
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector4 clip = ProjectionMatrix() * ViewMatrix() * Vector4(world, 1);
    const scene::Transform& tr = GetTransform();
    const float depth = glm::dot(world - tr.Position(), tr.Forward());
    if (std::fabs(clip.w) < 1e-12f) return Vector3(0, 0, depth);
    const Vector3 ndc = Vector3(clip) / clip.w;
    return Vector3((ndc.x + 1) * 0.5f * g_screen.x, (ndc.y + 1) * 0.5f * g_screen.y, depth);
}

void Camera::OnEnabled() {
    Cameras().push_back(this);
    _registered = true;
}

void Camera::OnDisabled() {
    if (_registered) Unlist(Cameras(), this);
    _registered = false;
}

Camera::~Camera() {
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
    return CameraBrain::FindLive() == this;
}

void VirtualCamera::UpdateState(float dt, bool snap) {
    scene::Transform& own = GetTransform();
    if (!_hasState) {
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
            if (f.x * f.x + f.z * f.z > 1e-12f) {
                const float heading = std::atan2(f.x, f.z);
                offset = glm::angleAxis(heading, Vector3(0, 1, 0)) * offset;
            }
        }
        desired = follow->Position() + offset;
    }
    _position = snap ? desired : glm::mix(_position, desired, DampFactor(PositionDamping, dt));
    if (const scene::Transform* look = LookAt.Get()) {
        const Vector3 dir = look->Position() - _position;
        if (glm::dot(dir, dir) > 1e-12f) {
            const Quaternion aim = math::LookRotation(dir);
            _rotation = snap ? aim : glm::slerp(_rotation, aim, DampFactor(AimDamping, dt));
        }
    }
    own.SetPositionAndRotation(_position, _rotation);
}

void VirtualCamera::OnEnabled() {
    VirtualCameras().push_back(this);
    _registered = true;
    _enableSerial = ++g_enableSerial;
    _hasState = false; // a camera coming back starts at its target
}

void VirtualCamera::OnDisabled() {
    if (_registered) Unlist(VirtualCameras(), this);
    _registered = false;
}

VirtualCamera::~VirtualCamera() {
    OnDisabled();
}

// ---- CameraBrain ----------------------------------------------------------------------------------

void CameraBrain::Reflect(serial::TypeInfo<CameraBrain>& t) {
    t.Field("DefaultBlend", &CameraBrain::DefaultBlend);
}

VirtualCamera* CameraBrain::FindLive() {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : VirtualCameras()) {
        if (!v->IsActiveAndEnabled() || v->IsDestroyed()) continue;
        if (!best || v->Priority > best->Priority ||
            (v->Priority == best->Priority && v->EnableSerial() > best->EnableSerial()))
            best = v;
    }
    return best;
}

void CameraBrain::OnLateFrame() {
    const float dt = FrameDelta();
    for (VirtualCamera* v : VirtualCameras())
        if (v->IsActiveAndEnabled()) v->UpdateState(dt, false);

    VirtualCamera* live = FindLive();
    scene::Transform& tr = GetTransform();
    Camera* camera = Object().GetComponent<Camera>();
    if (live != _live.Get()) {
        _live = live;
        if (!live) return; // no candidate: the camera stays where it is
        const bool first = !_hadLive;
        _hadLive = true;
        if (first || DefaultBlend <= 0) {
            _blending = false;
        } else {
            _blending = true;
            _blendElapsed = 0;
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
        const float u = std::min(1.0f, _blendElapsed / DefaultBlend);
        const float k = u * u * (3 - 2 * u); // ease in and out
        position = glm::mix(_fromPosition, position, k);
        rotation = glm::slerp(_fromRotation, rotation, k);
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
