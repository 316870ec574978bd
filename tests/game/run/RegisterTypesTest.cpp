// Every field of the run's types read from a small file lands in the member it names.
#include "game/run/RegisterTypes.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/spline/Spline.h"
#include "game/core/PhysicsListeners.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/run/AdderVisualSwitcher.h"
#include "game/run/DiamondViewComponent.h"
#include "game/run/GatesVisualsSwitcher.h"
#include "game/run/GirlViewComponent.h"
#include "game/run/GirlsCrowdTemplate.h"
#include "game/run/MoneyViewComponent.h"
#include "game/run/SubtractorVisualsSwitcher.h"
#include "game/run/UPointerListener.h"
#include "game/run/UserInputSystems.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game::run {
namespace {

using testsupport::AddressesOf;
using testsupport::ExpectVec;
using testsupport::NameOf;
using testsupport::NamesOf;
using testsupport::PeerComponent;
using Names = std::vector<std::string>;

// Every module whose component types the JSON below mentions is registered here, not just the
// run's own: Animator and ParticleEffect, the colliders, MeshRenderer, SplineFollower and
// TriggerListener all appear as targets. A new case that points at a type from another module
// needs that module's registration added to the constructor.
class RunTypes : public testsupport::RegistrationFixture {
protected:
    RunTypes() {
        RegisterTwice(anim::RegisterTypes);
        RegisterTwice(physics::RegisterTypes);
        RegisterTwice(render::RegisterTypes);
        RegisterTwice(spline::RegisterTypes);
        RegisterTwice(RegisterCoreTypes);
        RegisterTwice(RegisterTypes);
    }
};

// The two numbers differ from each other and from the defaults 0.05 and 0.2, so a field that is
// skipped and a pair that is swapped both fail. Both are sums of powers of two, so reading them
// from text loses no precision.
TEST_F(RunTypes, StoredAssetFieldsLandInTheirMembers) {
    ExpectEveryAssetLands({
        {"UserInputSystems", R"({"type": "UserInputSystems", "_minToDrag": 0.125, "_clickCheckTime": 0.375})",
         [](serial::StoredAsset& a) {
             // A failed ASSERT returns from the lambda only, which is enough to keep the lines
             // after it from dereferencing null.
             auto* s = testsupport::As<UserInputSystems>(a);
             ASSERT_NE(s, nullptr);
             EXPECT_FLOAT_EQ(s->_minToDrag, 0.125f);
             EXPECT_FLOAT_EQ(s->_clickCheckTime, 0.375f);
         }},
    });
}

// Plain objects the references of the cases below point to, each named after the field that uses it.
constexpr const char* Targets = R"(
    {"id": 1, "name": "Gem", "active": false}, {"id": 2, "name": "Glow", "active": false},
    {"id": 3, "name": "Pickup", "active": false, "components": [{"type": "SphereCollider"}]},
    {"id": 4, "name": "Sparkle", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 5, "name": "Money Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 6, "name": "Coin", "active": false}, {"id": 7, "name": "Coin Shadow", "active": false},
    {"id": 8, "name": "Money Box", "active": false, "components": [{"type": "BoxCollider"}]},
    {"id": 9, "name": "Money Fx", "active": false, "components": [{"type": "ParticleEffect"}]},
    {"id": 10, "name": "Pack 1", "active": false}, {"id": 11, "name": "Pack 2", "active": false},
    {"id": 12, "name": "Pack 3", "active": false},
    {"id": 13, "name": "Adder Box", "active": false, "components": [{"type": "BoxCollider"}]},
    {"id": 14, "name": "Rake", "active": false}, {"id": 15, "name": "Trap", "active": false},
    {"id": 16, "name": "Wall", "active": false},
    {"id": 17, "name": "Rake Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 18, "name": "Trap Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 19, "name": "Subtractor Box", "active": false, "components": [{"type": "BoxCollider"}]},
    {"id": 20, "name": "Gate A", "active": false}, {"id": 21, "name": "Gate B", "active": false},
    {"id": 22, "name": "Girl Animator", "active": false, "components": [{"type": "Animator"}]},
    {"id": 23, "name": "Girl Visuals", "active": false},
    {"id": 24, "name": "Body", "active": false, "components": [{"type": "MeshRenderer"}]},
    {"id": 25, "name": "Hair", "active": false, "components": [{"type": "MeshRenderer"}]},
    {"id": 26, "name": "Feet", "active": false, "components": [{"type": "MeshRenderer"}]},
    {"id": 27, "name": "Clothes", "active": false, "components": [{"type": "MeshRenderer"}]},
    {"id": 28, "name": "Left 1", "active": false}, {"id": 29, "name": "Left 2", "active": false},
    {"id": 30, "name": "Right 1", "active": false}, {"id": 31, "name": "Left Gathering", "active": false},
    {"id": 32, "name": "Right Gathering", "active": false},
    {"id": 33, "name": "Crowd Follower", "active": false, "components": [{"type": "SplineFollower"}]},
    {"id": 34, "name": "Crowd Trigger", "active": false, "components": [{"type": "TriggerListener"}]})";

// Each case is a type name, the JSON of one object carrying that component, and a check run on the
// loaded object. Cases use ids 50 to 57 and the plain targets 1 to 34; a new object needs an id
// outside both, because a "ref" finds its object by id alone. References are compared with the
// component on a named peer, so pointing at another object's component of the right type still
// fails.
TEST_F(RunTypes, EveryComponentFieldLandsInItsMember) {
    // The GirlViewComponent case refers to these seven materials by address, so their files have
    // to exist before the cases load. The address is the path without its extension:
    // materials/SkinPale.json is referred to as materials/SkinPale.
    for (const char* material :
         {"SkinPale", "SkinDark", "DressRed", "DressBlue", "SuitGrey", "HairBlond", "HairBlack"})
        Write(std::string("materials/") + material + ".json", R"({"type": "Material"})");
    // One case can refer to another: the subtractor's MoneyViewComponent is ref 52, the object of
    // the money case. Removing or renumbering that case breaks the subtractor's too.
    ExpectEveryComponentLands(
        {
            {"UPointerListener",
             R"({"id": 50, "name": "UPointerListener", "active": false,
                 "components": [{"type": "UPointerListener"}]})",
             [](scene::SceneObject& o) { EXPECT_NE(o.GetComponent<UPointerListener>(), nullptr); }},
            {"DiamondViewComponent",
             R"({"id": 51, "name": "DiamondViewComponent", "active": false, "components": [
                 {"type": "DiamondViewComponent", "Diamonds": 3, "GameObjects": [{"ref": 1}, {"ref": 2}],
                  "CollidersToDisable": [{"ref": 3, "component": "SphereCollider"}], "Fx": {"ref": 4}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<DiamondViewComponent>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Diamonds, 3);
                 // Comparing whole name lists checks the count and the order as well as the
                 // targets: refs 1 and 2 have to come back as Gem, then Glow.
                 EXPECT_EQ(NamesOf(c->GameObjects), (Names{"Gem", "Glow"}));
                 // The size is asserted, not merely expected, because the next check indexes the
                 // list and would read past its end if it were empty.
                 ASSERT_EQ(c->CollidersToDisable.size(), 1u);
                 // The entry names its component type beside the ref. The expected pointer is the
                 // SphereCollider on object 3, which the money case also uses, so renaming
                 // "Pickup" affects both cases.
                 EXPECT_EQ(c->CollidersToDisable[0].Get(),
                           PeerComponent<physics::SphereCollider>(o, "Pickup"));
                 EXPECT_EQ(c->Fx.Get(), PeerComponent<anim::ParticleEffect>(o, "Sparkle"));
             }},
            {"MoneyViewComponent",
             R"({"id": 52, "name": "MoneyViewComponent", "active": false, "components": [
                 {"type": "MoneyViewComponent", "Health": -35, "Animator": {"ref": 5},
                  "GameObjects": [{"ref": 6}, {"ref": 7}],
                  "CollidersToDisable": [{"ref": 8, "component": "BoxCollider"}, {"ref": 3, "component": "SphereCollider"}],
                  "Fx": {"ref": 9}, "StunEffect": true}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<MoneyViewComponent>();
                 ASSERT_NE(c, nullptr);
                 // A negative amount shows that the sign survives reading; money objects may take
                 // health as well as give it.
                 EXPECT_EQ(c->Health, -35);
                 EXPECT_EQ(c->Animator.Get(), PeerComponent<anim::Animator>(o, "Money Animator"));
                 EXPECT_EQ(NamesOf(c->GameObjects), (Names{"Coin", "Coin Shadow"}));
                 // This list mixes a BoxCollider and a SphereCollider, so the entries have to
                 // resolve to different concrete types behind one element type and keep their
                 // order in the file.
                 ASSERT_EQ(c->CollidersToDisable.size(), 2u);
                 EXPECT_EQ(c->CollidersToDisable[0].Get(),
                           PeerComponent<physics::BoxCollider>(o, "Money Box"));
                 EXPECT_EQ(c->CollidersToDisable[1].Get(),
                           PeerComponent<physics::SphereCollider>(o, "Pickup"));
                 EXPECT_EQ(c->Fx.Get(), PeerComponent<anim::ParticleEffect>(o, "Money Fx"));
                 EXPECT_TRUE(c->StunEffect);
             }},
            {"AdderVisualSwitcher",
             R"({"id": 53, "name": "AdderVisualSwitcher", "active": false, "components": [
                 {"type": "AdderVisualSwitcher", "Type": "MedPack3", "Objects": [{"ref": 10}, {"ref": 11}, {"ref": 12}],
                  "ColliderScale": [[1, 2, 3], [4, 5, 6], [7, 8, 9]], "BoxCollider": {"ref": 13}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<AdderVisualSwitcher>();
                 ASSERT_NE(c, nullptr);
                 // This Type is written as an enumerator's name and has to be looked up in the
                 // registered enum, unlike the Type of GatesVisualsSwitcher, which is a plain
                 // number.
                 EXPECT_EQ(c->Type, AdderType::MedPack3);
                 EXPECT_EQ(NamesOf(c->Objects), (Names{"Pack 1", "Pack 2", "Pack 3"}));
                 // The nine numbers are all different, so a swapped row or a swapped axis shows
                 // up: the first row has to read 1, 2, 3 and the last 7, 8, 9.
                 ASSERT_EQ(c->ColliderScale.size(), 3u);
                 ExpectVec(c->ColliderScale[0], 1, 2, 3, "ColliderScale[0]");
                 ExpectVec(c->ColliderScale[2], 7, 8, 9, "ColliderScale[2]");
                 EXPECT_EQ(c->BoxCollider.Get(), PeerComponent<physics::BoxCollider>(o, "Adder Box"));
             }},
            {"SubtractorVisualsSwitcher",
             R"({"id": 54, "name": "SubtractorVisualsSwitcher", "active": false, "components": [
                 {"type": "SubtractorVisualsSwitcher", "Type": "Trap",
                  "Objects": [{"ref": 14}, {"ref": 15}, {"ref": 16}], "ColliderScale": [[0.5, 1.5, 2.5], [3.5, 4.5, 5.5]],
                  "Animators": [{"ref": 17}, {"ref": 18}], "MoneyViewComponent": {"ref": 52},
                  "BoxCollider": {"ref": 19}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<SubtractorVisualsSwitcher>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Type, SubtractorType::Trap);
                 // The lists have different lengths on purpose of the check: three objects, two
                 // scales and two animators. Each has to keep its own length, with nothing padded
                 // or cut to match the others.
                 EXPECT_EQ(NamesOf(c->Objects), (Names{"Rake", "Trap", "Wall"}));
                 ASSERT_EQ(c->ColliderScale.size(), 2u);
                 ExpectVec(c->ColliderScale[0], 0.5f, 1.5f, 2.5f, "ColliderScale[0]");
                 ExpectVec(c->ColliderScale[1], 3.5f, 4.5f, 5.5f, "ColliderScale[1]");
                 ASSERT_EQ(c->Animators.size(), 2u);
                 // The two animators sit on separate objects, 17 and 18, so reading them in
                 // reverse order fails even though their types are equal.
                 EXPECT_EQ(c->Animators[0].Get(), PeerComponent<anim::Animator>(o, "Rake Animator"));
                 EXPECT_EQ(c->Animators[1].Get(), PeerComponent<anim::Animator>(o, "Trap Animator"));
                 // The target is the component of another case, object 52, so this also covers a
                 // reference from one of the run's types to another.
                 EXPECT_EQ(c->MoneyViewComponent.Get(),
                           PeerComponent<run::MoneyViewComponent>(o, "MoneyViewComponent"));
                 EXPECT_EQ(c->BoxCollider.Get(), PeerComponent<physics::BoxCollider>(o, "Subtractor Box"));
             }},
            {"GatesVisualsSwitcher",
             R"({"id": 55, "name": "GatesVisualsSwitcher", "active": false, "components": [
                 {"type": "GatesVisualsSwitcher", "Type": 1, "Objects": [{"ref": 20}, {"ref": 21}]}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<GatesVisualsSwitcher>();
                 ASSERT_NE(c, nullptr);
                 // Type is stored as the bare number 1 here and compared as an integer, with no
                 // enum name involved.
                 EXPECT_EQ(c->Type, 1);
                 EXPECT_EQ(NamesOf(c->Objects), (Names{"Gate A", "Gate B"}));
             }},
            {"GirlViewComponent",
             R"({"id": 56, "name": "GirlViewComponent", "active": false, "components": [
                 {"type": "GirlViewComponent", "Animator": {"ref": 22}, "Visuals": {"ref": 23},
                  "BodyRenderer": {"ref": 24}, "HairRenderer": {"ref": 25}, "FeetRenderer": {"ref": 26},
                  "ClothesRenderer": {"ref": 27},
                  "skinColorMaterials": [
                      {"Name": "Pale", "BodyMaterials": [{"asset": "materials/SkinPale"}],
                       "ClothesMaterials": [{"asset": "materials/DressRed"}, {"asset": "materials/DressBlue"}]},
                      {"Name": "Dark", "BodyMaterials": [{"asset": "materials/SkinDark"}],
                       "ClothesMaterials": [{"asset": "materials/SuitGrey"}]}],
                  "HairMaterials": [{"asset": "materials/HairBlond"}, {"asset": "materials/HairBlack"}]}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<GirlViewComponent>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Animator.Get(), PeerComponent<anim::Animator>(o, "Girl Animator"));
                 // Visuals refers to a scene object and not to a component, so it is checked by
                 // the object's name. The four renderers below have one target object each, which
                 // makes any mix-up between them visible.
                 EXPECT_EQ(NameOf(c->Visuals), "Girl Visuals");
                 EXPECT_EQ(c->BodyRenderer.Get(), PeerComponent<render::MeshRenderer>(o, "Body"));
                 EXPECT_EQ(c->HairRenderer.Get(), PeerComponent<render::MeshRenderer>(o, "Hair"));
                 EXPECT_EQ(c->FeetRenderer.Get(), PeerComponent<render::MeshRenderer>(o, "Feet"));
                 EXPECT_EQ(c->ClothesRenderer.Get(), PeerComponent<render::MeshRenderer>(o, "Clothes"));
                 // These entries are structs with lists of their own. Pale has two clothes
                 // materials and Dark has one, so inner lists that leak from one entry into the
                 // next, or are filled from the wrong one, give a wrong count.
                 ASSERT_EQ(c->skinColorMaterials.size(), 2u);
                 EXPECT_EQ(c->skinColorMaterials[0].Name, "Pale");
                 // Materials are compared by asset address, in list order, which ties each entry
                 // to the file written at the start of the test.
                 EXPECT_EQ(AddressesOf(c->skinColorMaterials[0].BodyMaterials),
                           (Names{"materials/SkinPale"}));
                 EXPECT_EQ(AddressesOf(c->skinColorMaterials[0].ClothesMaterials),
                           (Names{"materials/DressRed", "materials/DressBlue"}));
                 EXPECT_EQ(c->skinColorMaterials[1].Name, "Dark");
                 EXPECT_EQ(AddressesOf(c->skinColorMaterials[1].BodyMaterials),
                           (Names{"materials/SkinDark"}));
                 EXPECT_EQ(AddressesOf(c->skinColorMaterials[1].ClothesMaterials),
                           (Names{"materials/SuitGrey"}));
                 // This list belongs to the component itself and not to a skin entry, though it
                 // holds the same kind of asset reference.
                 EXPECT_EQ(AddressesOf(c->HairMaterials),
                           (Names{"materials/HairBlond", "materials/HairBlack"}));
             }},
            {"GirlsCrowdTemplate",
             R"({"id": 57, "name": "GirlsCrowdTemplate", "active": false, "components": [
                 {"type": "GirlsCrowdTemplate", "_components": [{"ref": 34, "component": "TriggerListener"}],
                  "LeftPositions": [{"ref": 28}, {"ref": 29}], "RightPositions": [{"ref": 30}],
                  "LeftWalkAroundPoint": {"ref": 31}, "RightWalkAroundPoint": {"ref": 32},
                  "SplineFollower": {"ref": 33}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<GirlsCrowdTemplate>();
                 ASSERT_NE(c, nullptr);
                 // The entry asks for the TriggerListener on object 34; the check goes by the name
                 // of the object that the resolved component sits on.
                 EXPECT_EQ(NamesOf(c->_components), (Names{"Crowd Trigger"}));
                 // Two positions on the left and one on the right, all with different names, so
                 // swapping the two sides fails on the length as well as on the names.
                 EXPECT_EQ(NamesOf(c->LeftPositions), (Names{"Left 1", "Left 2"}));
                 EXPECT_EQ(NamesOf(c->RightPositions), (Names{"Right 1"}));
                 EXPECT_EQ(NameOf(c->LeftWalkAroundPoint), "Left Gathering");
                 EXPECT_EQ(NameOf(c->RightWalkAroundPoint), "Right Gathering");
                 // The follower comes from the spline module, so this reference depends on
                 // spline::RegisterTypes having run in the fixture's constructor.
                 EXPECT_EQ(c->SplineFollower.Get(),
                           PeerComponent<spline::SplineFollower>(o, "Crowd Follower"));
             }},
        },
        Targets);
}

// The component cases read only MedPack3 and Trap. This test pairs each listed name with its
// enumerator, so a name registered for the wrong value is caught even when no component case uses
// it.
TEST_F(RunTypes, EnumNamesMapToTheirValues) {
    ExpectEnumNames<AdderType>("AdderType", {{"MedPack1", AdderType::MedPack1},
                                             {"MedPack2", AdderType::MedPack2},
                                             {"MedPack3", AdderType::MedPack3}});
    ExpectEnumNames<SubtractorType>(
        "SubtractorType",
        {{"Rake", SubtractorType::Rake}, {"Trap", SubtractorType::Trap}, {"Wall", SubtractorType::Wall}});
}

} // namespace
} // namespace wh::game::run
