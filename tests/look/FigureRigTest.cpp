// The figure template loads as authored and its rig poses it from the animator.
#include "look/FigureRig.h"
#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "look/RegisterTypes.h"

#include <gtest/gtest.h>

namespace wh::look {
namespace {

class FigureTest : public ::testing::Test {
protected:
    void SetUp() override {
        anim::RegisterTypes(registry);
        render::RegisterTypes(registry);
        RegisterTypes(registry);
        serial::UseForInstantiate(registry);
        std::string error;
        ASSERT_TRUE(store.LoadCatalog(error)) << error;
        templ = store.LoadTemplate("templates/Figure", error);
        ASSERT_NE(templ, nullptr) << error;
        owner = &runtime.CreateObject("Character");
        animator = &owner->AddComponent<anim::Animator>();
        figure = &scene::Instantiate(*templ->Root(), owner);
        rig = figure->GetComponent<FigureRig>();
        ASSERT_NE(rig, nullptr);
        engine.Frame(1.0f / 60); // OnStart: the rig finds the animator and keeps the rest pose
    }
    // The direction a limb hangs in, in the figure's space.
    Vector3 Down(const scene::TransformRef& limb) const { return limb->Rotation() * Vector3(0, -1, 0); }

    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    anim::AnimService& animation = anim::AnimService::Install(engine);
    serial::Registry registry;
    serial::AssetStore store{WH_SOURCE_DIR "/assets", registry};
    serial::Template* templ = nullptr;
    scene::SceneObject* owner = nullptr;
    scene::SceneObject* figure = nullptr;
    anim::Animator* animator = nullptr;
    FigureRig* rig = nullptr;
};

TEST_F(FigureTest, TemplateBuildsAPersonWithOneShadowCaster) {
    std::vector<render::MeshRenderer*> parts;
    figure->GetComponentsInChildren(parts);
    EXPECT_EQ(parts.size(), 9u);
    int casters = 0;
    float lowest = 1e9f, highest = -1e9f;
    for (render::MeshRenderer* r : parts) {
        casters += r->CastsShadow;
        const Matrix4 m = r->ModelMatrix();
        const float half = r->Shape == render::Primitive::Capsule ? 1.0f : 0.5f;
        for (float y : {-half, half}) {
            const float h = (m * Vector4(0, y, 0, 1)).y;
            lowest = std::min(lowest, h);
            highest = std::max(highest, h);
        }
    }
    EXPECT_EQ(casters, 1);
    EXPECT_NEAR(lowest, 0, 0.05f);    // feet on the ground
    EXPECT_NEAR(highest, 1.8f, 0.1f); // about a person's height
    for (const auto* limb :
         {&rig->Body, &rig->Head, &rig->LeftArm, &rig->RightArm, &rig->LeftLeg, &rig->RightLeg})
        EXPECT_TRUE(static_cast<bool>(*limb));
    EXPECT_EQ(rig->Animator.Get(), animator);
    ASSERT_TRUE(rig->Poses) << "the figure names its poses";
    EXPECT_EQ(rig->Poses->Address(), "config/FigurePoses");
}

TEST_F(FigureTest, WalkingSwingsLegsInTurnAndIdleBringsThemBack) {
    animator->SetBool("Walk", true);
    float maxSpread = 0;
    bool leftAhead = false, rightAhead = false;
    for (int i = 0; i < 90; ++i) {
        engine.Frame(1.0f / 60);
        const Vector3 l = Down(rig->LeftLeg), r = Down(rig->RightLeg);
        maxSpread = std::max(maxSpread, std::abs(l.z - r.z));
        leftAhead |= l.z > r.z + 0.3f;
        rightAhead |= r.z > l.z + 0.3f;
        EXPECT_LT(l.z * r.z, 0.01f) << "legs swing opposite ways, frame " << i;
    }
    EXPECT_EQ(rig->CurrentMotion(), FigureMotion::Walk);
    EXPECT_TRUE(leftAhead && rightAhead);
    EXPECT_GT(maxSpread, 0.6f);

    animator->SetBool("Walk", false);
    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(rig->CurrentMotion(), FigureMotion::Idle);
    EXPECT_NEAR(Down(rig->LeftLeg).z, 0, 0.05f);
    EXPECT_NEAR(Down(rig->RightLeg).z, 0, 0.05f);
}

TEST_F(FigureTest, AttackTriggerRaisesTheRightArmOnceThenLetsItDown) {
    animator->SetTrigger("Attack");
    for (int i = 0; i < 15; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(rig->CurrentMotion(), FigureMotion::Attack);
    EXPECT_GT(Down(rig->RightArm).z, 0.6f); // pointing forward
    for (int i = 0; i < 90; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(rig->CurrentMotion(), FigureMotion::Idle); // the trigger stays set, the gesture does not repeat
    EXPECT_LT(Down(rig->RightArm).z, 0.2f);
}

TEST_F(FigureTest, PausedGameFreezesThePose) {
    animator->SetBool("Walk", true);
    for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60);
    engine.Time().TimeScale = 0;
    const Quaternion before = rig->LeftLeg->LocalRotation();
    for (int i = 0; i < 20; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(rig->LeftLeg->LocalRotation(), before);
}

TEST_F(FigureTest, DestroyedLimbsAndAnimatorAreSkipped) {
    runtime.Destroy(rig->LeftArm.Object().Get() ? *rig->LeftArm.Object().Get() : *figure);
    runtime.Destroy(*animator);
    for (int i = 0; i < 5; ++i) engine.Frame(1.0f / 60);
    EXPECT_FALSE(static_cast<bool>(rig->LeftArm));
    EXPECT_EQ(rig->CurrentMotion(), FigureMotion::Idle);
}

} // namespace
} // namespace wh::look

namespace wh::look {
namespace {

// Every visual-only template in assets/templates loads with the engine's types and instantiates. The
// functional ones carry game types and are loaded with the game's registry by tests/game; the rake, trap
// and wall models that the money objects show are visual and stay here.
TEST(Templates, EveryVisualTemplateLoadsAndInstantiates) {
    Engine engine;
    scene::Runtime::Install(engine);
    anim::AnimService::Install(engine);
    serial::Registry registry;
    anim::RegisterTypes(registry);
    render::RegisterTypes(registry);
    RegisterTypes(registry);
    serial::UseForInstantiate(registry);
    serial::AssetStore store{WH_SOURCE_DIR "/assets", registry};
    const char* names[] = {"Figure", "Wall", "Rake", "Trap", "FinishLine", "Podium", "Environment"};
    for (const char* name : names) {
        std::string error;
        serial::Template* t = store.LoadTemplate(std::string("templates/") + name, error);
        ASSERT_NE(t, nullptr) << name << ": " << error;
        scene::SceneObject& copy = scene::Instantiate(*t->Root());
        std::vector<render::MeshRenderer*> parts;
        copy.GetComponentsInChildren(parts);
        EXPECT_EQ(parts.empty(), std::string(name) == "Environment") << name;
        if (auto* rig = copy.GetComponent<FigureRig>()) {
            for (const auto* limb :
                 {&rig->Body, &rig->Head, &rig->LeftArm, &rig->RightArm, &rig->LeftLeg, &rig->RightLeg})
                EXPECT_TRUE(static_cast<bool>(*limb)) << name;
        }
    }
    engine.Frame(1.0f / 60);
}

} // namespace
} // namespace wh::look

#include "look/HingeRig.h"

namespace wh::look {
namespace {

// A bar on a hinge as the barrier template builds it (the template itself, a functional one, is tested
// with the game): the rig on the root turns its child bar.
HingeRig& MakeBar(scene::Runtime& runtime, scene::SceneObject& parent) {
    scene::SceneObject& root = runtime.CreateObject("Barrier", &parent);
    scene::SceneObject& bar = runtime.CreateObject("Bar", &root);
    auto& rig = root.AddComponent<HingeRig>();
    rig.Hinge = scene::TransformRef(&bar);
    return rig;
}

TEST_F(FigureTest, BarrierBarRisesWhileOpenAndLatchesOnATrigger) {
    auto& gate = runtime.CreateObject("Gate");
    auto& gateAnimator = gate.AddComponent<anim::Animator>();
    auto* hinge = &MakeBar(runtime, gate);
    ASSERT_NE(hinge, nullptr);
    engine.Frame(1.0f / 60);
    auto barDirection = [&] { return hinge->Hinge->Rotation() * Vector3(1, 0, 0); };
    EXPECT_NEAR(barDirection().y, 0, 1e-4f);

    gateAnimator.SetBool("Open", true);
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);
    EXPECT_GT(barDirection().y, 0.95f); // nearly upright
    gateAnimator.SetBool("Open", false);
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);
    EXPECT_LT(barDirection().y, 0.05f);

    // A trigger opens it for good, even once something else has consumed the trigger.
    auto& other = runtime.CreateObject("OtherGate");
    auto& otherAnimator = other.AddComponent<anim::Animator>();
    auto* otherHinge = &MakeBar(runtime, other);
    engine.Frame(1.0f / 60);
    otherAnimator.SetTrigger("Open");
    engine.Frame(1.0f / 60);
    otherAnimator.ResetTrigger("Open");
    for (int i = 0; i < 240; ++i) engine.Frame(1.0f / 60);
    EXPECT_FLOAT_EQ(otherHinge->Openness(), 1.0f);
}

} // namespace
} // namespace wh::look
