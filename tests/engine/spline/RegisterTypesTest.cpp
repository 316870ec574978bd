// Every spline field read from a small file lands in the member it names.
#include "engine/spline/Spline.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::spline {
namespace {

using testsupport::ExpectVec;

class SplineTypes : public testsupport::RegistrationFixture {
protected:
    // GoogleTest builds a new fixture object for each test, so registration has happened before
    // the test body starts.
    SplineTypes() { RegisterTwice(RegisterTypes); }
};

// Each row gives an object name, its JSON and a check on the loaded object. The numbers within a
// row differ, so two swapped fields of the same type would fail, and the fractions are exact in
// binary.
TEST_F(SplineTypes, EveryComponentFieldLandsInItsMember) {
    ExpectEveryComponentLands({
        {"SplinePath",
         R"({"id": 7, "name": "SplinePath", "active": false, "components": [{"type": "SplinePath",
             "Points": [[1, 2, 3], [4, 5, 6]], "SamplesPerSegment": 23}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<SplinePath>();
             ASSERT_NE(c, nullptr);
             // Stops this check before the indexing below could read past the end of a short list.
             ASSERT_EQ(c->Points.size(), 2u);
             ExpectVec(c->Points[0], 1, 2, 3, "Points[0]");
             ExpectVec(c->Points[1], 4, 5, 6, "Points[1]");
             EXPECT_EQ(c->SamplesPerSegment, 23);
         }},
        {"SplineFollower",
         R"({"id": 8, "name": "SplineFollower", "active": false, "components": [{"type": "SplineFollower",
             "Spline": {"ref": 7}, "Follow": false, "FollowSpeed": 3.25, "MotionOffset": [0.5, 1.5],
             "StartPosition": 0.625, "ApplyRotation": true}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<SplineFollower>();
             ASSERT_NE(c, nullptr);
             // The reference 7 is the id of the object in the first row, so these rows depend on
             // being loaded together.
             EXPECT_EQ(c->Spline.Get(), testsupport::PeerComponent<SplinePath>(o, "SplinePath"));
             EXPECT_FALSE(c->Follow);
             EXPECT_FLOAT_EQ(c->FollowSpeed, 3.25f);
             testsupport::ExpectVec(c->MotionOffset, 0.5f, 1.5f, "MotionOffset");
             EXPECT_FLOAT_EQ(c->StartPosition, 0.625f);
             EXPECT_TRUE(c->ApplyRotation);
         }},
        {"SplineFollower 2",
         R"({"id": 9, "name": "SplineFollower 2", "active": false, "components": [{"type": "SplineFollower",
             "Follow": true, "ApplyRotation": false}]})",
         [](scene::SceneObject& o) {
             // Both switches have the opposite values of the previous row. Whatever the defaults
             // are, one of the two rows differs from them, so a field that was never read cannot
             // pass both.
             auto* c = o.GetComponent<SplineFollower>();
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->Follow);
             EXPECT_FALSE(c->ApplyRotation);
         }},
    });
}

} // namespace
} // namespace wh::spline
