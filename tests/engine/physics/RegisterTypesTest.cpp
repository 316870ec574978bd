// Every physics field read from a small file lands in the member it names.
#include "engine/physics/Collider.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::physics {
namespace {

using testsupport::ComponentCase;
using testsupport::ExpectVec;

// Holds the registry, store and Expect helpers that the tests below use, with the physics types
// already known before a test body starts.
class PhysicsTypes : public testsupport::RegistrationFixture {
protected:
    // The function itself is passed, not its result, so the base class makes the calls. Every test
    // gets a new fixture, so no registration made here carries over through its members.
    PhysicsTypes() { RegisterTwice(RegisterTypes); }
};

// Each row gives a name, the JSON of one object and a check that gets the component back from it.
// Within a row the numbers differ from field to field, so a value that lands in a neighbouring
// member is caught: a box whose Center came from Size would read 4.5, not 1.5.
TEST_F(PhysicsTypes, EveryComponentFieldLandsInItsMember) {
    ExpectEveryComponentLands({
        {"BoxCollider",
         R"({"id": 2, "name": "BoxCollider", "active": false, "components": [{"type": "BoxCollider",
             "Center": [1.5, 2.5, 3.5], "IsTrigger": true, "Size": [4.5, 5.5, 6.5]}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<BoxCollider>();
             // ASSERT returns from this lambda only, which is enough to keep the lines below from
             // using a null pointer. The other rows do the same.
             ASSERT_NE(c, nullptr);
             ExpectVec(c->Center(), 1.5f, 2.5f, 3.5f, "Center");
             EXPECT_TRUE(c->IsTrigger());
             ExpectVec(c->Size(), 4.5f, 5.5f, 6.5f, "Size");
         }},
        {"SphereCollider",
         R"({"id": 3, "name": "SphereCollider", "active": false, "components": [{"type": "SphereCollider",
             "Center": [7.25, 8.25, 9.25], "IsTrigger": true, "Radius": 2.75}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<SphereCollider>();
             ASSERT_NE(c, nullptr);
             ExpectVec(c->Center(), 7.25f, 8.25f, 9.25f, "Center");
             EXPECT_TRUE(c->IsTrigger());
             EXPECT_FLOAT_EQ(c->Radius(), 2.75f);
         }},
        {"CapsuleCollider",
         R"({"id": 4, "name": "CapsuleCollider", "active": false, "components": [{"type": "CapsuleCollider",
             "Center": [0.5, 0.75, 0.125], "IsTrigger": true, "Radius": 0.375, "Height": 3.5, "Direction": "Z"}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<CapsuleCollider>();
             ASSERT_NE(c, nullptr);
             ExpectVec(c->Center(), 0.5f, 0.75f, 0.125f, "Center");
             EXPECT_TRUE(c->IsTrigger());
             EXPECT_FLOAT_EQ(c->Radius(), 0.375f);
             EXPECT_FLOAT_EQ(c->Height(), 3.5f);
             // The file spells the direction as the text "Z", so this also covers the step from
             // enum name to enum value.
             EXPECT_EQ(c->Direction(), CapsuleDirection::Z);
         }},
        {"Rigidbody",
         R"({"id": 5, "name": "Rigidbody", "active": false, "components": [{"type": "Rigidbody",
             "Mass": 12.5, "IsKinematic": true, "UseGravity": false, "Velocity": [1, -2, 3]}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<Rigidbody>();
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->Mass, 12.5f);
             EXPECT_TRUE(c->IsKinematic);
             // Set to false while IsKinematic is true, so two swapped flags would fail both
             // checks.
             EXPECT_FALSE(c->UseGravity);
             ExpectVec(c->Velocity, 1, -2, 3, "Velocity");
         }},
        {"DistanceJoint",
         R"({"id": 6, "name": "DistanceJoint", "active": false, "components": [{"type": "DistanceJoint",
             "ConnectedBody": {"ref": 5}, "Anchor": [0.1, 0.2, 0.3], "ConnectedAnchor": [0.4, 0.5, 0.6],
             "Distance": 4.25, "EnableCollision": true}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<DistanceJoint>();
             ASSERT_NE(c, nullptr);
             // The ref 5 in this row is the id of the object in the Rigidbody row, so the two rows
             // must change together. The check compares addresses: the joint must point at that
             // very component, not at an equal one.
             EXPECT_EQ(c->ConnectedBody.Get(), testsupport::PeerComponent<Rigidbody>(o, "Rigidbody"));
             ExpectVec(c->Anchor, 0.1f, 0.2f, 0.3f, "Anchor");
             ExpectVec(c->ConnectedAnchor, 0.4f, 0.5f, 0.6f, "ConnectedAnchor");
             EXPECT_FLOAT_EQ(c->Distance, 4.25f);
             EXPECT_TRUE(c->EnableCollision);
         }},
    });
    // A behaviour made by name is of the registered class.
    auto made = registry.Find("BoxCollider")->NewBehaviour();
    // The cast gives null for an object of another class and also for a null behaviour, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<BoxCollider*>(made.get()), nullptr);
}

// Same idea as the component test, for a stored asset: the JSON is loaded and the check reads the
// typed settings object back.
TEST_F(PhysicsTypes, StoredSettingsFieldsLandInTheirMembers) {
    ExpectEveryAssetLands({
        {"PhysicsSettings",
         R"({"type": "PhysicsSettings", "Gravity": [0.5, -7.5, 1.25], "FixedTimestep": 0.0125,
             "IgnoredLayerPairs": [{"A": 3, "B": 31}]})",
         [](serial::StoredAsset& a) {
             auto* s = testsupport::As<PhysicsSettings>(a);
             ASSERT_NE(s, nullptr);
             ExpectVec(s->Gravity, 0.5f, -7.5f, 1.25f, "Gravity");
             EXPECT_FLOAT_EQ(s->FixedTimestep, 0.0125f);
             // Must stop here when the list is empty, because indexing element 0 below would then
             // be undefined.
             ASSERT_EQ(s->IgnoredLayerPairs.size(), 1u);
             EXPECT_EQ(s->IgnoredLayerPairs[0].A, 3);
             // 31 is the highest layer the matrix accepts, so this covers the upper edge. A and B
             // differ, so swapping them would show.
             EXPECT_EQ(s->IgnoredLayerPairs[0].B, 31);
         }},
    });
}

// The first pair is valid, so the error has to carry the index of the second one, counted from
// zero: /IgnoredLayerPairs/1/A. The value 32 is the first one past the range.
TEST_F(PhysicsTypes, LayerOutsideTheMatrixIsRejectedNamingTheFileAndPointer) {
    Write("config/Physics.json",
          R"({"type": "PhysicsSettings", "IgnoredLayerPairs": [{"A": 3, "B": 4}, {"A": 32}]})");
    std::string error;
    // The asset is asked for without root folder or extension. A rejected file gives a null result
    // and fills error.
    EXPECT_EQ(store->Load("config/Physics", error), nullptr);
    // The whole text is compared, so it must hold the requested name, the real file path, the
    // pointer to the field, the accepted range and the value found.
    EXPECT_EQ(error, "cannot load \"config/Physics\": assets/config/Physics.json: /IgnoredLayerPairs/1/A: "
                     "expected a layer from 0 to 31, got 32");
}

// The enum is looked up by its registered name, and each of the three texts must give its own
// value.
TEST_F(PhysicsTypes, EnumNamesMapToTheirValues) {
    ExpectEnumNames<CapsuleDirection>(
        "CapsuleDirection",
        {{"X", CapsuleDirection::X}, {"Y", CapsuleDirection::Y}, {"Z", CapsuleDirection::Z}});
}

} // namespace
} // namespace wh::physics
