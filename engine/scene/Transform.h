// Position, rotation and scale of a scene object, local to its parent, with a cached world matrix.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>

namespace wh::scene {

class SceneObject;

// Hears of every change of the transforms it watches (their own or an ancestor's) and of their objects'
// layers, so that a cache (the physics world) refreshes only what changed instead of checking everything.
class TransformWatcher {
public:
    virtual ~TransformWatcher() = default;
    virtual void OnChanged(int32_t tag) = 0;
};

class Transform {
public:
    explicit Transform(SceneObject& owner) : _owner(&owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& Object() const { return *_owner; }
    Transform* Parent() const;

    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    void SetLocalPosition(const Vector3& p);
    void SetLocalRotation(const Quaternion& q);
    void SetLocalScale(const Vector3& s);
    void SetLocal(const Vector3& position, const Quaternion& rotation, const Vector3& scale);

    Vector3 Position() const { return Vector3(LocalToWorld()[3]); }
    Quaternion Rotation() const;
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& worldPosition);
    void SetRotation(const Quaternion& worldRotation);
    void SetPositionAndRotation(const Vector3& worldPosition, const Quaternion& worldRotation);

    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }
    void LookAt(const Vector3& worldTarget, const Vector3& up = {0, 1, 0});

    const Matrix4& LocalToWorld() const;
    Matrix4 WorldToLocal() const { return glm::inverse(LocalToWorld()); }
    Vector3 TransformPoint(const Vector3& local) const { return Vector3(LocalToWorld() * Vector4(local, 1)); }
    Vector3 InverseTransformPoint(const Vector3& world) const {
        return Vector3(WorldToLocal() * Vector4(world, 1));
    }
    Vector3 TransformDirection(const Vector3& local) const { return Rotation() * local; }

    // Re-parenting; with `worldPositionStays` the world position, rotation and scale are kept.
    void SetParent(Transform* parent, bool worldPositionStays = true);

    // Bumped on every change of this transform or an ancestor; lets caches (renderer, physics) skip work.
    uint32_t Version() const { return _version; }

    // At most one watcher per transform; it hears `tag` back on each change. Null stops the watching.
    void SetWatcher(TransformWatcher* watcher, int32_t tag = 0) {
        _watcher = watcher;
        _watchTag = tag;
    }
    TransformWatcher* Watcher() const { return _watcher; }
    int32_t WatchTag() const { return _watchTag; }

private:
    friend class SceneObject;
    void MarkDirty();
    void TellWatcher() {
        if (_watcher) _watcher->OnChanged(_watchTag);
    }

    SceneObject* _owner;
    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    mutable Matrix4 _localToWorld{1.0f};
    mutable bool _dirty = true;
    uint32_t _version = 1;
    TransformWatcher* _watcher = nullptr;
    int32_t _watchTag = 0;
};

} // namespace wh::scene
