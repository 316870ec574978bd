/*
 * Runs the benchmark scene through Bullet's collision-only world. The constructor turns each
 * described body into a shape and an object whose user index packs its place in the list with flag
 * bits, and the broadphase filter reads those flags. Each step then moves the movers, runs
 * detection, turns touching manifolds into sorted keys and merges them with the previous step's
 * keys to count events.
 */
#include "bench/physics/BulletScene.h"

#include <btBulletCollisionCommon.h>

#include <algorithm>

namespace wh::bench::physics {
namespace {

// What the filter and the diff need of an object, kept in its user index.
constexpr int TriggerBit = 1 << 30;
constexpr int ListenerBit = 1 << 29;
// The list index fills the bits below this one, so a scene must hold fewer than 1 << 28 objects.
constexpr int MoverBit = 1 << 28;

// Once installed, this replaces Bullet's own test of groups and masks. The flags are ORed, so a
// mover that is itself a trigger meets both conditions alone, even against a plain static.
struct TriggerPairs final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        const int ua = static_cast<const btCollisionObject*>(a->m_clientObject)->getUserIndex();
        const int ub = static_cast<const btCollisionObject*>(b->m_clientObject)->getUserIndex();
        return ((ua | ub) & MoverBit) != 0 && ((ua | ub) & TriggerBit) != 0;
    }
};

// Bullet takes half extents for a box. A mover's capsule of radius 0.4 and height 2 gets a segment
// of 1.2; a height under two radii gives 0, which is a sphere.
std::unique_ptr<btCollisionShape> MakeShape(const ColliderDesc& s) {
    switch (s.Kind) {
    case ShapeKind::Box:
        return std::make_unique<btBoxShape>(btVector3(s.Size.x, s.Size.y, s.Size.z) * 0.5f);
    case ShapeKind::Sphere:
        return std::make_unique<btSphereShape>(s.Radius);
    case ShapeKind::Capsule:
        // Bullet's height is the segment between the caps' centres.
        return std::make_unique<btCapsuleShape>(s.Radius, std::max(0.0f, s.Height - 2 * s.Radius));
    }
    return nullptr;
}

btTransform At(const Vector3& p) {
    return btTransform(btQuaternion::getIdentity(), btVector3(p.x, p.y, p.z));
}

} // namespace

// The world keeps pointers to the members declared above it, so they must be built before it and
// outlive it.
struct BulletScene::Parts {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    TriggerPairs filter;
    btCollisionWorld world{&dispatcher, &broadphase, &configuration};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btCollisionObject*> movers;
    std::vector<Vector3> moverPositions;
    float roadLength = 0;
};

BulletScene::BulletScene(const SceneDesc& desc) : _parts(std::make_unique<Parts>()) {
    Parts& p = *_parts;
    p.roadLength = desc.RoadLength;
    p.world.getPairCache()->setOverlapFilterCallback(&p.filter);
    // Only the movers' bounds are refreshed each step, as a tuned Bullet scene does.
    p.world.setForceUpdateAllAabbs(false);
    auto add = [&](const BodyDesc& b, bool moves) {
        p.shapes.push_back(MakeShape(b.Shape));
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(p.shapes.back().get());
        object->setWorldTransform(At(b.Position));
        const bool listens = moves || b.Shape.Trigger;
        // The shape, transform and flags must be set before addCollisionObject, which computes the
        // bounds and may already ask the filter about pairs. After 4,800 statics, the first mover
        // gets 4800 plus all three flags.
        object->setUserIndex(static_cast<int>(p.objects.size()) | (b.Shape.Trigger ? TriggerBit : 0) |
                             (listens ? ListenerBit : 0) | (moves ? MoverBit : 0));
        if (moves) {
            object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            object->setActivationState(DISABLE_DEACTIVATION);
            p.world.addCollisionObject(object.get(), btBroadphaseProxy::DefaultFilter,
                                       btBroadphaseProxy::AllFilter);
            p.movers.push_back(object.get());
            p.moverPositions.push_back(b.Position);
        } else {
            object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
            // Sleeping objects are skipped when bounds are refreshed; a pair still reaches the
            // narrow phase because its mover stays active.
            object->setActivationState(ISLAND_SLEEPING);
            p.world.addCollisionObject(object.get(), btBroadphaseProxy::StaticFilter,
                                       btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        }
        p.objects.push_back(std::move(object));
    };
    for (const BodyDesc& s : desc.Statics) add(s, false);
    for (const BodyDesc& m : desc.Movers) add(m, true);
    _previous.reserve(256);
    _current.reserve(256);
}

BulletScene::~BulletScene() {
    // Parts destroys the objects before the world, whose destructor would otherwise visit freed
    // objects.
    for (auto& object : _parts->objects) _parts->world.removeCollisionObject(object.get());
}

void BulletScene::Advance(int64_t step) {
    Parts& p = *_parts;
    for (size_t i = 0; i < p.movers.size(); ++i) {
        p.moverPositions[i] = physics::Advance(p.moverPositions[i], i, step, p.roadLength);
        p.movers[i]->setWorldTransform(At(p.moverPositions[i]));
    }
    p.world.performDiscreteCollisionDetection();

    _previous.swap(_current);
    _current.clear();
    const int manifolds = p.dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* manifold = p.dispatcher.getManifoldByIndexInternal(m);
        // A manifold can exist without contact, or hold points still slightly apart, so only a
        // distance of zero or less counts.
        bool touching = false;
        for (int c = 0; c < manifold->getNumContacts() && !touching; ++c)
            touching = manifold->getContactPoint(c).getDistance() <= 0;
        if (!touching) continue;
        const uint64_t a = static_cast<uint32_t>(manifold->getBody0()->getUserIndex());
        const uint64_t b = static_cast<uint32_t>(manifold->getBody1()->getUserIndex());
        // The smaller index goes in the high half, so the key is the same whichever body Bullet
        // lists first.
        _current.push_back(std::min(a, b) << 32 | std::max(a, b));
    }
    std::sort(_current.begin(), _current.end());

    // The merge our world does: a key in both lists continues, only in the old one ends, only in the new
    // one begins. Each event reaches the sides that listen.
    auto listeners = [](uint64_t key) {
        return ((key >> 32) & ListenerBit ? 1 : 0) + (key & ListenerBit ? 1 : 0);
    };
    size_t i = 0, j = 0;
    while (i < _previous.size() || j < _current.size()) {
        // With A < B < C, previous {A, C} and current {A, B} give A continue, B begin, C end. The
        // size checks come first to keep both indices in range.
        if (j == _current.size() || (i < _previous.size() && _previous[i] < _current[j])) {
            _events += listeners(_previous[i++]); // end
        } else if (i == _previous.size() || _current[j] < _previous[i]) {
            _events += listeners(_current[j++]); // begin
        } else {
            _events += listeners(_current[j++]); // continue
            ++i;
        }
    }
}

} // namespace wh::bench::physics
