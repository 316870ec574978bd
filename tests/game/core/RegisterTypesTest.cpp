// Every field of the game's core types read from a small file lands in the member it names.
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/spline/Spline.h"
#include "game/core/BridgeProviders.h"
#include "game/core/EntityComponents.h"
#include "game/core/EntityTemplates.h"
#include "game/core/GameConfig.h"
#include "game/core/PhysicsListeners.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/core/RigidbodyRef.h"
#include "game/core/ViewElement.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game {
namespace {

using testsupport::NameOf;
using testsupport::NamesOf;
using testsupport::PeerComponent;
using Names = std::vector<std::string>;

// Registers the engine modules along with the core types, because the core fields refer to engine
// components such as Animator, Rigidbody and SplineFollower, and the small files below could not
// be read without those types.
class GameCoreTypes : public testsupport::RegistrationFixture {
protected:
    GameCoreTypes() {
        RegisterTwice(anim::RegisterTypes);
        RegisterTwice(physics::RegisterTypes);
        RegisterTwice(spline::RegisterTypes);
        RegisterTwice(RegisterCoreTypes);
    }
};

// Each case pairs a type name with its file text and a check of the loaded asset. The numbers in
// the GameConfig case all differ, so two fields swapped in the registration show up as a mismatch;
// keep that property when adding a field.
TEST_F(GameCoreTypes, StoredAssetFieldsLandInTheirMembers) {
    // Has to exist before the cases are loaded, since the UPhysicsProvider case refers to it by
    // address.
    Write("config/Physics.json", R"({"type": "PhysicsSettings"})");
    ExpectEveryAssetLands({
        {"GameConfig",
         R"({"type": "GameConfig", "ForwardMoveSpeed": 9.5, "ForwardSpeedMults": [1.1, 1.2, 1.3],
             "ThrowMoneySpeedMultiplier": 0.45, "HorizontalMoveSpeed": 6.5, "HorizontalSpeedMults": [2.1, 2.2],
             "TrackWidth": 4.25, "DisabledCarriagePercent": 0.15, "CrutchesPercent": 0.35, "LamePercent": 0.55,
             "HospitalGownPercent": 0.75, "HeightPerOneDollar": 0.0025, "FullDecelerationTime": 1.75,
             "AccelerationPerClick": 0.65, "TimeBeforeFailedScreen": 2.25, "TimeBeforeComplitedScreen": 3.25})",
         [](serial::StoredAsset& a) {
             auto* c = testsupport::As<GameConfig>(a);
             // A failed ASSERT returns from this lambda only, which keeps the reads below from
             // going through a null pointer.
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->ForwardMoveSpeed, 9.5f);
             // Vector equality compares each float exactly, with no tolerance, and also catches a
             // wrong length or order. It holds because reading 1.1 from the text gives the same
             // float as the literal 1.1f.
             EXPECT_EQ(c->ForwardSpeedMults, (std::vector<float>{1.1f, 1.2f, 1.3f}));
             EXPECT_FLOAT_EQ(c->ThrowMoneySpeedMultiplier, 0.45f);
             EXPECT_FLOAT_EQ(c->HorizontalMoveSpeed, 6.5f);
             // Two entries here against three in the forward table, so a mix-up of the two lists
             // would differ in length as well as in values.
             EXPECT_EQ(c->HorizontalSpeedMults, (std::vector<float>{2.1f, 2.2f}));
             EXPECT_FLOAT_EQ(c->TrackWidth, 4.25f);
             EXPECT_FLOAT_EQ(c->DisabledCarriagePercent, 0.15f);
             EXPECT_FLOAT_EQ(c->CrutchesPercent, 0.35f);
             EXPECT_FLOAT_EQ(c->LamePercent, 0.55f);
             EXPECT_FLOAT_EQ(c->HospitalGownPercent, 0.75f);
             EXPECT_FLOAT_EQ(c->HeightPerOneDollar, 0.0025f);
             EXPECT_FLOAT_EQ(c->FullDecelerationTime, 1.75f);
             EXPECT_FLOAT_EQ(c->AccelerationPerClick, 0.65f);
             EXPECT_FLOAT_EQ(c->TimeBeforeFailedScreen, 2.25f);
             EXPECT_FLOAT_EQ(c->TimeBeforeComplitedScreen, 3.25f);
         }},
        {"UPhysicsProvider", R"({"type": "UPhysicsProvider", "Settings": {"asset": "config/Physics"}})",
         [](serial::StoredAsset& a) {
             auto* p = testsupport::As<UPhysicsProvider>(a);
             ASSERT_NE(p, nullptr);
             // The reference must have been resolved to a loaded asset, not just stored as text,
             // before its address can be asked for.
             ASSERT_NE(p->Settings.Get(), nullptr);
             // The address is the path without the .json extension that the file was written with.
             EXPECT_EQ(p->Settings->Address(), "config/Physics");
         }},
        {"ViewHubProvider", R"({"type": "ViewHubProvider"})",
         [](serial::StoredAsset& a) { EXPECT_NE(testsupport::As<ViewHubProvider>(a), nullptr); }},
    });
}

// Plain objects the references of the cases below point to, each named after the field that uses it.
constexpr const char* Targets = R"(
    {"id": 1, "name": "Follower", "active": false, "components": [{"type": "SplineFollower"}]},
    {"id": 2, "name": "Path", "active": false, "components": [{"type": "SplinePath"}]},
    {"id": 3, "name": "Visual A", "active": false}, {"id": 4, "name": "Visual B", "active": false},
    {"id": 5, "name": "Stick", "active": false}, {"id": 6, "name": "PlayerObject", "active": false},
    {"id": 7, "name": "VisualsParent", "active": false},
    {"id": 8, "name": "Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 9, "name": "ChangeVisualFx", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 10, "name": "ThrowMoneyFx", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 11, "name": "StunFx", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 12, "name": "Body", "active": false, "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]},
    {"id": 13, "name": "Limb", "active": false, "components": [{"type": "Rigidbody"}, {"type": "SphereCollider"}]},
    {"id": 14, "name": "Ragdoll Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 15, "name": "Hit", "active": false, "components": [{"type": "BoxCollider", "IsTrigger": true}]},
    {"id": 16, "name": "CameraTarget", "active": false}, {"id": 17, "name": "Canvas", "active": false},
    {"id": 18, "name": "Finish", "active": false, "components": [{"type": "BoxCollider"}]})";

// The cases and the targets share one set of ids: 1 to 18 are the targets, 20 to 28 the objects
// under test. Some cases refer to others, as ViewElement does to 23 and 21, so an id must stay
// unique across both lists and a case cannot be dropped without looking at who refers to it.
TEST_F(GameCoreTypes, EveryComponentFieldLandsInItsMember) {
    ExpectEveryComponentLands(
        {
            {"EntityRef",
             R"({"id": 20, "name": "EntityRef", "active": false, "components": [{"type": "EntityRef"}]})",
             [](scene::SceneObject& o) { EXPECT_NE(o.GetComponent<EntityRef>(), nullptr); }},
            {"TriggerListener",
             R"({"id": 21, "name": "TriggerListener", "active": false,
                 "components": [{"type": "TriggerListener"}]})",
             [](scene::SceneObject& o) { EXPECT_NE(o.GetComponent<TriggerListener>(), nullptr); }},
            {"CollisionListener",
             R"({"id": 22, "name": "CollisionListener", "active": false,
                 "components": [{"type": "CollisionListener"}]})",
             [](scene::SceneObject& o) { EXPECT_NE(o.GetComponent<CollisionListener>(), nullptr); }},
            {"RigidbodyRef",
             R"({"id": 23, "name": "RigidbodyRef", "active": false,
                 "components": [{"type": "RigidbodyRef", "_rb": {"ref": 12}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<RigidbodyRef>();
                 ASSERT_NE(c, nullptr);
                 // The body is private: its one use, putting it on the entity, shows where it landed.
                 ecs::World world;
                 ecs::Entity e = world.NewEntity();
                 // Called directly, without a ViewElement, so the component on the entity can only
                 // come from RigidbodyRef itself.
                 c->EntityInit(e, world, true);
                 // Get adds the component if it is absent, so a body that was never handed over
                 // fails as a mismatch with Body and not as a crash.
                 EXPECT_EQ(world.Get<RigidbodyComponent>(e).Rigidbody.Get(),
                           PeerComponent<physics::Rigidbody>(o, "Body"));
             }},
            {"ViewElement",
             R"({"id": 24, "name": "ViewElement", "active": false, "components": [{"type": "ViewElement",
                 "_components": [{"ref": 23, "component": "RigidbodyRef"}, {"ref": 21, "component": "TriggerListener"}]}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<ViewElement>();
                 ASSERT_NE(c, nullptr);
                 // NamesOf yields the names of the owning objects in list order. The file lists 23
                 // before 21, so this also proves that the order of the file is kept and not
                 // sorted by id.
                 EXPECT_EQ(NamesOf(c->_components), (Names{"RigidbodyRef", "TriggerListener"}));
             }},
            {"PlayerTemplate",
             R"({"id": 25, "name": "PlayerTemplate", "active": false, "components": [{"type": "PlayerTemplate",
                 "_components": [{"ref": 22, "component": "CollisionListener"}],
                 "_splineFollower": {"ref": 1}, "Visuals": [{"ref": 3}, {"ref": 4}], "Sticks": [{"ref": 5}],
                 "PlayerObject": {"ref": 6}, "VisualsParent": {"ref": 7}, "Animator": {"ref": 8},
                 "ChangeVisualFx": {"ref": 9}, "ThrowMoneyFx": {"ref": 10}, "StunFx": {"ref": 11},
                 "Rigidbody": {"ref": 12}, "PlayerCameraTarget": {"ref": 16}, "PlayerCanvas": {"ref": 17},
                 "ragdoll": {"Colliders": [{"ref": 13, "component": "SphereCollider"}],
                             "Rigidbodies": [{"ref": 13}], "Animator": {"ref": 14},
                             "HitTrigger": {"ref": 15}}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<PlayerTemplate>();
                 ASSERT_NE(c, nullptr);
                 // The template reads the same _components list as a plain ViewElement, next to
                 // its own fields.
                 EXPECT_EQ(NamesOf(c->_components), (Names{"CollisionListener"}));
                 // The file gives only the object's id; the type of the field decides that the
                 // SplineFollower on it is meant.
                 EXPECT_EQ(c->_splineFollower.Get(), PeerComponent<spline::SplineFollower>(o, "Follower"));
                 // Two entries with different names, so a lost, repeated or reordered element
                 // would be noticed.
                 EXPECT_EQ(NamesOf(c->Visuals), (Names{"Visual A", "Visual B"}));
                 EXPECT_EQ(NamesOf(c->Sticks), (Names{"Stick"}));
                 // The object references are told apart by name alone, which is why each target is
                 // named after the field that uses it.
                 EXPECT_EQ(NameOf(c->PlayerObject), "PlayerObject");
                 EXPECT_EQ(NameOf(c->VisualsParent), "VisualsParent");
                 EXPECT_EQ(NameOf(c->Animator), "Animator");
                 // Three fields of the same effect type follow, so a swap would still load without
                 // error and only the object names reveal it.
                 EXPECT_EQ(NameOf(c->ChangeVisualFx), "ChangeVisualFx");
                 EXPECT_EQ(NameOf(c->ThrowMoneyFx), "ThrowMoneyFx");
                 EXPECT_EQ(NameOf(c->StunFx), "StunFx");
                 // Compared by pointer because a name would only identify the object, and Body
                 // carries a collider as well as the rigidbody.
                 EXPECT_EQ(c->Rigidbody.Get(), PeerComponent<physics::Rigidbody>(o, "Body"));
                 EXPECT_EQ(NameOf(c->PlayerCameraTarget), "CameraTarget");
                 EXPECT_EQ(NameOf(c->PlayerCanvas), "Canvas");
                 // The size is asserted before indexing, since reading element 0 of an empty list
                 // would be undefined behaviour.
                 ASSERT_EQ(c->ragdoll.Colliders.size(), 1u);
                 // Limb holds both a rigidbody and a collider. This entry names SphereCollider
                 // explicitly, while the Rigidbodies entry for the same object leaves the choice
                 // to the field's type; the two checks together show that each reference picks the
                 // right component.
                 EXPECT_EQ(c->ragdoll.Colliders[0].Get(), PeerComponent<physics::SphereCollider>(o, "Limb"));
                 ASSERT_EQ(c->ragdoll.Rigidbodies.size(), 1u);
                 EXPECT_EQ(c->ragdoll.Rigidbodies[0].Get(), PeerComponent<physics::Rigidbody>(o, "Limb"));
                 // The nested block has an Animator key of its own. It must land here as object 14
                 // and leave the outer Animator at object 8.
                 EXPECT_EQ(NameOf(c->ragdoll.Animator), "Ragdoll Animator");
                 // A target of its own, so the trigger cannot be confused with the limb collider
                 // or with the BoxCollider on Body.
                 EXPECT_EQ(c->ragdoll.HitTrigger.Get(), PeerComponent<physics::BoxCollider>(o, "Hit"));
             }},
            {"LevelTemplate",
             R"({"id": 26, "name": "LevelTemplate", "active": false, "components": [{"type": "LevelTemplate",
                 "_components": [{"ref": 21, "component": "TriggerListener"}],
                 "LevelData": {"InitialMoney": 275, "Finish": {"ref": 18, "component": "BoxCollider"}}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<LevelTemplate>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(NamesOf(c->_components), (Names{"TriggerListener"}));
                 // LevelData is a nested block in the file, so this checks that a plain value
                 // inside a nested struct is read too.
                 EXPECT_EQ(c->LevelData.InitialMoney, 275);
                 // The reference inside the nested block names its component, as the ragdoll's
                 // collider entry does.
                 EXPECT_EQ(c->LevelData.Finish.Get(), PeerComponent<physics::BoxCollider>(o, "Finish"));
             }},
            {"RoadTemplate",
             R"({"id": 27, "name": "RoadTemplate", "active": false, "components": [{"type": "RoadTemplate",
                 "_components": [{"ref": 23, "component": "RigidbodyRef"}], "_spline": {"ref": 2}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<RoadTemplate>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(NamesOf(c->_components), (Names{"RigidbodyRef"}));
                 // The road refers to the path itself, where the player template refers to a
                 // follower; the targets keep these on separate objects, 2 and 1.
                 EXPECT_EQ(c->_spline.Get(), PeerComponent<spline::SplinePath>(o, "Path"));
             }},
            {"PlayerCameraTargetTemplate",
             R"({"id": 28, "name": "PlayerCameraTargetTemplate", "active": false, "components": [
                 {"type": "PlayerCameraTargetTemplate", "_components": [{"ref": 22, "component": "CollisionListener"}]}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<PlayerCameraTargetTemplate>();
                 ASSERT_NE(c, nullptr);
                 // The list is the one field this case fills, and it points to object 22, the
                 // CollisionListener case.
                 EXPECT_EQ(NamesOf(c->_components), (Names{"CollisionListener"}));
             }},
        },
        Targets);
}

} // namespace
} // namespace wh::game
