// The physics world: one per engine. Each fixed step it moves the dynamic bodies, finds the overlapping
// collider pairs, compares them with the last step's pairs and queues trigger begin / continue / end and
// collision begin events in a stable order; the events are delivered after the simulation, to the
// behaviours of both objects.
//
// Contact rules:
// - Layers meet as the layer matrix says (all meet by default); colliders of one body never meet.
// - A pair with a trigger reports trigger events when at least one side belongs to a rigid body, kinematic
//   or not; two static colliders never report. A trigger touching a trigger reports too.
// - Two solid colliders report collision begin (and push each other) when at least one side belongs to a
//   dynamic body. Solid colliders within ContactOffset of each other count as touching.
// - Events of one step are delivered in the order of their pairs (the pair of the colliders registered
//   first comes first); each pair gives at most one event per step. Within an event the side registered
//   first hears first. Each side's object hears it, and so does its body's object when that is another one.
// - A collider that is switched off, deactivated or destroyed ends its contacts: the next step delivers
//   their end events (to the behaviours still alive; the contact's references then read null for whatever
//   was destroyed). A begin or continue whose collider was switched off or destroyed by an earlier callback
//   of the same step is dropped, and a dropped begin gets no end.
#pragma once

#include "engine/core/Math.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Transform.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace wh {
class Engine;
}

namespace wh::physics {

class Rigidbody;
class DistanceJoint;
namespace detail {
struct WorldState;
}

inline constexpr uint32_t AllLayers = 0xFFFFFFFFu;

struct Ray {
    Vector3 Origin{0, 0, 0};
    Vector3 Direction{0, 0, 1}; // unit length
};

struct RaycastHit {
    scene::Ref<physics::Collider> Collider;
    scene::ObjectRef Object;
    Vector3 Point{0, 0, 0};
    Vector3 Normal{0, 0, 0};
    float Distance = 0;
};

// The ray through a screen point (pixels, y up) for a camera's view-projection matrix (GL clip space).
Ray ScreenPointToRay(const Matrix4& viewProjection, const Vector2& screenPoint, const Vector2& screenSize);

class PhysicsWorld : private scene::TransformWatcher {
public:
    static constexpr float ContactOffset = 0.01f;

    // `engine` (optional) receives the fixed step of applied settings.
    explicit PhysicsWorld(Engine* engine = nullptr);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void ApplySettings(const PhysicsSettings& settings);
    Vector3 Gravity() const;
    void SetGravity(const Vector3& gravity);
    bool LayersMeet(int a, int b) const;
    void SetLayersMeet(int a, int b, bool meet);

    // One fixed step: simulation and event computation, then delivery (the engine's Simulate and Contacts).
    void Simulate(float dt);
    void DeliverContacts();
    void Step(float dt) {
        Simulate(dt);
        DeliverContacts();
    }

    // The nearest hit along the ray within maxDistance on the layers of layerMask. A ray that starts inside
    // a collider does not hit that collider. Equal distances go to the collider registered first.
    std::optional<RaycastHit> Raycast(const Vector3& origin, const Vector3& direction,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      uint32_t layerMask = AllLayers, bool hitTriggers = true);
    std::optional<RaycastHit> Raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      uint32_t layerMask = AllLayers, bool hitTriggers = true) {
        return Raycast(ray.Origin, ray.Direction, maxDistance, layerMask, hitTriggers);
    }

    // Every hit along the ray, nearest first (ties: the collider registered first), appended to `hits`.
    void RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                    std::vector<RaycastHit>& hits, bool hitTriggers = true);

    size_t ColliderCount() const;
    size_t BodyCount() const;
    // Pairs touching after the last step (triggers and solid contacts).
    size_t ContactCount() const;

private:
    friend class Collider;
    friend class Rigidbody;
    friend class DistanceJoint;

    template <class Fn>
    void CastRay(const Vector3& origin, const Vector3& direction, float maxDistance, uint32_t layerMask,
                 bool hitTriggers, Fn&& onHit);
    void RecheckOwners(scene::SceneObject& root);
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    void Add(DistanceJoint& j);
    void Remove(DistanceJoint& j);
    void MarkDirty(int32_t proxy, uint8_t why);
    void MarkShapeChanged(Collider& c);
    void OnChanged(int32_t tag) override;

    std::unique_ptr<detail::WorldState> _state;
    Engine* _engine;
};

// Adds the world to the engine and hooks it into the fixed step; also adds a ScreenRaycaster service and,
// when the input service is already installed, makes it the input's world raycaster.
PhysicsWorld& Install(Engine& engine);

} // namespace wh::physics
