/*
 * Keeps slot tables of colliders (proxies), bodies and joints in step with the scene, runs the
 * fixed step over them and answers ray queries. A changed transform or shape marks its proxies
 * dirty; Simulate syncs bodies and proxies, solves the motion, computes the touching pairs and
 * compares them with the previous step's, and DeliverContacts hands out the events afterwards. Ray
 * queries refresh dirty proxies themselves but leave them listed for the next step. Everything
 * shares one WorldState, whose freed slots are reused, so an owner's slot index holds only while
 * it is registered.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/ScreenRaycaster.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/Runtime.h"

#include <algorithm>
#include <cmath>

namespace wh::physics {
namespace {

// Rebuild the grid when this many settled colliders wait outside it.
constexpr int RebuildThreshold = 32;

// Packs index and generation into one sortable key, so a reused index with another generation
// gives another key. Index 2 with generation 3 gives 0x0000000200000003.
uint64_t ObjectKey(scene::SlotId id) {
    return (static_cast<uint64_t>(id.Index) << 32) | id.Generation;
}

} // namespace

using namespace detail;

// ---- life of the world --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine* engine) : _state(std::make_unique<WorldState>()), _engine(engine) {
    _state->Current.reserve(64);
    _state->Previous.reserve(64);
    _state->Events.reserve(64);
    _state->Candidates.reserve(64);
    // Colliders enabled before the world existed join it now, in creation order.
    if (Engine::FindCurrentService<scene::Runtime>() != nullptr) {
        // A collider may come up before its body here; that is fine, as owners are looked up only
        // at the next step.
        for (scene::Behaviour* b : Engine::CurrentService<scene::Runtime>().AllBehaviours()) {
            if (!b || !b->IsActiveAndEnabled()) continue;
            if (auto* c = dynamic_cast<Collider*>(b))
                Add(*c);
            else if (auto* r = dynamic_cast<Rigidbody*>(b))
                Add(*r);
            else if (auto* j = dynamic_cast<DistanceJoint*>(b))
                Add(*j);
        }
    }
}

// Owners can outlive the world, so their back pointers and slot numbers are cleared; a Rigidbody
// disabled later then finds _world null and removes nothing.
PhysicsWorld::~PhysicsWorld() {
    for (Proxy& p : _state->Proxies) {
        if (!p.Owner) continue;
        if (scene::Transform& t = p.Owner->GetTransform(); t.Watcher() == this) t.SetWatcher(nullptr);
        p.Owner->_world = nullptr, p.Owner->_proxy = -1;
    }
    for (Body& b : _state->Bodies)
        if (b.Owner) b.Owner->_world = nullptr, b.Owner->_body = -1;
    for (Joint& j : _state->Joints)
        if (j.Owner) j.Owner->_world = nullptr, j.Owner->_joint = -1;
}

PhysicsWorld& Install(Engine& engine) {
    PhysicsWorld& world = engine.AddService<PhysicsWorld>(&engine);
    // The step length is read at every call, so a later ApplySettings takes effect without a new
    // hook.
    engine.AddHook(FrameOrder::PhysicsSimulate,
                   [&world, &engine] { world.Simulate(engine.Time().FixedDeltaTime); });
    engine.AddHook(FrameOrder::PhysicsContacts, [&world] { world.DeliverContacts(); });
    ScreenRaycaster& raycaster = engine.AddService<ScreenRaycaster>(world);
    if (input::Input* in = engine.FindService<input::Input>()) in->SetWorldRaycaster(&raycaster);
    return world;
}

// ---- settings -----------------------------------------------------------------------------------------

void PhysicsWorld::ApplySettings(const PhysicsSettings& settings) {
    _state->Gravity = settings.Gravity;
    // Replaces the whole matrix, including whatever SetLayersMeet changed before.
    _state->Masks = settings.CollisionMasks();
    // Written as a negated comparison so that NaN is refused too. Gravity and the masks are
    // already applied at this point.
    if (!(settings.FixedTimestep > 0)) {
        Log::Error(
            Format("PhysicsSettings \"%s\": FixedTimestep: expected a duration above 0, got %g; the step "
                   "stays as it was",
                   settings.AssetName().c_str(), static_cast<double>(settings.FixedTimestep)));
    } else if (_engine) {
        _engine->Time().FixedDeltaTime = settings.FixedTimestep;
    }
}

Vector3 PhysicsWorld::Gravity() const {
    return _state->Gravity;
}
void PhysicsWorld::SetGravity(const Vector3& gravity) {
    _state->Gravity = gravity;
}

bool PhysicsWorld::LayersMeet(int a, int b) const {
    // A layer out of range meets nothing; the check also keeps the shift and the row index below
    // 32.
    if (a < 0 || a >= LayerCount || b < 0 || b >= LayerCount) return false;
    return (_state->Masks[static_cast<size_t>(a)] >> b) & 1u;
}

void PhysicsWorld::SetLayersMeet(int a, int b, bool meet) {
    WH_ASSERT(a >= 0 && a < LayerCount && b >= 0 && b < LayerCount, "layers are 0..31");
    // Sets or clears one bit of one row; it runs for both orders so that LayersMeet(a, b) and
    // LayersMeet(b, a) agree.
    auto set = [&](int row, int column) {
        uint32_t& m = _state->Masks[static_cast<size_t>(row)];
        m = meet ? (m | (1u << column)) : (m & ~(1u << column));
    };
    set(a, b);
    set(b, a);
}

// ---- registration -------------------------------------------------------------------------------------

void PhysicsWorld::Add(Collider& c) {
    // A collider that is already in a world, this one or another, stays where it is.
    if (c._world) return;
    WorldState& w = *_state;
    int32_t index;
    if (!w.FreeProxies.empty()) {
        index = w.FreeProxies.back();
        w.FreeProxies.pop_back();
    } else {
        index = static_cast<int32_t>(w.Proxies.size());
        w.Proxies.emplace_back();
    }
    // The serial is given once and survives Remove, so a collider switched off and on again keeps
    // its rank in ties. Slot numbers are reused and could not give a lasting order.
    if (c._serial == 0) c._serial = ++w.NextSerial;
    // Taken after emplace_back, which may move the table.
    Proxy& p = w.Proxies[static_cast<size_t>(index)];
    p = Proxy{};
    p.Owner = &c;
    p.Object = &c.Object();
    p.ColliderId = c.Id();
    p.ObjectId = c.Object().Id();
    p.Serial = c._serial;
    c._world = this;
    c._proxy = index;
    ++w.ColliderCount;
    // The colliders of one object share its transform's watch, chained from the first one.
    scene::Transform& t = c.GetTransform();
    WH_ASSERT(t.Watcher() == nullptr || t.Watcher() == this, "a transform is watched by another world");
    // The transform's tag is the slot of the chain's head. A newcomer goes in right behind the
    // head, so the tag can stay: with the chain 4, 7 a new slot 9 gives 4, 9, 7.
    if (t.Watcher() == this) {
        Proxy& head = w.Proxies[static_cast<size_t>(t.WatchTag())];
        p.NextOnObject = head.NextOnObject;
        head.NextOnObject = index;
    } else {
        t.SetWatcher(this, index);
    }
    MakeLoose(w, index);
    // All three reasons are set, so the next sync computes the shape, the bounds and the body of
    // the fresh slot.
    MarkDirty(index, DirtyTransform | DirtyParams | DirtyOwner);
}

void PhysicsWorld::Remove(Collider& c) {
    if (c._world != this) return;
    WorldState& w = *_state;
    const int32_t index = c._proxy;
    Proxy& p = w.Proxies[static_cast<size_t>(index)];
    scene::Transform& t = c.GetTransform();
    // Removing the head passes the watch to the next collider on the object, or ends it when there
    // is none. Without that, the tag would name a freed slot.
    if (t.WatchTag() == index) {
        if (p.NextOnObject < 0)
            t.SetWatcher(nullptr);
        else
            t.SetWatcher(this, p.NextOnObject);
    } else {
        // Walks from the head to the predecessor. The loop has no end test: it relies on this slot
        // being in the chain of its own transform.
        int32_t i = t.WatchTag();
        while (w.Proxies[static_cast<size_t>(i)].NextOnObject != index)
            i = w.Proxies[static_cast<size_t>(i)].NextOnObject;
        w.Proxies[static_cast<size_t>(i)].NextOnObject = p.NextOnObject;
    }
    // Both calls work by slot index, so they come before the slot is wiped and offered for reuse.
    // An entry left in the dirty list does no harm, since SyncProxies skips slots without an
    // owner.
    LeaveGrid(w, index);
    DropLoose(w, index);
    p = Proxy{};
    w.FreeProxies.push_back(index);
    c._world = nullptr;
    c._proxy = -1;
    --w.ColliderCount;
    ++w.ColliderExits;
}

// A proxy is listed when its flags go from zero to set; further reasons only add bits until
// SyncProxies clears them.
void PhysicsWorld::MarkDirty(int32_t proxy, uint8_t why) {
    Proxy& p = _state->Proxies[static_cast<size_t>(proxy)];
    if (p.Dirty == 0) _state->Dirty.push_back(proxy);
    p.Dirty |= why;
}

// The tag is the first slot of the object's chain, so the walk reaches each registered collider on
// that object.
void PhysicsWorld::OnChanged(int32_t tag) {
    // A changed transform may also mean a new parent, and so a new body; a new layer is read with it.
    for (int32_t i = tag; i >= 0; i = _state->Proxies[static_cast<size_t>(i)].NextOnObject)
        MarkDirty(i, DirtyTransform);
}

void PhysicsWorld::MarkShapeChanged(Collider& c) {
    if (c._world == this) MarkDirty(c._proxy, DirtyParams);
}

// A body came or went: the colliders below its object look for their body again at the next step.
void PhysicsWorld::RecheckOwners(scene::SceneObject& root) {
    // The stack lives in the world state so that its memory is reused between walks.
    std::vector<scene::SceneObject*>& stack = _state->WalkStack;
    stack.clear();
    stack.push_back(&root);
    while (!stack.empty()) {
        scene::SceneObject* o = stack.back();
        stack.pop_back();
        // Colliders below a nested body are marked as well; their lookup stops at that nearer body
        // again.
        for (const auto& behaviour : o->Behaviours())
            if (auto* c = dynamic_cast<Collider*>(behaviour.get()); c && c->_world == this)
                MarkDirty(c->_proxy, DirtyOwner);
        for (scene::SceneObject* child : o->Children()) stack.push_back(child);
    }
}

void PhysicsWorld::Add(Rigidbody& b) {
    if (b._world) return;
    WorldState& w = *_state;
    int32_t index;
    if (!w.FreeBodies.empty()) {
        index = w.FreeBodies.back();
        w.FreeBodies.pop_back();
    } else {
        index = static_cast<int32_t>(w.Bodies.size());
        w.Bodies.emplace_back();
        // Any body may turn dynamic in play (a ragdoll switched on): the step's lists of dynamic bodies
        // take their size here, when bodies are added, never in the step.
        w.DynamicBodies.reserve(w.Bodies.capacity());
        w.WriteOrder.reserve(w.Bodies.capacity());
    }
    Body& body = w.Bodies[static_cast<size_t>(index)];
    body = Body{};
    body.Owner = &b;
    body.Object = b.Object().Id();
    body.ObjectPtr = &b.Object();
    body.Kind = b.IsKinematic ? Motion::Kinematic : Motion::Dynamic;
    b._world = this;
    b._body = index;
    ++w.BodyCount;
    // SyncBodies rebuilds the object-to-body table at the next step, before SyncProxies looks
    // owners up in it.
    w.BodiesChanged = true;
    RecheckOwners(b.Object());
}

void PhysicsWorld::Remove(Rigidbody& b) {
    if (b._world != this) return;
    WorldState& w = *_state;
    w.Bodies[static_cast<size_t>(b._body)] = Body{};
    w.FreeBodies.push_back(b._body);
    b._world = nullptr;
    b._body = -1;
    --w.BodyCount;
    w.BodiesChanged = true;
    // At the next step the colliders of this body find another body on the object or up its
    // parents, or none, which makes them static.
    RecheckOwners(b.Object());
}

void PhysicsWorld::Add(DistanceJoint& j) {
    if (j._world) return;
    WorldState& w = *_state;
    int32_t index;
    if (!w.FreeJoints.empty()) {
        index = w.FreeJoints.back();
        w.FreeJoints.pop_back();
    } else {
        index = static_cast<int32_t>(w.Joints.size());
        w.Joints.emplace_back();
    }
    w.Joints[static_cast<size_t>(index)] = Joint{&j, false};
    j._world = this;
    j._joint = index;
}

void PhysicsWorld::Remove(DistanceJoint& j) {
    if (j._world != this) return;
    _state->Joints[static_cast<size_t>(j._joint)] = Joint{};
    _state->FreeJoints.push_back(j._joint);
    j._world = nullptr;
    j._joint = -1;
}

size_t PhysicsWorld::ColliderCount() const {
    return _state->ColliderCount;
}
size_t PhysicsWorld::BodyCount() const {
    return _state->BodyCount;
}
size_t PhysicsWorld::ContactCount() const {
    return _state->Current.size();
}

// ---- keeping the world in step with the scene ---------------------------------------------------------

namespace {

// Recomputes the proxy's shape for what `why` says changed, unless it is as it was last computed (the
// simulation already wrote a dynamic body's own move in).
void RefreshProxy(Proxy& p, uint8_t why) {
    const Collider& c = *p.Owner;
    const scene::Transform& t = c.GetTransform();
    const uint32_t version = t.Version();
    bool paramsChanged = false;
    if (why & DirtyParams) {
        const ShapeParams params = c.Params();
        paramsChanged = !(params == p.Params);
        // Parameters may be flagged without really differing; if the transform version is the same
        // too, the shape stands.
        if (version == p.TransformVersion && !paramsChanged) return;
        p.Params = params;
    } else if (version == p.TransformVersion) {
        return;
    }
    // Version 0 counts as never computed, so the last argument is true for a fresh slot even when
    // its parameters equal the defaults.
    ShapeFromMatrix(p, t.LocalToWorld(), paramsChanged || p.TransformVersion == 0);
    p.TransformVersion = version;
    const Aabb bounds = BoundsOf(p.Shape);
    // Only different bounds count as a move; a change that leaves the bounds equal does not pull a
    // collider out of the grid by itself.
    if (!(bounds == p.Bounds)) {
        p.Bounds = bounds;
        p.Moved = true;
    }
}

// Climbs from the object through its parents and returns the slot of the nearest body, or -1 for a
// static collider. Of equal keys lower_bound finds the first, and the pairs are sorted by key and
// then slot, so with bodies in slots 2 and 5 on one object, 2 is returned.
int32_t OwnerOf(const WorldState& w, const scene::SceneObject& object) {
    if (w.BodyByObject.empty()) return -1;
    for (const scene::SceneObject* o = &object; o; o = o->Parent()) {
        const uint64_t key = ObjectKey(o->Id());
        auto it =
            std::lower_bound(w.BodyByObject.begin(), w.BodyByObject.end(), key,
                             [](const std::pair<uint64_t, int32_t>& e, uint64_t k) { return e.first < k; });
        if (it != w.BodyByObject.end() && it->first == key) return it->second;
    }
    return -1;
}

// Copies what the step needs from each Rigidbody and its transform into the body's slot, after
// rebuilding the lookup table if bodies came or went.
void SyncBodies(WorldState& w, float dt) {
    if (w.BodiesChanged) {
        w.BodyByObject.clear();
        for (size_t i = 0; i < w.Bodies.size(); ++i)
            if (w.Bodies[i].Owner)
                w.BodyByObject.emplace_back(ObjectKey(w.Bodies[i].Object), static_cast<int32_t>(i));
        // Two enabled bodies on one object: the one in the lower slot owns the colliders.
        std::sort(w.BodyByObject.begin(), w.BodyByObject.end());
        w.BodiesChanged = false;
    }
    for (Body& b : w.Bodies) {
        if (!b.Owner) continue;
        Rigidbody& rb = *b.Owner;
        const scene::Transform& t = rb.GetTransform();
        const Motion kind = rb.IsKinematic ? Motion::Kinematic : Motion::Dynamic;
        // A switch of kind forgets the stored position, so the first kinematic step has zero
        // velocity instead of a jump measured from an old place.
        if (kind != b.Kind) {
            b.Kind = kind;
            b.HasPosition = false;
            b.KinematicVelocity = Vector3(0);
        }
        // A mass of 4 gives 0.25. Masses of 1e-6 or less, zero and negative ones included, get
        // 1e6, which avoids a division by zero.
        b.InverseMass = rb.Mass > 1e-6f ? 1.0f / rb.Mass : 1e6f;
        if (kind == Motion::Kinematic) {
            const Vector3 position = t.Position();
            // Velocity comes from the distance covered since the last step: 0.1 units in 0.02
            // seconds gives 5 units per second. Without an earlier position, or with dt at 0, it
            // is zero.
            b.KinematicVelocity = b.HasPosition && dt > 0 ? (position - b.Position) / dt : Vector3(0);
            b.Position = position;
            // While the transform's version equals WrittenVersion, the stored position stands and
            // is not read back.
            b.HasPosition = true;
        } else if (!b.HasPosition || t.Version() != b.WrittenVersion) {
            // First step, or something outside the simulation moved it (teleport, a moving parent).
            b.Position = t.Position();
            b.HasPosition = true;
        }
    }
}

// Refreshes the dirty proxies, then ages the loose ones: only what changed or moves costs anything.
void SyncProxies(WorldState& w) {
    for (const int32_t i : w.Dirty) {
        Proxy& p = w.Proxies[static_cast<size_t>(i)];
        if (!p.Owner || p.Dirty == 0) continue; // freed since, or listed twice
        const uint8_t why = p.Dirty;
        // Cleared at once, so a second entry for the same slot finds 0 and is skipped.
        p.Dirty = 0;
        if (why & (DirtyTransform | DirtyParams)) RefreshProxy(p, why);
        // A move cannot change the owner of a collider whose body is on its own object; a new parent can
        // change any other's.
        const bool ownBody = p.Body >= 0 && w.Bodies[static_cast<size_t>(p.Body)].Object == p.ObjectId;
        if ((why & DirtyOwner) || ((why & DirtyTransform) && !ownBody)) {
            const int32_t body = OwnerOf(w, p.Owner->Object());
            if (body != p.Body) {
                // A new owner counts as a move: it takes a grid member out of the grid below and
                // restarts its count of stable steps.
                p.Body = body;
                p.Moved = true;
            }
        }
        const int layer = p.Object->Layer();
        p.Layer = layer;
        // Warns once per registration, as the flag is reset only with the slot.
        if ((layer < 0 || layer >= LayerCount) && !p.WarnedLayer) {
            p.WarnedLayer = true;
            Log::Warning(
                Format("physics: object \"%s\" is on layer %d, outside 0..31; its colliders meet nothing",
                       p.Object->Name().c_str(), layer));
        }
        // A grid member keeps a copy of its layer and trigger flag for the queries.
        if (p.Where == Tier::Grid && (p.Moved || !GridCopyCurrent(w, p))) MakeLoose(w, i);
    }
    w.Dirty.clear();
    int settled = 0;
    for (const int32_t i : w.Loose) {
        Proxy& p = w.Proxies[static_cast<size_t>(i)];
        // A collider with a body never settles, even at rest; only static ones can be counted for
        // the grid.
        if (p.Body >= 0 || p.Moved) {
            p.StableSteps = 0;
        } else {
            // The count stops at 0xFFFF, so a long rest cannot overflow it.
            if (p.StableSteps < 0xFFFF) ++p.StableSteps;
            if (p.StableSteps >= SettleSteps) ++settled;
        }
        // Moved is used up here and not earlier: a ray query between steps may have set it while
        // refreshing the shape, and RefreshProxy then finds nothing new in this sync.
        p.Moved = false;
        p.SweptBounds = p.Bounds;
    }
    const Grid& g = w.StaticGrid;
    // A rebuild waits until 32 colliders have settled, or until the stale entries exceed both 16
    // and a quarter of the members: 26 of 100 start one, 25 do not; of 40, 17 are needed.
    if (settled >= RebuildThreshold || (g.Stale > 16 && g.Stale * 4 > g.Members.size())) RebuildGrid(w);
}

} // namespace

// ---- the step ---------------------------------------------------------------------------------------------

void PhysicsWorld::Simulate(float dt) {
    WorldState& w = *_state;
    // A step swaps the pair lists and clears the events, which would pull them away from a
    // delivery in progress.
    WH_ASSERT(!w.Delivering, "a physics step cannot run from a contact callback");
    // The last step's pairs become Previous, and the older buffer is emptied and filled anew, so
    // both keep their memory.
    w.Previous.swap(w.Current);
    w.Current.clear();
    // Events not delivered by now are lost, so each Simulate needs its DeliverContacts before the
    // next one.
    w.Events.clear();
    // Bodies go first, because SyncProxies finds owners through the table that SyncBodies
    // rebuilds.
    SyncBodies(w, dt);
    SyncProxies(w);
    BuildJointRows(w);
    SolveDynamics(w, dt); // broad phase inside: it needs the step's motion
    // Pairs are computed after the solve has run, and DiffPairs comes last because it needs the
    // finished Current list beside Previous.
    ComputePairs(w, dt);
    DiffPairs(w);
}

void PhysicsWorld::DeliverContacts() {
    Deliver(*_state);
}

// ---- queries ----------------------------------------------------------------------------------------------

// Calls onHit(proxy, t, normal) for every collider the ray meets within maxDistance.
template <class Fn>
void PhysicsWorld::CastRay(const Vector3& origin, const Vector3& direction, float maxDistance,
                           uint32_t layerMask, bool hitTriggers, Fn&& onHit) {
    const float len = glm::length(direction);
    // A direction of nearly zero length, a negative distance or NaN in either hits nothing. The
    // direction need not be a unit vector, as it is normalized below, so distances are in world
    // units.
    if (!(len > 1e-12f) || !(maxDistance >= 0)) return;
    const Vector3 dir = direction / len;
    const Vector3 inv(1.0f / dir.x, 1.0f / dir.y, 1.0f / dir.z);
    // What changed since the step is seen; the proxies stay listed, so the next step still sorts them.
    for (const int32_t i : _state->Dirty)
        if (Proxy& p = _state->Proxies[static_cast<size_t>(i)]; p.Owner && p.Dirty != 0)
            RefreshProxy(p, p.Dirty);
    for (Proxy& p : _state->Proxies) {
        if (!p.Owner) continue;
        // Read from the object, since p.Layer is only as fresh as the last sync.
        const int layer = p.Owner->Object().Layer();
        if (layer < 0 || layer >= LayerCount || !((layerMask >> layer) & 1u)) continue;
        if (!hitTriggers && p.Params.IsTrigger) continue;
        // Slab test on the bounds first; a zero direction component is handled apart.
        float t0 = 0, t1 = maxDistance;
        bool miss = false;
        for (int i = 0; i < 3 && !miss; ++i) {
            // A ray parallel to this pair of faces misses unless it starts between them. Dividing
            // by zero would yield NaN for an origin exactly on a face.
            if (dir[i] == 0) {
                miss = origin[i] < p.Bounds.Min[i] || origin[i] > p.Bounds.Max[i];
                continue;
            }
            // Distances at which the ray crosses the two faces: for a box from 2 to 3 on x and a
            // ray from 0 along +x, a is 2 and b is 3. Along a negative direction they come out
            // reversed, hence the swap.
            float a = (p.Bounds.Min[i] - origin[i]) * inv[i], b = (p.Bounds.Max[i] - origin[i]) * inv[i];
            if (a > b) std::swap(a, b);
            t0 = std::max(t0, a);
            t1 = std::min(t1, b);
            // The ray meets the box only if the spans of the three axes overlap, so an entry
            // beyond the nearest exit is a miss.
            miss = t0 > t1;
        }
        if (miss) continue;
        float t;
        Vector3 normal;
        // The bounds can only rule a collider out; the shape itself decides the hit.
        if (detail::RayCast(p.Shape, origin, dir, maxDistance, t, normal))
            onHit(p, origin + dir * t, t, normal);
    }
}

namespace {
RaycastHit MakeHit(const Proxy& p, const Vector3& point, float t, const Vector3& normal) {
    RaycastHit hit;
    hit.Collider = p.Owner;
    hit.Object = p.Owner->Object();
    hit.Point = point;
    hit.Normal = normal;
    hit.Distance = t;
    return hit;
}
} // namespace

std::optional<RaycastHit> PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction,
                                                float maxDistance, uint32_t layerMask, bool hitTriggers) {
    std::optional<RaycastHit> best;
    uint32_t bestSerial = 0;
    CastRay(origin, direction, maxDistance, layerMask, hitTriggers,
            [&](const Proxy& p, const Vector3& point, float t, const Vector3& normal) {
                // Slot order says nothing about age, so equal distances go to the lower serial: of
                // serials 3 and 8 at distance 5, 3 wins whichever is visited first.
                if (best && (t > best->Distance || (t == best->Distance && p.Serial > bestSerial))) return;
                best = MakeHit(p, point, t, normal);
                bestSerial = p.Serial;
            });
    return best;
}

void PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                              uint32_t layerMask, std::vector<RaycastHit>& hits, bool hitTriggers) {
    // Only hits added by this call are sorted; entries the caller already had keep their places in
    // front.
    const size_t first = hits.size();
    CastRay(origin, direction, maxDistance, layerMask, hitTriggers,
            [&](const Proxy& p, const Vector3& point, float t, const Vector3& normal) {
                hits.push_back(MakeHit(p, point, t, normal));
            });
    // Proxies were visited in slot order; the serial breaks distance ties the same way on every run.
    std::sort(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) {
                  if (a.Distance != b.Distance) return a.Distance < b.Distance;
                  return a.Collider->Serial() < b.Collider->Serial();
              });
}

// Takes the screen point back to the near and far planes and aims from one to the other. The
// origin lies on the near plane, so hit distances count from there and not from the eye.
Ray ScreenPointToRay(const Matrix4& viewProjection, const Vector2& screenPoint, const Vector2& screenSize) {
    const Matrix4 inverse = glm::inverse(viewProjection);
    // Maps pixels to -1..1: x 480 on a width of 1920 gives 2 * 480 / 1920 - 1 = -0.5. A size of
    // zero or less gives 0, the middle.
    const float x = screenSize.x > 0 ? 2 * screenPoint.x / screenSize.x - 1 : 0;
    const float y = screenSize.y > 0 ? 2 * screenPoint.y / screenSize.y - 1 : 0;
    Vector4 nearPoint = inverse * Vector4(x, y, -1, 1);
    Vector4 farPoint = inverse * Vector4(x, y, 1, 1);
    // The inverse leaves homogeneous points; both must be divided by w before their difference is
    // a direction in space.
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    Ray ray;
    ray.Origin = Vector3(nearPoint);
    const Vector3 d = Vector3(farPoint) - ray.Origin;
    const float len = glm::length(d);
    // If the two points coincide, +z stands in, so the direction keeps unit length.
    ray.Direction = len > 0 ? d / len : Vector3(0, 0, 1);
    return ray;
}

} // namespace wh::physics
