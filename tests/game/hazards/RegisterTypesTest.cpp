// Every field of the hazard types read from a small file lands in the member it names.
#include "game/hazards/RegisterTypes.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Ui.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/hazards/CarViewComponent.h"
#include "game/hazards/CrashingEffect.h"
#include "game/hazards/HighwayViewComponent.h"
#include "game/hazards/MovingDude.h"
#include "game/hazards/MovingNurse.h"
#include "game/hazards/NurseViewComponent.h"
#include "game/hazards/ObstacleViewComponent.h"
#include "game/hazards/PlayerColliderViewComponent.h"
#include "game/hazards/RagdollTilt.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game::hazards {
namespace {

using testsupport::AddressesOf;
using testsupport::NameOf;
using testsupport::PeerComponent;
using Names = std::vector<std::string>;

// GoogleTest constructs the fixture anew for each test, so the registrations made in the
// constructor are in place before a test body writes or reads a file.
class HazardTypes : public testsupport::RegistrationFixture {
protected:
    // The JSON below uses component types of several modules: Animator and ParticleEffect from
    // anim, Rigidbody and SphereCollider from physics, MeshRenderer from render and TextLabel from
    // ui. A new hazard field that points to a type of another module needs that module's
    // registration here as well.
    HazardTypes() {
        RegisterTwice(anim::RegisterTypes);
        RegisterTwice(physics::RegisterTypes);
        RegisterTwice(render::RegisterTypes);
        RegisterTwice(ui::RegisterTypes);
        RegisterTwice(RegisterCoreTypes);
        // Unqualified, the name means the function of this namespace, the one under test; the four
        // engine modules have functions of the same name and so need their qualifier.
        RegisterTwice(RegisterTypes);
    }
};

// Plain objects the references of the cases below point to, each named after the field that uses it.
constexpr const char* Targets = R"(
    {"id": 1, "name": "Car Body", "active": false, "components": [{"type": "MeshRenderer"}]},
    {"id": 2, "name": "Car A", "active": false, "components": [{"type": "Rigidbody"}]},
    {"id": 3, "name": "Car B", "active": false, "components": [{"type": "Rigidbody"}]},
    {"id": 4, "name": "Road", "active": false}, {"id": 5, "name": "Pool Folder", "active": false},
    {"id": 6, "name": "Road Folder", "active": false},
    {"id": 7, "name": "Nurse Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 8, "name": "Injection Fx", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 9, "name": "Nurse Target", "active": false},
    {"id": 10, "name": "Nurse Trigger", "active": false, "components": [{"type": "SphereCollider", "IsTrigger": true}]},
    {"id": 11, "name": "Dude Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 12, "name": "Strike Fx", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 13, "name": "Name Canvas", "active": false}, {"id": 14, "name": "Dude Target", "active": false},
    {"id": 15, "name": "Name Label", "active": false, "components": [{"type": "TextLabel"}]},
    {"id": 16, "name": "Crash Fx", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 17, "name": "Figure", "active": false},
    {"id": 18, "name": "Head", "active": false, "components": [{"type": "Rigidbody"}]})";

// Each case holds a component type name, the JSON of one object carrying that component, and a
// check run on the object. Numbers within a case differ from each other, so two swapped fields
// fail: a highway that read SpawnDistance into CarSpeed would show 31.5 instead of 12.5. A field
// added to a hazard type needs a value in the JSON and an expectation in the check.
TEST_F(HazardTypes, EveryComponentFieldLandsInItsMember) {
    // The car case refers to these two files by address, which is the path without its .json
    // ending.
    Write("materials/CarRed.json", R"({"type": "Material"})");
    Write("materials/CarBlue.json", R"({"type": "Material"})");
    // Ids 1 to 18 belong to the shared targets and 50 to 58 to the cases, so a new object needs an
    // id outside both ranges. The cases are not independent: MovingNurse refers to object 52 and
    // MovingDude to object 54, which are the nurse and obstacle cases of this same list.
    ExpectEveryComponentLands(
        {
            {"CarViewComponent",
             R"({"id": 50, "name": "CarViewComponent", "active": false, "components": [{"type": "CarViewComponent",
                 "Renderer": {"ref": 1},
                 "Materials": [{"asset": "materials/CarRed"}, {"asset": "materials/CarBlue"}]}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<CarViewComponent>();
                 // A failed ASSERT returns from this lambda alone, before the null pointer is used
                 // below. It can do so because the lambda returns void.
                 ASSERT_NE(c, nullptr);
                 // The JSON gives just an object id, yet the member must hold the MeshRenderer on
                 // that object. Comparing pointers also catches a reference to the right type on
                 // the wrong object.
                 EXPECT_EQ(c->Renderer.Get(), PeerComponent<render::MeshRenderer>(o, "Car Body"));
                 // Comparing the whole list checks count and order together, so blue before red
                 // fails.
                 EXPECT_EQ(AddressesOf(c->Materials), (Names{"materials/CarRed", "materials/CarBlue"}));
             }},
            {"HighwayViewComponent",
             R"({"id": 51, "name": "HighwayViewComponent", "active": false, "components": [
                 {"type": "HighwayViewComponent", "CarSpeed": 12.5, "DistanceBetweenCars": 7.25,
                  "CarsPool": [{"ref": 2}, {"ref": 3}], "Road": {"ref": 4}, "SpawnDistance": 31.5,
                  "CarsPoolFolder": {"ref": 5}, "CarsOnRoadFolder": {"ref": 6}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<HighwayViewComponent>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_FLOAT_EQ(c->CarSpeed, 12.5f);
                 EXPECT_FLOAT_EQ(c->DistanceBetweenCars, 7.25f);
                 // The size is asserted, not merely expected, because indexing a shorter vector
                 // below would be undefined behaviour.
                 ASSERT_EQ(c->CarsPool.size(), 2u);
                 // Both targets carry a Rigidbody, so the object name is what tells the entries
                 // apart and proves that the pool keeps the order of the file.
                 EXPECT_EQ(c->CarsPool[0].Get(), PeerComponent<physics::Rigidbody>(o, "Car A"));
                 EXPECT_EQ(c->CarsPool[1].Get(), PeerComponent<physics::Rigidbody>(o, "Car B"));
                 EXPECT_EQ(NameOf(c->Road), "Road");
                 EXPECT_FLOAT_EQ(c->SpawnDistance, 31.5f);
                 // The two folders are plain objects without components, so their names are the
                 // evidence that ids 5 and 6 were not exchanged.
                 EXPECT_EQ(NameOf(c->CarsPoolFolder), "Pool Folder");
                 EXPECT_EQ(NameOf(c->CarsOnRoadFolder), "Road Folder");
             }},
            {"NurseViewComponent",
             R"({"id": 52, "name": "NurseViewComponent", "active": false, "components": [
                 {"type": "NurseViewComponent", "Animator": {"ref": 7}, "Particles": {"ref": 8},
                  "AddHealth": -45, "AnimationTime": 1.75}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<NurseViewComponent>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Animator.Get(), PeerComponent<anim::Animator>(o, "Nurse Animator"));
                 EXPECT_EQ(c->Particles.Get(), PeerComponent<anim::ParticleEffect>(o, "Injection Fx"));
                 // A negative amount shows that the sign survives reading.
                 EXPECT_EQ(c->AddHealth, -45);
                 EXPECT_FLOAT_EQ(c->AnimationTime, 1.75f);
             }},
            {"MovingNurse",
             R"({"id": 53, "name": "MovingNurse", "active": false, "components": [
                 {"type": "MovingNurse", "Nurse": {"ref": 52}, "TargetPoint": {"ref": 9}, "Moving": true,
                  "TimeToMove": 4.5, "Trigger": {"ref": 10, "component": "SphereCollider"}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<MovingNurse>();
                 ASSERT_NE(c, nullptr);
                 // Reference 52 leads to the component of the case above, so this also covers a
                 // hazard component pointing to another one.
                 EXPECT_EQ(c->Nurse.Get(), PeerComponent<NurseViewComponent>(o, "NurseViewComponent"));
                 EXPECT_EQ(NameOf(c->TargetPoint), "Nurse Target");
                 // The file says true because a zeroed member that was never read would already
                 // pass a check for false.
                 EXPECT_TRUE(c->Moving);
                 EXPECT_FLOAT_EQ(c->TimeToMove, 4.5f);
                 // This reference names its component type besides the object id; the other
                 // references in the cases give the id alone.
                 EXPECT_EQ(c->Trigger.Get(), PeerComponent<physics::SphereCollider>(o, "Nurse Trigger"));
             }},
            {"ObstacleViewComponent",
             R"({"id": 54, "name": "ObstacleViewComponent", "active": false, "components": [
                 {"type": "ObstacleViewComponent", "Animator": {"ref": 11}, "Particles": {"ref": 12},
                  "canvas": {"ref": 13}, "Delay": 0.85}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<ObstacleViewComponent>();
                 ASSERT_NE(c, nullptr);
                 // The obstacle has its own animator and effect, ids 11 and 12, apart from the
                 // nurse's 7 and 8, so a mix-up between the two cases shows.
                 EXPECT_EQ(c->Animator.Get(), PeerComponent<anim::Animator>(o, "Dude Animator"));
                 EXPECT_EQ(c->Particles.Get(), PeerComponent<anim::ParticleEffect>(o, "Strike Fx"));
                 EXPECT_EQ(NameOf(c->canvas), "Name Canvas");
                 // 0.85 has no exact binary form. EXPECT_FLOAT_EQ accepts a few units in the last
                 // place, so rounding on the way from text to float does not fail the check.
                 EXPECT_FLOAT_EQ(c->Delay, 0.85f);
             }},
            {"MovingDude",
             R"({"id": 55, "name": "MovingDude", "active": false, "components": [
                 {"type": "MovingDude", "Dude": {"ref": 54}, "TargetPoint": {"ref": 14}, "Moving": true,
                  "TimeToMove": 5.5, "RandomNames": ["Bram", "Odile", "Tamsin"], "TextComponent": {"ref": 15}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<MovingDude>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Dude.Get(), PeerComponent<ObstacleViewComponent>(o, "ObstacleViewComponent"));
                 EXPECT_EQ(NameOf(c->TargetPoint), "Dude Target");
                 EXPECT_TRUE(c->Moving);
                 EXPECT_FLOAT_EQ(c->TimeToMove, 5.5f);
                 // Vector equality covers the number of names, their spelling and their order.
                 EXPECT_EQ(c->RandomNames, (Names{"Bram", "Odile", "Tamsin"}));
                 EXPECT_EQ(c->TextComponent.Get(), PeerComponent<ui::TextLabel>(o, "Name Label"));
             }},
            {"CrashingEffect",
             R"({"id": 56, "name": "CrashingEffect", "active": false, "components": [
                 {"type": "CrashingEffect", "CrashFx": {"ref": 16}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<CrashingEffect>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->CrashFx.Get(), PeerComponent<anim::ParticleEffect>(o, "Crash Fx"));
             }},
            {"PlayerColliderViewComponent",
             R"({"id": 57, "name": "PlayerColliderViewComponent", "active": false,
                 "components": [{"type": "PlayerColliderViewComponent"}]})",
             [](scene::SceneObject& o) {
                 // The JSON gives this component no fields, so the check is that its type name
                 // alone creates it.
                 EXPECT_NE(o.GetComponent<PlayerColliderViewComponent>(), nullptr);
             }},
            {"RagdollTilt",
             R"({"id": 58, "name": "RagdollTilt", "active": false, "components": [
                 {"type": "RagdollTilt", "Figure": {"ref": 17}, "Head": {"ref": 18}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<RagdollTilt>();
                 ASSERT_NE(c, nullptr);
                 // Figure refers to an object and Head to a Rigidbody on one, so the first is
                 // compared by name and the second by component pointer.
                 EXPECT_EQ(NameOf(c->Figure), "Figure");
                 EXPECT_EQ(c->Head.Get(), PeerComponent<physics::Rigidbody>(o, "Head"));
             }},
        },
        Targets);
}

} // namespace
} // namespace wh::game::hazards
