// Every camera field read from a small file lands in the member it names.
#include "engine/camera/Camera.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::camera {
namespace {

using testsupport::ExpectVec;
using testsupport::NameOf;

// googletest builds a new fixture object for every TEST_F, so the registration in the constructor
// is repeated before each of the two tests and neither depends on the other having run.
class CameraTypes : public testsupport::RegistrationFixture {
protected:
    CameraTypes() { RegisterTwice(RegisterTypes); }
};

// Each entry pairs a component type with the JSON of one object and a check that reads the loaded
// component back. Values differ between fields of the same type, so two swapped members would
// fail: PositionDamping is 0.55 while AimDamping is 0.65. A new serialized field needs both a JSON
// value and an expectation here.
TEST_F(CameraTypes, EveryComponentFieldLandsInItsMember) {
    ExpectEveryComponentLands(
        {
            {"Camera",
             R"({"id": 9, "name": "Camera", "active": false, "components": [{"type": "Camera",
                 "FieldOfView": 41, "NearClip": 0.7, "FarClip": 333, "ClearColor": [0.1, 0.2, 0.3, 0.4],
                 "MainCamera": false}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<Camera>();
                 // ASSERT leaves only this lambda, before the null pointer would be dereferenced
                 // below.
                 ASSERT_NE(c, nullptr);
                 EXPECT_FLOAT_EQ(c->FieldOfView, 41);
                 EXPECT_FLOAT_EQ(c->NearClip, 0.7f);
                 EXPECT_FLOAT_EQ(c->FarClip, 333);
                 testsupport::ExpectColor(c->ClearColor, 0.1f, 0.2f, 0.3f, 0.4f, "ClearColor");
                 EXPECT_FALSE(c->MainCamera);
             }},
            {"VirtualCamera",
             R"({"id": 10, "name": "VirtualCamera", "active": false, "components": [{"type": "VirtualCamera",
                 "Priority": 17, "Follow": {"ref": 1}, "LookAt": {"ref": 2}, "FollowOffset": [2, 3, -4],
                 "Space": "World", "PositionDamping": 0.55, "AimDamping": 0.65, "FieldOfView": 52}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<VirtualCamera>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Priority, 17);
                 // The refs are object ids: 1 and 2 belong to the two target objects in the last
                 // argument, so following the wrong id shows up as the wrong name.
                 EXPECT_EQ(NameOf(c->Follow), "Target A");
                 EXPECT_EQ(NameOf(c->LookAt), "Target B");
                 ExpectVec(c->FollowOffset, 2, 3, -4, "FollowOffset");
                 EXPECT_EQ(c->Space, OffsetSpace::World);
                 EXPECT_FLOAT_EQ(c->PositionDamping, 0.55f);
                 EXPECT_FLOAT_EQ(c->AimDamping, 0.65f);
                 EXPECT_FLOAT_EQ(c->FieldOfView, 52);
             }},
            {"CameraBrain",
             R"({"id": 11, "name": "CameraBrain", "active": false,
                 "components": [{"type": "CameraBrain", "DefaultBlend": 2.25}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<CameraBrain>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_FLOAT_EQ(c->DefaultBlend, 2.25f);
             }},
        },
        R"({"id": 1, "name": "Target A", "active": false}, {"id": 2, "name": "Target B", "active": false})");
}

// The component test reads only "World", so this is where the name "TargetHeading" is checked. The
// type goes by "CameraOffsetSpace" in the registration, not by its C++ name.
TEST_F(CameraTypes, EnumNamesMapToTheirValues) {
    ExpectEnumNames<OffsetSpace>(
        "CameraOffsetSpace", {{"World", OffsetSpace::World}, {"TargetHeading", OffsetSpace::TargetHeading}});
}

} // namespace
} // namespace wh::camera
