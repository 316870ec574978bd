// Every field of the game's looks read from a small file lands in the member it names.
#include "look/RegisterTypes.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/spline/Spline.h"
#include "look/FigurePoses.h"
#include "look/FigureRig.h"
#include "look/HingeRig.h"
#include "look/RoadLook.h"
#include "look/Spin.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::look {
namespace {

using testsupport::ExpectColor;
using testsupport::ExpectVec;
using testsupport::NameOf;
using testsupport::PeerComponent;

// Both tests that load JSON rely on this constructor alone for their types. A component that a
// snippet names, peers included, has to be registered here first, otherwise the snippet's type
// name means nothing to the loader.
class LookTypes : public testsupport::RegistrationFixture {
protected:
    LookTypes() {
        // The anim and spline types are needed next to the look types because FigureRig and
        // HingeRig refer to an Animator and RoadLook to a SplinePath, and the peer objects in the
        // component test carry those two components.
        RegisterTwice(anim::RegisterTypes);
        RegisterTwice(spline::RegisterTypes);
        RegisterTwice(RegisterTypes);
    }
};

TEST_F(LookTypes, StoredPosesFieldsLandInTheirMembers) {
    // Each case is a type name, the JSON to load and a check that receives the loaded asset. The
    // three string lists hold different words and the two numbers differ, so a field read into its
    // neighbour fails: "hit" in Bools instead of Triggers breaks both comparisons.
    ExpectEveryAssetLands({
        {"FigurePoses",
         R"({"type": "FigurePoses", "Motions": [{"Motion": "Stunned", "States": ["dizzy", "Stun"],
             "Bools": ["isStunned"], "Float": "stunLevel", "Above": 0.45, "Triggers": ["hit"],
             "GestureSeconds": 2.5}]})",
         [](serial::StoredAsset& a) {
             // The ASSERT macros return only from the function they stand in, here the lambda. A
             // failed cast therefore ends this check before p is dereferenced, but not the test
             // body around it.
             auto* p = testsupport::As<FigurePoses>(a);
             ASSERT_NE(p, nullptr);
             // Guards the index on the next line, since Motions[0] on an empty vector is undefined
             // behaviour.
             ASSERT_EQ(p->Motions.size(), 1u);
             const FigureMotionEntry& e = p->Motions[0];
             EXPECT_EQ(e.Motion, FigureMotion::Stunned);
             // Two entries, so the comparison covers the order of the list as well as its content.
             EXPECT_EQ(e.States, (std::vector<std::string>{"dizzy", "Stun"}));
             EXPECT_EQ(e.Bools, (std::vector<std::string>{"isStunned"}));
             EXPECT_EQ(e.Float, "stunLevel");
             // 0.45 has no exact binary form, so the comparison allows the few units of rounding
             // that parsing may leave.
             EXPECT_FLOAT_EQ(e.Above, 0.45f);
             EXPECT_EQ(e.Triggers, (std::vector<std::string>{"hit"}));
             EXPECT_FLOAT_EQ(e.GestureSeconds, 2.5f);
         }},
    });
}

TEST_F(LookTypes, EveryComponentFieldLandsInItsMember) {
    // Written before the components load because the FigureRig case refers to it. The address is
    // the path without its extension: the file anim/Poses.json is referred to as "anim/Poses".
    Write("anim/Poses.json", R"({"type": "FigurePoses"})");
    // The last argument holds the peer objects with ids 1 to 8, and the cases use ids 10 to 13. A
    // "ref" in a case is the id of a peer, so a new case needs an unused id of its own, and
    // renumbering a peer means changing the refs to it.
    ExpectEveryComponentLands(
        {
            {"FigureRig",
             R"({"id": 10, "name": "FigureRig", "active": false, "components": [{"type": "FigureRig",
                 "Animator": {"ref": 1}, "Poses": {"asset": "anim/Poses"}, "Body": {"ref": 3},
                 "Head": {"ref": 4}, "LeftArm": {"ref": 5}, "RightArm": {"ref": 6}, "LeftLeg": {"ref": 7},
                 "RightLeg": {"ref": 8}, "StrideAngle": 21, "ArmSwing": 17, "BobHeight": 0.07,
                 "CycleRate": 2.3, "Responsiveness": 8.5}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<FigureRig>();
                 ASSERT_NE(c, nullptr);
                 // The JSON refers to object 1, yet the member must hold the Animator component on
                 // that object, so the pointer is compared with the peer's component.
                 EXPECT_EQ(c->Animator.Get(), PeerComponent<anim::Animator>(o, "Animator"));
                 ASSERT_NE(c->Poses.Get(), nullptr);
                 EXPECT_EQ(c->Poses->Address(), "anim/Poses");
                 // Peers 3 to 8 are named after the limb fields that refer to them, so two crossed
                 // limbs show up by name: if LeftArm took ref 6 it would report "RightArm".
                 EXPECT_EQ(NameOf(c->Body), "Body");
                 EXPECT_EQ(NameOf(c->Head), "Head");
                 EXPECT_EQ(NameOf(c->LeftArm), "LeftArm");
                 EXPECT_EQ(NameOf(c->RightArm), "RightArm");
                 EXPECT_EQ(NameOf(c->LeftLeg), "LeftLeg");
                 EXPECT_EQ(NameOf(c->RightLeg), "RightLeg");
                 EXPECT_FLOAT_EQ(c->StrideAngle, 21);
                 EXPECT_FLOAT_EQ(c->ArmSwing, 17);
                 EXPECT_FLOAT_EQ(c->BobHeight, 0.07f);
                 EXPECT_FLOAT_EQ(c->CycleRate, 2.3f);
                 EXPECT_FLOAT_EQ(c->Responsiveness, 8.5f);
             }},
            {"HingeRig",
             R"({"id": 11, "name": "HingeRig", "active": false, "components": [{"type": "HingeRig",
                 "Animator": {"ref": 1}, "Hinge": {"ref": 4}, "Parameter": "Lift", "OpenAngles": [10, 20, 30],
                 "Speed": 4.5}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<HingeRig>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Animator.Get(), PeerComponent<anim::Animator>(o, "Animator"));
                 // "Head" is right here: the JSON gives Hinge ref 4, and peer 4 is the object
                 // named Head. No peer is named after this field.
                 EXPECT_EQ(NameOf(c->Hinge), "Head");
                 EXPECT_EQ(c->Parameter, "Lift");
                 // Three different angles, so swapped axes fail too.
                 ExpectVec(c->OpenAngles, 10, 20, 30, "OpenAngles");
                 EXPECT_FLOAT_EQ(c->Speed, 4.5f);
             }},
            {"RoadLook",
             R"({"id": 12, "name": "RoadLook", "active": false, "components": [{"type": "RoadLook",
                 "Path": {"ref": 2}, "Width": 7.5, "SegmentLength": 3.25, "Thickness": 0.55, "SideWidth": 33,
                 "ExtendStart": 14, "ExtendEnd": 16, "TreeSpacing": 11, "RoadColor": [0.11, 0.12, 0.13, 0.14],
                 "LineColor": [0.21, 0.22, 0.23, 0.24], "StripeColor": [0.31, 0.32, 0.33, 0.34],
                 "GrassColor": [0.41, 0.42, 0.43, 0.44]}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<RoadLook>();
                 ASSERT_NE(c, nullptr);
                 // Ref 2 is the peer that carries a SplinePath, and the field must end up with
                 // that component.
                 EXPECT_EQ(c->Path.Get(), PeerComponent<spline::SplinePath>(o, "Path"));
                 EXPECT_FLOAT_EQ(c->Width, 7.5f);
                 EXPECT_FLOAT_EQ(c->SegmentLength, 3.25f);
                 EXPECT_FLOAT_EQ(c->Thickness, 0.55f);
                 EXPECT_FLOAT_EQ(c->SideWidth, 33);
                 EXPECT_FLOAT_EQ(c->ExtendStart, 14);
                 EXPECT_FLOAT_EQ(c->ExtendEnd, 16);
                 EXPECT_FLOAT_EQ(c->TreeSpacing, 11);
                 // In these four colours the first decimal tells the colour and the second the
                 // channel. A 0.23 found in RoadColor would be the third channel of LineColor.
                 ExpectColor(c->RoadColor, 0.11f, 0.12f, 0.13f, 0.14f, "RoadColor");
                 ExpectColor(c->LineColor, 0.21f, 0.22f, 0.23f, 0.24f, "LineColor");
                 ExpectColor(c->StripeColor, 0.31f, 0.32f, 0.33f, 0.34f, "StripeColor");
                 ExpectColor(c->GrassColor, 0.41f, 0.42f, 0.43f, 0.44f, "GrassColor");
             }},
            {"Spin",
             R"({"id": 13, "name": "Spin", "active": false, "components": [{"type": "Spin",
                 "Axis": [1, 0.5, 0.25], "DegreesPerSecond": 135, "BobHeight": 0.3, "BobPeriod": 2.2}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<Spin>();
                 ASSERT_NE(c, nullptr);
                 // The axis must arrive as written. Its length is about 1.15, so normalizing it
                 // during loading would fail this check.
                 ExpectVec(c->Axis, 1, 0.5f, 0.25f, "Axis");
                 EXPECT_FLOAT_EQ(c->DegreesPerSecond, 135);
                 EXPECT_FLOAT_EQ(c->BobHeight, 0.3f);
                 EXPECT_FLOAT_EQ(c->BobPeriod, 2.2f);
             }},
        },
        R"({"id": 1, "name": "Animator", "active": false, "components": [{"type": "Animator"}]},
           {"id": 2, "name": "Path", "active": false, "components": [{"type": "SplinePath"}]},
           {"id": 3, "name": "Body", "active": false}, {"id": 4, "name": "Head", "active": false},
           {"id": 5, "name": "LeftArm", "active": false}, {"id": 6, "name": "RightArm", "active": false},
           {"id": 7, "name": "LeftLeg", "active": false}, {"id": 8, "name": "RightLeg", "active": false})");
}

TEST_F(LookTypes, EnumNamesMapToTheirValues) {
    // Stored files carry these names as text, as the "Stunned" entry in the poses test does.
    // Renaming one here and in the registration leaves files that use the old name without a
    // match.
    ExpectEnumNames<FigureMotion>("FigureMotion", {{"Idle", FigureMotion::Idle},
                                                   {"Walk", FigureMotion::Walk},
                                                   {"Run", FigureMotion::Run},
                                                   {"Attack", FigureMotion::Attack},
                                                   {"Inject", FigureMotion::Inject},
                                                   {"Cheer", FigureMotion::Cheer},
                                                   {"Angry", FigureMotion::Angry},
                                                   {"Stunned", FigureMotion::Stunned},
                                                   {"Throw", FigureMotion::Throw}});
}

} // namespace
} // namespace wh::look
