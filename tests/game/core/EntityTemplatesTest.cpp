/*
 * Builds objects in code, fills a template's fields by hand, spawns it and compares the entity's
 * components with the objects they came from. The fields must be set before Spawn, since that is
 * when the components are filled. The last test needs no template: it switches a ragdoll directly
 * and looks at its parts.
 */
#include "game/core/EntityTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Runtime.h"
#include "engine/spline/Spline.h"
#include "game/core/RigidbodyRef.h"

#include <gtest/gtest.h>

namespace wh::game {
namespace {

class EntityTemplatesTest : public ::testing::Test {
protected:
    // Declared before the runtime reference, because Install needs the engine to exist.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    ecs::World world;
};

TEST_F(EntityTemplatesTest, PlayerTemplateFillsViewRagdollAndWalker) {
    scene::SceneObject& player = runtime.CreateObject("Player");
    scene::SceneObject& visual0 = runtime.CreateObject("Visual0", &player);
    scene::SceneObject& visual1 = runtime.CreateObject("Visual1", &player);
    scene::SceneObject& target = runtime.CreateObject("CameraTarget", &player);
    auto& follower = player.AddComponent<spline::SplineFollower>();
    auto& animator = player.AddComponent<anim::Animator>();
    auto& body = player.AddComponent<physics::Rigidbody>();
    auto& bone = visual0.AddComponent<physics::BoxCollider>();
    auto& rb = player.AddComponent<RigidbodyRef>();
    auto& t = player.AddComponent<PlayerTemplate>();
    t._splineFollower = &follower;
    t.Visuals = {&visual0, &visual1};
    t.Animator = &animator;
    t.Rigidbody = &body;
    t.PlayerCameraTarget = &target;
    t.PlayerObject = &player;
    t.ragdoll.Colliders = {&bone};
    t.ragdoll.Animator = &animator;
    // The extra component is spawned with the template's own ones only because it is listed here.
    t._components = {&rb};

    ecs::Entity e = world.NewEntity();
    t.Spawn(e, world);
    const PlayerView& view = e.Get<PlayerView>();
    // Lies outside the indices of Visuals, so none of the two counts as current after the spawn.
    EXPECT_EQ(view.CurrentAppearance, -1);
    ASSERT_EQ(view.Visuals.size(), 2u);
    EXPECT_EQ(view.Visuals[1].Get(), &visual1);
    EXPECT_EQ(view.Animator.Get(), &animator);
    EXPECT_EQ(view.Rigidbody.Get(), &body);
    // The template names scene objects while the view holds their transforms, so the comparison is
    // with the transform.
    EXPECT_EQ(view.PlayerCameraTarget.Get(), &target.GetTransform());
    EXPECT_EQ(view.PlayerObject.Get(), &player.GetTransform());
    EXPECT_EQ(e.Get<SplineFollowerRef>().Value.Get(), &follower);
    ASSERT_EQ(e.Get<RagdollComponent>().Colliders.size(), 1u);
    EXPECT_EQ(e.Get<RagdollComponent>().Colliders[0].Get(), &bone);
    EXPECT_EQ(e.Get<RigidbodyComponent>().Rigidbody.Get(), nullptr) << "RigidbodyRef had no _rb set";
    EXPECT_EQ(e.Get<UnityView>().SceneObject.Get(), &player);
}

TEST_F(EntityTemplatesTest, RoadTemplateBindsItsSpline) {
    scene::SceneObject& road = runtime.CreateObject("Road");
    auto& path = road.AddComponent<spline::SplinePath>();
    auto& t = road.AddComponent<RoadTemplate>();
    t._spline = &path;
    ecs::Entity e = world.NewEntity();
    t.Spawn(e, world);
    EXPECT_EQ(e.Get<RoadView>().Spline.Get(), &path);
    // Has only asks; Get would add the missing component itself, as BridgeProvidersTest uses it.
    EXPECT_TRUE(e.Has<UnityView>());
}

TEST_F(EntityTemplatesTest, RagdollSetModeSwitchesEveryPart) {
    scene::SceneObject& o = runtime.CreateObject("Nurse");
    auto& limb = o.AddComponent<physics::CapsuleCollider>();
    auto& hit = o.AddComponent<physics::BoxCollider>();
    auto& body = o.AddComponent<physics::Rigidbody>();
    auto& animator = o.AddComponent<anim::Animator>();
    RagdollComponent ragdoll{{&limb}, {&body}, &animator, &hit};
    // Ends on false, so the limb is disabled when the second ragdoll takes it over below.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on);
        ragdoll.SetMode(on);
        EXPECT_EQ(limb.Enabled(), on);
        // The bodies and the animator work in turn: with the mode on, physics moves the bodies and
        // the animator rests; with it off, the bodies are kinematic and the animator drives the
        // pose.
        EXPECT_EQ(body.IsKinematic, !on);
        EXPECT_EQ(animator.Enabled(), !on);
        EXPECT_EQ(hit.Enabled(), !on);
    }
    RagdollComponent withoutHitTrigger{{&limb}, {&body}, &animator, {}};
    // The hit trigger is optional, so SetMode must pass over the empty reference and still switch
    // the limb on.
    withoutHitTrigger.SetMode(true);
    EXPECT_TRUE(limb.Enabled());
}

} // namespace
} // namespace wh::game
