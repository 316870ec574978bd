/*
 * Copies object trees with Instantiate and checks that the copy is complete, re-targeted and
 * placed before its behaviours get OnCreated. Behaviours are cloned through a BehaviourCopier that
 * the fixture registers: Copy makes each new behaviour, and Retarget later moves its references
 * from originals to copies with the CopyMap. Pointer records what it sees in OnCreated, which
 * makes the order of these steps testable. The last test follows handles into a copy until it is
 * destroyed.
 */
#include "engine/scene/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

namespace wh::scene {
namespace {

// A behaviour whose OnCreated records what it saw, to show the copy is whole before callbacks run.
struct Pointer : Behaviour {
    ObjectRef Target;
    // A value no test places an object at, so a callback that never ran is told apart.
    Vector3 PositionAtCreation{-1, -1, -1};
    SceneObject* TargetAtCreation = nullptr;
    void OnCreated() override {
        TargetAtCreation = Target.Get();
        PositionAtCreation = GetTransform().Position();
    }
};

// The scene layer only sees the copier interface; this one knows the single test type.
struct TestCopier : BehaviourCopier {
    std::unique_ptr<Behaviour> Copy(const Behaviour& original, std::string& error) override {
        auto* p = dynamic_cast<const Pointer*>(&original);
        if (!p) {
            error = "unknown type";
            return nullptr;
        }
        auto copy = std::make_unique<Pointer>();
        // Still aims at the original's target until Retarget runs.
        copy->Target = p->Target;
        return copy;
    }
    void Retarget(Behaviour& copy, const CopyMap& map) override {
        auto& p = static_cast<Pointer&>(copy);
        // A target outside the copied tree has no entry in the map, so the reference to it stays
        // as it was.
        if (SceneObject* o = map.Object(p.Target.Id())) p.Target = o;
    }
};

class InstantiateTest : public ::testing::Test {
protected:
    InstantiateTest() { SetBehaviourCopier(&copier); }
    // The registered pointer is cleared here because the destructor body runs before the copier
    // member is destroyed.
    ~InstantiateTest() override { SetBehaviourCopier(nullptr); }
    TestCopier copier;
    Engine engine;
    Runtime& runtime = Runtime::Install(engine);
};

TEST_F(InstantiateTest, CopiesTheTreeAndWakesItWhole) {
    SceneObject& root = runtime.CreateObject("root");
    root.SetLayer(5);
    root.GetTransform().SetLocal({1, 2, 3}, math::FromEuler({0, 30, 0}), {2, 2, 2});
    SceneObject& child = runtime.CreateObject("child", &root);
    child.SetActive(false);
    SceneObject& leaf = runtime.CreateObject("leaf", &root);
    auto& p = leaf.AddComponent<Pointer>();
    p.Target = &child;
    // A disabled behaviour still gets OnCreated, which the check on the copy's TargetAtCreation
    // relies on.
    p.SetEnabled(false);

    CopyMap map;
    SceneObject& copy = Instantiate(root, nullptr, nullptr, &map);
    EXPECT_EQ(copy.Name(), "root");
    EXPECT_EQ(copy.Layer(), 5);
    EXPECT_EQ(copy.GetTransform().LocalPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(copy.GetTransform().LocalScale(), Vector3(2, 2, 2));
    ASSERT_EQ(copy.Children().size(), 2u);
    EXPECT_FALSE(copy.Children()[0]->ActiveSelf());
    auto* cp = copy.Children()[1]->GetComponent<Pointer>();
    ASSERT_NE(cp, nullptr);
    EXPECT_FALSE(cp->Enabled());
    EXPECT_EQ(cp->TargetAtCreation, copy.Children()[0]) << "OnCreated ran before references were re-targeted";
    EXPECT_EQ(map.Object(child.Id()), copy.Children()[0]);
    EXPECT_EQ(map.BehaviourOf(p.Id()), cp);
    EXPECT_EQ(map.ObjectCount(), 3u);
    EXPECT_EQ(p.Target.Get(), &child) << "the original keeps its references";
}

TEST_F(InstantiateTest, PlacesTheCopyBeforeItWakes) {
    SceneObject& original = runtime.CreateObject("o");
    original.AddComponent<Pointer>();
    SceneObject& parent = runtime.CreateObject("parent");
    parent.GetTransform().SetLocalPosition({10, 0, 0});
    SceneObject& copy = Instantiate(original, Vector3(0, 5, 0), math::Identity(), &parent);
    EXPECT_EQ(copy.Parent(), &parent);
    EXPECT_EQ(copy.GetComponent<Pointer>()->PositionAtCreation, Vector3(0, 5, 0));
    // The requested position is in world space: 0 minus the parent's 10 gives -10 in the parent's
    // space.
    EXPECT_EQ(copy.GetTransform().LocalPosition(), Vector3(-10, 5, 0));
}

TEST_F(InstantiateTest, HandlesToADestroyedCopyReadNull) {
    SceneObject& original = runtime.CreateObject("o");
    runtime.CreateObject("c", &original).AddComponent<Pointer>();
    SceneObject& copy = Instantiate(original);
    ObjectRef object = copy.Children()[0];
    TransformRef transform = copy.Children()[0];
    Ref<Pointer> behaviour = copy.Children()[0]->GetComponent<Pointer>();
    runtime.Destroy(copy);
    EXPECT_TRUE(object) << "destruction is deferred to the end of the frame";
    engine.Frame(0.016f);
    EXPECT_FALSE(object);
    EXPECT_FALSE(transform);
    EXPECT_FALSE(behaviour);
    EXPECT_EQ(behaviour.Get(), nullptr);
    // Destroying the copy must not take the original's child with it.
    EXPECT_EQ(original.Children().size(), 1u);
}

} // namespace
} // namespace wh::scene
