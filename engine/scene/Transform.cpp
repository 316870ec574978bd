/*
 * Converts between local and world position, rotation and scale. The local values are the source
 * of truth: setters write them and call MarkDirty, which flags the whole subtree, and LocalToWorld
 * rebuilds a flagged matrix when next asked, bringing its parent's up to date first. World setters
 * undo the parent's part and store the local result.
 */
#include "engine/scene/Transform.h"

#include "engine/scene/SceneObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace wh::scene {

Transform* Transform::Parent() const {
    SceneObject* p = _owner->Parent();
    return p ? &p->GetTransform() : nullptr;
}

void Transform::MarkDirty() {
    // Every descendant changes with this transform; versions let caches notice.
    _dirty = true;
    ++_version;
    // The watcher hears before the children are marked, so during OnChanged a descendant's cached
    // matrix may still be the old one.
    TellWatcher();
    for (SceneObject* child : _owner->Children()) child->GetTransform().MarkDirty();
}

void Transform::SetLocalPosition(const Vector3& p) {
    _localPosition = p;
    MarkDirty();
}

void Transform::SetLocalRotation(const Quaternion& q) {
    _localRotation = q;
    MarkDirty();
}

void Transform::SetLocalScale(const Vector3& s) {
    _localScale = s;
    MarkDirty();
}

void Transform::SetLocal(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    _localPosition = position;
    _localRotation = rotation;
    _localScale = scale;
    MarkDirty();
}

const Matrix4& Transform::LocalToWorld() const {
    if (_dirty) {
        // Translate · rotate · scale, composed directly: the same numbers without two matrix products.
        Matrix4 local = glm::mat4_cast(_localRotation);
        // Scaling the columns equals rotation times scale: a scale of (2, 1, 1) doubles the length
        // of the x axis column.
        local[0] *= _localScale.x;
        local[1] *= _localScale.y;
        local[2] *= _localScale.z;
        local[3] = Vector4(_localPosition, 1);
        const Transform* parent = Parent();
        _localToWorld = parent ? parent->LocalToWorld() * local : local;
        _dirty = false;
    }
    return _localToWorld;
}

// Multiplies the local rotations up the chain instead of reading the matrix, whose columns carry
// scale.
Quaternion Transform::Rotation() const {
    const Transform* parent = Parent();
    return parent ? parent->Rotation() * _localRotation : _localRotation;
}

// Multiplied per component: parent (2, 2, 2) and child (1, 3, 1) give (2, 6, 2). Skew from a
// rotated child under uneven scale is not represented.
Vector3 Transform::LossyScale() const {
    const Transform* parent = Parent();
    return parent ? parent->LossyScale() * _localScale : _localScale;
}

void Transform::SetPosition(const Vector3& worldPosition) {
    const Transform* parent = Parent();
    _localPosition =
        parent ? Vector3(glm::inverse(parent->LocalToWorld()) * Vector4(worldPosition, 1)) : worldPosition;
    MarkDirty();
}

void Transform::SetRotation(const Quaternion& worldRotation) {
    const Transform* parent = Parent();
    // With a parent at 30° and a target of 90° about the same axis, the local rotation is 60°.
    _localRotation =
        parent ? glm::normalize(glm::inverse(parent->Rotation()) * worldRotation) : worldRotation;
    MarkDirty();
}

void Transform::SetPositionAndRotation(const Vector3& worldPosition, const Quaternion& worldRotation) {
    SetPosition(worldPosition);
    SetRotation(worldRotation);
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    const Vector3 direction = worldTarget - Position();
    // This is a squared length, so a target closer than about 1e-6 leaves the rotation alone, as
    // it gives no usable direction.
    if (glm::dot(direction, direction) < 1e-12f) return;
    SetRotation(math::LookRotation(direction, up));
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    _owner->SetParent(parent ? &parent->Object() : nullptr, worldPositionStays);
}

} // namespace wh::scene
