// The physics world's data (internal). Colliders, bodies and joints live in slot arrays with free lists;
// iteration is always in slot order, so the same sequence of operations gives the same results.
//
// Refresh: nothing is checked per step that did not change. A collider's transform (watched through the
// scene graph, so a moving parent counts), its shape setters and its registration mark its proxy dirty;
// a step refreshes only the dirty proxies (a layer change marks them too).
//
// Broad phase: static colliders (no body) that have kept still for a few steps sit in a static grid (dense
// levels of cells, each member in one cell) that is rebuilt only when enough of them have come or gone;
// everything else (colliders of bodies, new or moving static colliders) is "loose", kept in a list of its
// own, and is swept-and-pruned each step in last step's order. Loose colliders of bodies query the grid,
// which keeps what the pair rules need of its members beside their bounds. Nothing loops over every
// collider in a step. Two static colliders are never paired, since no rule lets them report or push.
#pragma once

#include "engine/physics/Collider.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/Shapes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace wh::physics::detail {

// A static collider that kept still this many steps may join the grid at its next rebuild.
inline constexpr uint16_t SettleSteps = 4;

// Why a proxy is dirty (bits).
inline constexpr uint8_t DirtyTransform = 1; // the transform (or an ancestor's, or the layer) changed
inline constexpr uint8_t DirtyParams = 2;    // a shape parameter changed
inline constexpr uint8_t DirtyOwner = 4;     // bodies came or went: look for the carrying body again

enum class Motion : uint8_t { Static, Kinematic, Dynamic };
enum class Tier : uint8_t { None, Loose, Grid };
enum class PairKind : uint8_t { Trigger, Collision };
enum class EventKind : uint8_t { TriggerBegin, TriggerContinue, TriggerEnd, CollisionBegin };

// What the narrow phase reads of a proxy comes first, in two cache lines.
struct Proxy {
    WorldShape Shape;
    int32_t Body = -1;
    scene::SlotId ColliderId, ObjectId;         // the owner's and its object's, for contact records
    Collider* Owner = nullptr;                  // null: a free slot
    const scene::SceneObject* Object = nullptr; // the owner's, kept here for the pair rules
    uint32_t Serial = 0;
    ShapeParams Params;
    Vector3 Linear[3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}}; // the matrix columns Shape was made with
    Aabb Bounds;
    Aabb SweptBounds;              // broad-phase bounds: grown by a dynamic body's motion over the step
    uint32_t TransformVersion = 0; // 0: never computed
    int32_t NextOnObject = -1;     // the next proxy of a collider on the same object (the transform's watch)
    int32_t LooseIndex = -1;       // position in WorldState::Loose, -1 when not loose
    int32_t GridSlot = -1;         // position in the grid's slots while Where is Grid
    Tier Where = Tier::None;
    uint8_t Dirty = 0; // Dirty* bits; non-zero while listed in WorldState::Dirty
    bool Moved = true;
    bool WarnedLayer = false;
    int32_t Layer = 0; // the object's, read whenever the proxy is refreshed (a layer change marks it)
    uint16_t StableSteps = 0;
    uint32_t SweepStamp = 0; // the step that last put it in the sweep list
};

struct Body {
    Rigidbody* Owner = nullptr; // null: a free slot
    scene::SlotId Object;
    const scene::SceneObject* ObjectPtr = nullptr; // the same object, for contact records
    Motion Kind = Motion::Kinematic;
    float InverseMass = 1;
    Vector3 Position{0, 0, 0};
    Vector3 Previous{0, 0, 0};  // before the current substep
    Vector3 StepStart{0, 0, 0}; // at the start of the step
    Vector3 KinematicVelocity{0, 0, 0};
    Vector3 Depenetration{0, 0, 0}; // this substep's push out of overlaps that were there before it

    uint32_t WrittenVersion = 0; // the transform's version after the simulation last wrote it
    bool HasPosition = false;
};

struct Joint {
    DistanceJoint* Owner = nullptr; // null: a free slot
    bool Warned = false;            // its object's missing body was reported
};

// A joint as the solver sees it for one step.
struct JointRow {
    int32_t A = -1, B = -1;   // bodies; B may be -1 (world anchor)
    Vector3 OffsetA{0, 0, 0}; // world anchor minus the body's position
    Vector3 OffsetB{0, 0, 0}; // the same for B, or the world anchor itself
    float Length = 0;
};

// A contact that pushed during the current substep, for the velocity pass.
struct ContactRow {
    int32_t A, B; // bodies, -1 for static
    Vector3 Normal;
};

struct Candidate {
    uint64_t Key; // lower serial in the high half
    int32_t A, B; // proxies; A has the lower serial
    PairKind Kind;
};

struct PairRecord {
    uint64_t Key = 0;
    PairKind Kind = PairKind::Trigger;
    bool Live = true; // its begin was delivered (or will be): it ends with an end event
    scene::SlotId ColliderA, ColliderB;
    scene::SlotId ObjectA, ObjectB;
    scene::SlotId BodyObjectA, BodyObjectB; // the bodies' objects; null for static colliders
    // The same colliders and objects as pointers, good while scene::detail::DestroyCount still equals
    // ResolvedAt (nothing was destroyed since): delivery then needs no handle look-up. While, besides,
    // WorldState::ColliderExits equals ExitsAt, both colliders are still in the world.
    uint64_t ResolvedAt = 0;
    uint64_t ExitsAt = 0;
    int32_t ProxyA = -1, ProxyB = -1; // where the colliders' listeners are kept (checked against the ids)
    int32_t BodyA = -1, BodyB = -1;
    const Collider* ColliderPtrA = nullptr;
    const Collider* ColliderPtrB = nullptr;
    const scene::SceneObject* ObjectPtrA = nullptr;
    const scene::SceneObject* ObjectPtrB = nullptr;
    const scene::SceneObject* BodyObjectPtrA = nullptr;
    const scene::SceneObject* BodyObjectPtrB = nullptr;
    Vector3 Point{0, 0, 0};
    Vector3 Normal{0, 1, 0};           // from B towards A
    Vector3 RelativeVelocity{0, 0, 0}; // A's velocity minus B's
};

// The behaviours of one object that may hear about contacts, in list order: all but the physics module's
// own (colliders, bodies, joints), whose contact callbacks do nothing. Good for Object while the scene's
// behaviour add and destroy counts keep the values they had when it was filled.
struct Listeners {
    static constexpr size_t Capacity = 4;
    scene::SlotId Object; // null: never filled
    uint64_t AddsAt = 0, DestroysAt = 0;
    uint8_t Count = 0;
    bool Overflow = false; // more than Capacity of them, or too far down the list: walk the list instead
    uint8_t Index[Capacity] = {};
    scene::Behaviour* Items[Capacity] = {};
};

// An event names its pair: in the current pairs, or for an end in the last step's, both kept until the
// next step.
struct ContactEvent {
    EventKind Kind;
    int32_t Pair;
};

// What the pair rules need of a grid member, kept in the grid so that a query reads no proxy.
struct GridMember {
    int32_t Proxy = -1; // -1 once it left the grid
    uint32_t Serial = 0;
    int32_t Layer = 0;
    bool Trigger = false;
};

// One level of the static grid: cells of one size over the members' bounds. Cell (x, y, z) is number
// FirstCell + (z * Cells[1] + y) * Cells[0] + x of the grid's cells, so a row of cells along x is one run of
// slots. Members no larger than two cells along any axis of several cells live here; queries grow by Reach
// (the largest half size of this level's members along each such axis) to meet every one that can overlap.
struct GridLevel {
    float CellSize = 1;
    Vector3 InverseCellSize{1, 1, 1}; // per axis: 0 along an axis of one cell
    Vector3 Reach{0, 0, 0};
    int32_t Cells[3] = {1, 1, 1};
    size_t FirstCell = 0;
};

// A hierarchy of dense grids over the settled static colliders, each level's cells four times the size of
// the last, the top one a single cell. Each member sits in exactly one cell, the one holding its bounds'
// centre on the finest level it fits, so a pair is found once. Cell c's members are slots CellStart[c] up to
// CellStart[c + 1]. Slots hold the bounds axis by axis (a query's test is a tight loop over floats) and
// Members beside them; a member that leaves gets empty bounds, so queries skip it without a check.
struct Grid {
    Vector3 Origin{0, 0, 0}, Top{0, 0, 0}; // the members' bounds
    std::vector<GridLevel> Levels;
    std::vector<uint32_t> CellStart;
    std::array<std::vector<float>, 3> Min, Max; // per axis, per slot
    std::vector<GridMember> Members;            // per slot
    std::vector<uint32_t> Hits;                 // a query's scratch: the slots it overlaps
    size_t Stale = 0;                           // members that left the grid since it was built
};

// A loose proxy as the sweep reads it.
struct SweepEntry {
    Aabb Bounds; // swept bounds
    int32_t Proxy;
    bool HasBody;
};

struct WorldState {
    Vector3 Gravity{0, -9.81f, 0};
    std::array<uint32_t, LayerCount> Masks;

    std::vector<Proxy> Proxies;
    std::vector<int32_t> FreeProxies;
    std::vector<Body> Bodies;
    std::vector<int32_t> FreeBodies;
    std::vector<Joint> Joints;
    std::vector<int32_t> FreeJoints;
    size_t ColliderCount = 0, BodyCount = 0;
    uint64_t ColliderExits = 0; // grows whenever a collider leaves the world
    uint32_t NextSerial = 0;

    // Which object carries which body, sorted by object key; rebuilt when bodies come or go.
    std::vector<std::pair<uint64_t, int32_t>> BodyByObject;
    std::vector<scene::SceneObject*> WalkStack;

    std::vector<int32_t> Dirty; // proxies to refresh at the next step; may hold stale or repeated slots
    std::vector<int32_t> Loose; // every proxy whose Where is Loose, in no particular order
    bool BodiesChanged = true;

    Grid StaticGrid;

    // Per-step scratch, kept between steps so that a steady state allocates nothing.
    std::vector<float> SortKeys;
    std::vector<SweepEntry> Sweep, SweepOrder; // this step's sweep list and the last one's
    uint32_t SweepStamp = 0;
    std::vector<Candidate> Candidates, CandidateSpare;
    std::vector<JointRow> JointRows;
    std::vector<ContactRow> ContactRows;
    std::vector<uint64_t> JoinedBodies; // body pairs that must not collide, sorted
    std::vector<int32_t> DynamicBodies;
    std::vector<std::pair<int32_t, int32_t>> WriteOrder; // (depth, body)
    std::vector<uint32_t> GridCursor;
    std::vector<int32_t> GridScratch;
    std::vector<uint32_t> GridCellOf; // per member being placed: its cell

    std::vector<PairRecord> Previous, Current;
    std::vector<Listeners> ProxyListeners, BodyListeners; // per proxy slot (its object), per body slot
    std::vector<ContactEvent> Events;
    bool Delivering = false;

    WorldState() { Masks.fill(AllLayers); }

    bool Meet(int32_t layerA, int32_t layerB) const;
    Motion MotionOf(const Proxy& p) const { return p.Body < 0 ? Motion::Static : Bodies[p.Body].Kind; }
};

// Loose list and grid upkeep (BroadPhase.cpp).
void MakeLoose(WorldState& w, int32_t proxy);
void DropLoose(WorldState& w, int32_t proxy);
void LeaveGrid(WorldState& w, int32_t proxy);
// Whether a grid member's copy of what the pair rules read still holds.
bool GridCopyCurrent(const WorldState& w, const Proxy& p);
// Sets the proxy's world shape for its parameters under `m`. When only the translation differs from the
// matrix it was last made with, only the centre is recomputed (by the same expression MakeShape uses).
inline void ShapeFromMatrix(Proxy& p, const Matrix4& m, bool paramsChanged) {
    const Vector3 columns[3] = {Vector3(m[0]), Vector3(m[1]), Vector3(m[2])};
    if (!paramsChanged && p.TransformVersion != 0 && columns[0] == p.Linear[0] && columns[1] == p.Linear[1] &&
        columns[2] == p.Linear[2]) {
        p.Shape.Center = Vector3(m * Vector4(p.Params.Center, 1));
        return;
    }
    p.Shape = MakeShape(p.Params, m);
    for (int i = 0; i < 3; ++i) p.Linear[i] = columns[i];
}

// Broad phase (BroadPhase.cpp).
void RebuildGrid(WorldState& w);
void FindCandidates(WorldState& w);
// Pair rules: whether two proxies can meet and as what.
bool Classify(const WorldState& w, int32_t a, int32_t b, PairKind& kind);
// Dynamics (Dynamics.cpp): moves the dynamic bodies over one step.
void BuildJointRows(WorldState& w);
void SolveDynamics(WorldState& w, float dt);
// Contacts (Contacts.cpp).
void ComputePairs(WorldState& w, float dt);
void DiffPairs(WorldState& w);
void Deliver(WorldState& w);

} // namespace wh::physics::detail
