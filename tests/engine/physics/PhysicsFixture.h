// A small engine with the scene runtime and the physics world, and a behaviour that writes down every
// contact it hears about, for the physics tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace wh::physics::test {

// "<object> <event> <other object>", in delivery order.
class ContactRecorder : public scene::Behaviour {
public:
    // Not owned, so the list must outlive the contacts; while null, contacts are dropped.
    std::vector<std::string>* Out = nullptr;

    void OnTriggerBegin(const scene::TriggerContact& c) override { Write("begin", c.Other); }
    void OnTriggerContinue(const scene::TriggerContact& c) override { Write("continue", c.Other); }
    void OnTriggerEnd(const scene::TriggerContact& c) override { Write("end", c.Other); }
    // Solid contacts are noted only when they begin, under the word "collision", so they can't be
    // mistaken for a trigger's begin.
    void OnCollisionBegin(const scene::CollisionContact& c) override { Write("collision", c.Other); }

private:
    void Write(const char* what, scene::ObjectRef other) {
        if (Out)
            Out->push_back(Object().Name() + " " + what + " " +
                           (other ? other->Name() : std::string("null")));
    }
};

// Colliders' serials, lower first.
using PairSet = std::set<std::pair<uint32_t, uint32_t>>;

// Writes down the pair of every trigger begin and continue its object hears.
class PairRecorder : public scene::Behaviour {
public:
    // Not owned, and to be set before the first contact, since Write uses it unchecked.
    PairSet* Out = nullptr;
    void OnTriggerBegin(const scene::TriggerContact& c) override { Write(c); }
    void OnTriggerContinue(const scene::TriggerContact& c) override { Write(c); }

private:
    // Takes the object's own side from GetComponent, so a recorded object should carry a single
    // collider. Both sides of a contact may report it: serials 7 and 3 are stored as (3, 7) either
    // way, and the set keeps one.
    void Write(const scene::TriggerContact& c) {
        const auto* self = Object().GetComponent<Collider>();
        const auto* other = dynamic_cast<const Collider*>(c.OtherCollider.Get());
        ASSERT_TRUE(self && other);
        Out->emplace(std::min(self->Serial(), other->Serial()), std::max(self->Serial(), other->Serial()));
    }
};

// By brute force: the pairs of `all` that touch and report as triggers, for scenes whose bodies are all
// kinematic.
inline PairSet TouchingTriggerPairs(const std::vector<Collider*>& all) {
    // Filled for every collider, even those out of the world, so that shapes[i] belongs to all[i].
    std::vector<detail::WorldShape> shapes;
    for (const Collider* c : all) shapes.push_back(c->WorldShape());
    PairSet expected;
    for (size_t i = 0; i < all.size(); ++i) {
        const Collider& a = *all[i];
        // The first of the pair must have a body. A pair where only the second has one is found
        // when the loops reach it the other way round, which is why j starts at 0 and not at i +
        // 1.
        if (!a.InWorld() || !a.AttachedRigidbody()) continue;
        const detail::Aabb bounds = detail::BoundsOf(shapes[i]);
        for (size_t j = 0; j < all.size(); ++j) {
            const Collider& b = *all[j];
            // Two solid colliders collide rather than trigger, so at least one must be a trigger.
            if (i == j || !b.InWorld() || (!a.IsTrigger() && !b.IsTrigger())) continue;
            if (b.AttachedRigidbody() == a.AttachedRigidbody()) continue;
            if (!bounds.Overlaps(detail::BoundsOf(shapes[j]))) continue; // touching shapes overlap there
            // Lower serial first, so a pair visited both ways is measured with the same arguments
            // and can't get two answers through rounding.
            const bool aFirst = a.Serial() < b.Serial();
            const detail::Separation s =
                aFirst ? detail::Separate(shapes[i], shapes[j]) : detail::Separate(shapes[j], shapes[i]);
            // Shapes that just touch, at distance 0, count as touching.
            if (s.Distance <= 0)
                expected.emplace(std::min(a.Serial(), b.Serial()), std::max(a.Serial(), b.Serial()));
        }
    }
    return expected;
}

// Base for tests that need an engine with a runtime and a world. The helpers build objects in that
// runtime, and recorded contacts gather in events until Take.
class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : runtime(scene::Runtime::Install(engine)), world(Install(engine)) {}

    // One frame of exactly one physics step.
    void StepFrame() { engine.Frame(engine.Time().FixedDeltaTime); }

    // The position is in world space even under a parent, because it is set after parenting
    // through SetPosition: a child made at x 10 under a scaled parent stays at x 10.
    scene::SceneObject& Make(const std::string& name, Vector3 position,
                             scene::SceneObject* parent = nullptr) {
        scene::SceneObject& o = runtime.CreateObject(name, parent);
        o.GetTransform().SetPosition(position);
        return o;
    }
    // Every recorder made here writes to the same list, so the lines of different objects stay in
    // the order they were heard.
    ContactRecorder& Record(scene::SceneObject& o) {
        auto& r = o.AddComponent<ContactRecorder>();
        r.Out = &events;
        return r;
    }
    SphereCollider& Sphere(scene::SceneObject& o, float radius, bool trigger = false) {
        auto& c = o.AddComponent<SphereCollider>();
        c.SetRadius(radius);
        c.SetIsTrigger(trigger);
        return c;
    }
    // The size is local: {1, 1, 2} under a parent scaled by 2 measures 2, 2 and 4 in the world.
    BoxCollider& Box(scene::SceneObject& o, Vector3 size, bool trigger = false) {
        auto& c = o.AddComponent<BoxCollider>();
        c.SetSize(size);
        c.SetIsTrigger(trigger);
        return c;
    }
    Rigidbody& Body(scene::SceneObject& o, bool kinematic) {
        auto& b = o.AddComponent<Rigidbody>();
        b.IsKinematic = kinematic;
        return b;
    }
    // Returns the lines since the last call and leaves the list empty. The swap keeps events
    // itself in place, so the recorders' pointers stay valid.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    // Declared before runtime and world, because members are initialised in this order and both
    // references come from installing into it.
    Engine engine;
    scene::Runtime& runtime;
    PhysicsWorld& world;
    std::vector<std::string> events;
};

} // namespace wh::physics::test
