// Contacts, computed after the simulation and delivered after it.
//
// Requirements: every touching pair reports begin once, continue every step it stays, end once when it
// stops (triggers); solid pairs report begin only. The same inputs give the same events in the same order.
// Callbacks may switch colliders off, destroy objects or add colliders without breaking delivery.
//
// Algorithm: the broad phase's candidates come sorted by pair key (the two colliders' registration serials,
// lower first). The narrow phase keeps those that touch, so this step's pairs are sorted too; merging them
// with the last step's sorted pairs yields begins, continues and ends in key order. Delivery walks that list,
// re-finding every collider and object before each use, so nothing destroyed meanwhile is called: through
// the pointers the pair took when it was made while nothing in the scene was freed since, else through its
// handles.
#include "engine/physics/WorldState.h"

#include "engine/scene/SceneObject.h"

#include <cstdint>
#include <typeinfo>

namespace wh::physics::detail {
namespace {

Vector3 VelocityOf(const WorldState& w, const Proxy& p) {
    if (p.Body < 0) return Vector3(0);
    const Body& b = w.Bodies[static_cast<size_t>(p.Body)];
    return b.Kind == Motion::Dynamic ? b.Owner->Velocity : b.KinematicVelocity;
}

// What delivery reads of a pair: through the pointers the pair keeps while nothing was destroyed since they
// were taken, through the handles otherwise. Both give the same answers: a pointer is used only while its
// handle would find that very target.
bool Resolved(const PairRecord& p) {
    return p.ResolvedAt == scene::detail::DestroyCount;
}

const Collider* ColliderOf(const PairRecord& p, bool sideA) {
    if (Resolved(p)) return sideA ? p.ColliderPtrA : p.ColliderPtrB;
    // A live id names the very behaviour it was taken from (generations make ids unique), a collider.
    return static_cast<const Collider*>(scene::detail::LookupBehaviour(sideA ? p.ColliderA : p.ColliderB));
}

bool StillInWorld(const WorldState& w, const PairRecord& p, bool sideA) {
    // A collider enters the world live and leaves it when disabled or marked destroyed, so a pair whose
    // colliders neither left nor were destroyed since it was made has both still in the world.
    if (p.ExitsAt == w.ColliderExits && Resolved(p)) return true;
    const Collider* c = ColliderOf(p, sideA);
    return c && c->InWorld() && !c->IsDestroyed();
}

// One of the pair's objects: the pointer kept at keptAt while nothing was destroyed since, else its handle's.
const scene::SceneObject* Find(scene::SlotId id, const scene::SceneObject* kept, uint64_t keptAt) {
    return keptAt == scene::detail::DestroyCount ? kept : scene::detail::LookupObject(id);
}

// Whether the behaviour is one of the physics module's own, whose contact callbacks do nothing (the types
// are final, so an exact match is the whole test).
bool HearsNothing(const scene::Behaviour& b) {
    const std::type_info& t = typeid(b);
    return t == typeid(BoxCollider) || t == typeid(SphereCollider) || t == typeid(CapsuleCollider) ||
           t == typeid(Rigidbody) || t == typeid(DistanceJoint);
}

bool Current(const Listeners& l, scene::SlotId objectId) {
    return l.Object == objectId && l.AddsAt == scene::detail::BehaviourAdds &&
           l.DestroysAt == scene::detail::DestroyCount;
}

void Fill(Listeners& l, scene::SlotId objectId, const scene::SceneObject& o) {
    l.Object = objectId;
    l.AddsAt = scene::detail::BehaviourAdds;
    l.DestroysAt = scene::detail::DestroyCount;
    l.Count = 0;
    l.Overflow = false;
    const auto& list = o.Behaviours();
    for (size_t i = 0; i < list.size(); ++i) {
        if (HearsNothing(*list[i])) continue;
        if (l.Count == Listeners::Capacity || i > UINT8_MAX) {
            l.Overflow = true;
            return;
        }
        l.Index[l.Count] = static_cast<uint8_t>(i);
        l.Items[l.Count++] = list[i].get();
    }
}

// Calls every active and enabled behaviour of the object from list position `first` on.
template <class Fn>
void NotifyObject(scene::SlotId objectId, const scene::SceneObject* kept, uint64_t keptAt, size_t first,
                  Fn&& call) {
    // Index loop with a fresh look-up each time: a callback may add behaviours to the object or destroy it.
    for (size_t i = first;; ++i) {
        const scene::SceneObject* o = Find(objectId, kept, keptAt);
        if (!o || i >= o->Behaviours().size()) return;
        scene::Behaviour* b = o->Behaviours()[i].get();
        if (b->IsActiveAndEnabled()) call(*b);
    }
}

// The same calls as NotifyObject, through the object's kept listeners while its list stays the same.
template <class Fn>
void NotifyObject(Listeners& l, scene::SlotId objectId, const scene::SceneObject* kept, uint64_t keptAt,
                  Fn&& call) {
    if (!Current(l, objectId)) {
        const scene::SceneObject* o = Find(objectId, kept, keptAt);
        if (!o) return;
        Fill(l, objectId, *o);
    }
    if (l.Overflow) return NotifyObject(objectId, kept, keptAt, 0, call);
    size_t next = 0; // the list position after the last listener called
    for (size_t k = 0; k < l.Count; ++k) {
        if (!Current(l, objectId)) break;
        if (l.Items[k]->IsActiveAndEnabled()) call(*l.Items[k]);
        next = l.Index[k] + 1u;
    }
    // A callback added or destroyed behaviours: the rest of the list is walked as it now stands.
    if (!Current(l, objectId)) NotifyObject(objectId, kept, keptAt, next, call);
}

// Tells one side (its collider's object, then its body's object if that is another one) about the other.
void NotifySide(WorldState& w, EventKind kind, const PairRecord& p, bool sideA) {
    const scene::SlotId self = sideA ? p.ObjectA : p.ObjectB;
    const scene::SlotId selfBody = sideA ? p.BodyObjectA : p.BodyObjectB;
    const scene::SlotId otherCollider = sideA ? p.ColliderB : p.ColliderA;
    const scene::SlotId otherObject = sideA ? p.ObjectB : p.ObjectA;
    const scene::SceneObject* selfPtr = sideA ? p.ObjectPtrA : p.ObjectPtrB;
    const scene::SceneObject* selfBodyPtr = sideA ? p.BodyObjectPtrA : p.BodyObjectPtrB;
    scene::TriggerContact trigger;
    scene::CollisionContact collision;
    auto call = [&](scene::Behaviour& b) {
        switch (kind) {
        case EventKind::TriggerBegin:
            b.OnTriggerBegin(trigger);
            break;
        case EventKind::TriggerContinue:
            b.OnTriggerContinue(trigger);
            break;
        case EventKind::TriggerEnd:
            b.OnTriggerEnd(trigger);
            break;
        case EventKind::CollisionBegin:
            b.OnCollisionBegin(collision);
            break;
        }
    };
    for (int pass = 0; pass < 2; ++pass) {
        const scene::SlotId target = pass == 0 ? self : selfBody;
        if (target.IsNull() || (pass == 1 && target == self)) continue;
        // Rebuilt for each receiver, since a callback may have destroyed the other side meanwhile.
        trigger.OtherCollider = ColliderOf(p, !sideA) ? scene::Ref<scene::Behaviour>::FromId(otherCollider)
                                                      : scene::Ref<scene::Behaviour>();
        // While nothing was destroyed the other object is alive, so its handle is its id, unread.
        trigger.Other = Resolved(p) ? scene::ObjectRef::FromId(otherObject)
                                    : scene::ObjectRef(scene::detail::LookupObject(otherObject));
        collision.OtherCollider = trigger.OtherCollider;
        collision.Other = trigger.Other;
        collision.Point = p.Point;
        collision.Normal = sideA ? p.Normal : -p.Normal;
        collision.RelativeVelocity = sideA ? p.RelativeVelocity : -p.RelativeVelocity;
        const int32_t proxy = sideA ? p.ProxyA : p.ProxyB;
        const int32_t body = sideA ? p.BodyA : p.BodyB;
        Listeners& l = pass == 0 ? w.ProxyListeners[static_cast<size_t>(proxy)]
                                 : w.BodyListeners[static_cast<size_t>(body)];
        NotifyObject(l, target, pass == 0 ? selfPtr : selfBodyPtr, p.ResolvedAt, call);
    }
}

} // namespace

void ComputePairs(WorldState& w, float dt) {
    const size_t count = w.Candidates.size();
    for (size_t i = 0; i < count; ++i) {
        const Candidate& c = w.Candidates[i];
#if defined(__GNUC__)
        // The candidates' proxies lie all over memory: fetch those of a few candidates ahead meanwhile.
        if (i + 4 < count) {
            const Candidate& ahead = w.Candidates[i + 4];
            for (const int32_t p : {ahead.A, ahead.B}) {
                const char* start = reinterpret_cast<const char*>(&w.Proxies[static_cast<size_t>(p)]);
                __builtin_prefetch(start);
                __builtin_prefetch(start + 64);
            }
        }
#endif
        const Proxy& pa = w.Proxies[static_cast<size_t>(c.A)];
        const Proxy& pb = w.Proxies[static_cast<size_t>(c.B)];
        const Separation s = Separate(pa.Shape, pb.Shape);
        const float reach = c.Kind == PairKind::Trigger ? 0.0f : PhysicsWorld::ContactOffset;
        if (s.Distance > reach) continue;
        PairRecord r;
        r.Key = c.Key;
        r.Kind = c.Kind;
        r.ColliderA = pa.ColliderId;
        r.ColliderB = pb.ColliderId;
        r.ObjectA = pa.ObjectId;
        r.ObjectB = pb.ObjectId;
        r.ProxyA = c.A;
        r.ProxyB = c.B;
        r.BodyA = pa.Body;
        r.BodyB = pb.Body;
        r.ResolvedAt = scene::detail::DestroyCount;
        r.ExitsAt = w.ColliderExits;
        r.ColliderPtrA = pa.Owner;
        r.ColliderPtrB = pb.Owner;
        r.ObjectPtrA = pa.Object;
        r.ObjectPtrB = pb.Object;
        if (pa.Body >= 0) {
            const Body& b = w.Bodies[static_cast<size_t>(pa.Body)];
            r.BodyObjectA = b.Object;
            r.BodyObjectPtrA = b.ObjectPtr;
        }
        if (pb.Body >= 0) {
            const Body& b = w.Bodies[static_cast<size_t>(pb.Body)];
            r.BodyObjectB = b.Object;
            r.BodyObjectPtrB = b.ObjectPtr;
        }
        r.Point = s.Point;
        r.Normal = s.Normal;
        r.RelativeVelocity = VelocityOf(w, pa) - VelocityOf(w, pb);
        w.Current.push_back(r);
    }
}

void DiffPairs(WorldState& w) {
    auto push = [&](EventKind kind, size_t pair) { w.Events.push_back({kind, static_cast<int32_t>(pair)}); };
    auto begin = [&](size_t j) {
        PairRecord& r = w.Current[j];
        r.Live = true;
        push(r.Kind == PairKind::Trigger ? EventKind::TriggerBegin : EventKind::CollisionBegin, j);
    };
    auto end = [&](size_t i) {
        const PairRecord& r = w.Previous[i];
        if (r.Live && r.Kind == PairKind::Trigger) push(EventKind::TriggerEnd, i);
    };
    size_t i = 0, j = 0;
    const size_t np = w.Previous.size(), nc = w.Current.size();
    while (i < np || j < nc) {
        if (j == nc || (i < np && w.Previous[i].Key < w.Current[j].Key)) {
            end(i++);
        } else if (i == np || w.Current[j].Key < w.Previous[i].Key) {
            begin(j++);
        } else {
            const PairRecord& before = w.Previous[i];
            if (before.Kind != w.Current[j].Kind || !before.Live) {
                end(i++); // a trigger flag flipped: the old contact ends, a new one begins
                begin(j++);
            } else {
                if (before.Kind == PairKind::Trigger) push(EventKind::TriggerContinue, j);
                ++i;
                ++j;
            }
        }
    }
}

void Deliver(WorldState& w) {
    w.Delivering = true;
    // Slots the pairs name; a slot's listeners say which object they were taken for.
    if (w.ProxyListeners.size() < w.Proxies.size()) w.ProxyListeners.resize(w.Proxies.size());
    if (w.BodyListeners.size() < w.Bodies.size()) w.BodyListeners.resize(w.Bodies.size());
    for (size_t i = 0; i < w.Events.size(); ++i) {
        const ContactEvent e = w.Events[i];
        const bool ending = e.Kind == EventKind::TriggerEnd;
        PairRecord& pair = (ending ? w.Previous : w.Current)[static_cast<size_t>(e.Pair)];
        if (!ending && (!StillInWorld(w, pair, true) || !StillInWorld(w, pair, false))) {
            // Switched off or destroyed by an earlier callback of this step: stale, and a dropped begin
            // leaves no contact behind to end.
            if (e.Kind != EventKind::TriggerContinue) pair.Live = false;
            continue;
        }
        NotifySide(w, e.Kind, pair, true);
        NotifySide(w, e.Kind, pair, false);
    }
    w.Events.clear();
    w.Delivering = false;
}

} // namespace wh::physics::detail
