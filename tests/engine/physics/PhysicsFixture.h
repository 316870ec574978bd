// A small engine with the scene runtime and the physics world, and a behaviour that writes down every
// contact it hears about, for the physics tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::physics::test {

// "<object> <event> <other object>", in delivery order.
class ContactRecorder : public scene::Behaviour {
public:
    std::vector<std::string>* Out = nullptr;

    void OnTriggerBegin(const scene::TriggerContact& c) override { Write("begin", c.Other); }
    void OnTriggerContinue(const scene::TriggerContact& c) override { Write("continue", c.Other); }
    void OnTriggerEnd(const scene::TriggerContact& c) override { Write("end", c.Other); }
    void OnCollisionBegin(const scene::CollisionContact& c) override { Write("collision", c.Other); }

private:
    void Write(const char* what, scene::ObjectRef other) {
        if (Out)
            Out->push_back(Object().Name() + " " + what + " " +
                           (other ? other->Name() : std::string("null")));
    }
};

class PhysicsFixture : public ::testing::Test {
protected:
    PhysicsFixture() : runtime(scene::Runtime::Install(engine)), world(Install(engine)) {}

    // One frame of exactly one physics step.
    void StepFrame() { engine.Frame(engine.Time().FixedDeltaTime); }

    scene::SceneObject& Make(const std::string& name, Vector3 position,
                             scene::SceneObject* parent = nullptr) {
        scene::SceneObject& o = runtime.CreateObject(name, parent);
        o.GetTransform().SetPosition(position);
        return o;
    }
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
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(events);
        return out;
    }

    Engine engine;
    scene::Runtime& runtime;
    PhysicsWorld& world;
    std::vector<std::string> events;
};

} // namespace wh::physics::test
