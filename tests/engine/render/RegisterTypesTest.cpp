// Every drawing field read from a small file lands in the member it names.
#include "engine/render/MeshRenderer.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::render {
namespace {

using testsupport::ExpectColor;
using testsupport::ExpectVec;

// Googletest builds a new fixture for every test, so each one starts with its own registration.
class RenderTypes : public testsupport::RegistrationFixture {
protected:
    RenderTypes() { RegisterTwice(RegisterTypes); }
};

// The four channels have different values, so a swapped pair would show up as a wrong colour.
TEST_F(RenderTypes, StoredMaterialFieldsLandInTheirMembers) {
    ExpectEveryAssetLands({
        {"Material", R"({"type": "Material", "Color": [0.15, 0.25, 0.35, 0.45], "Unlit": true})",
         [](serial::StoredAsset& a) {
             // An ASSERT here returns from this lambda only, which is enough to keep the lines
             // below from using a null pointer.
             auto* m = testsupport::As<Material>(a);
             ASSERT_NE(m, nullptr);
             ExpectColor(m->BaseColor, 0.15f, 0.25f, 0.35f, 0.45f, "Color");
             EXPECT_TRUE(m->Unlit);
         }},
    });
}

TEST_F(RenderTypes, EveryComponentFieldLandsInItsMember) {
    // Written first because the MeshRenderer entry refers to it. The reference and the address
    // leave out the .json ending: the file materials/Road.json is known as materials/Road.
    Write("materials/Road.json", R"({"type": "Material"})");
    // Each entry holds an object's name, its JSON and a check run on the loaded object. The
    // objects are stored inactive, and their component fields must be filled in all the same.
    ExpectEveryComponentLands({
        {"MeshRenderer",
         R"({"id": 1, "name": "MeshRenderer", "active": false, "components": [{"type": "MeshRenderer",
             "Primitive": "Cone", "Color": [0.1, 0.2, 0.3, 0.4], "Material": {"asset": "materials/Road"},
             "Size": [1.5, 2.5, 3.5], "Center": [-1, -2, -3], "CastsShadow": true, "ReceivesShadow": false,
             "Unlit": true}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<MeshRenderer>();
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->Shape, Primitive::Cone);
             ExpectColor(c->BaseColor, 0.1f, 0.2f, 0.3f, 0.4f, "Color");
             // Checked before the next line follows the reference, since a material that was not
             // found would leave nothing to ask for an address.
             ASSERT_NE(c->SharedMaterial.Get(), nullptr);
             EXPECT_EQ(c->SharedMaterial->Address(), "materials/Road");
             ExpectVec(c->Size, 1.5f, 2.5f, 3.5f, "Size");
             ExpectVec(c->Center, -1, -2, -3, "Center");
             EXPECT_TRUE(c->CastsShadow);
             EXPECT_FALSE(c->ReceivesShadow);
             EXPECT_TRUE(c->Unlit);
         }},
        {"MeshRenderer 2",
         R"({"id": 2, "name": "MeshRenderer 2", "active": false, "components": [{"type": "MeshRenderer",
             "CastsShadow": true, "ReceivesShadow": false, "Unlit": false}]})",
         [](scene::SceneObject& o) {
             // Tells apart flags the first entry cannot. There CastsShadow and Unlit were both
             // true, so exchanging them would go unnoticed; here they are true and false.
             // ReceivesShadow differs from CastsShadow in both entries, and from Unlit in the
             // first, so between them the two entries expose a mix-up of any two flags.
             auto* c = o.GetComponent<MeshRenderer>();
             ASSERT_NE(c, nullptr);
             EXPECT_TRUE(c->CastsShadow);
             EXPECT_FALSE(c->ReceivesShadow);
             EXPECT_FALSE(c->Unlit);
         }},
        {"RenderSettings",
         R"({"id": 3, "name": "RenderSettings", "active": false, "components": [{"type": "RenderSettings",
             "LightDirection": [0.1, -0.9, 0.2], "LightColor": [0.11, 0.12, 0.13, 0.14],
             "AmbientColor": [0.21, 0.22, 0.23, 0.24], "SkyColor": [0.31, 0.32, 0.33, 0.34],
             "ZenithColor": [0.41, 0.42, 0.43, 0.44], "FogStart": 12.5, "FogEnd": 77.5,
             "ShadowOpacity": 0.35}]})",
         [](scene::SceneObject& o) {
             // The numbers show where a stray value came from: in the colours the first decimal
             // tells the field and the second the channel, so 0.23 is the third channel of
             // AmbientColor. Fog distances and opacity differ from these and from each other, so
             // crossed fields cannot pass.
             auto* c = o.GetComponent<RenderSettings>();
             ASSERT_NE(c, nullptr);
             ExpectVec(c->LightDirection, 0.1f, -0.9f, 0.2f, "LightDirection");
             ExpectColor(c->LightColor, 0.11f, 0.12f, 0.13f, 0.14f, "LightColor");
             ExpectColor(c->AmbientColor, 0.21f, 0.22f, 0.23f, 0.24f, "AmbientColor");
             ExpectColor(c->SkyColor, 0.31f, 0.32f, 0.33f, 0.34f, "SkyColor");
             ExpectColor(c->ZenithColor, 0.41f, 0.42f, 0.43f, 0.44f, "ZenithColor");
             EXPECT_FLOAT_EQ(c->FogStart, 12.5f);
             EXPECT_FLOAT_EQ(c->FogEnd, 77.5f);
             EXPECT_FLOAT_EQ(c->ShadowOpacity, 0.35f);
         }},
    });
    // The registered record of the C++ type is the one files name.
    EXPECT_EQ(registry.Find<MeshRenderer>(), registry.Find("MeshRenderer"));
}

// Stored files give a shape by name, as "Cone" does above, so a renamed or mismatched entry would
// change or break what they load. A new primitive needs its pair added here.
TEST_F(RenderTypes, EnumNamesMapToTheirValues) {
    ExpectEnumNames<Primitive>("Primitive", {{"Box", Primitive::Box},
                                             {"Sphere", Primitive::Sphere},
                                             {"Cylinder", Primitive::Cylinder},
                                             {"Capsule", Primitive::Capsule},
                                             {"Plane", Primitive::Plane},
                                             {"Cone", Primitive::Cone}});
}

} // namespace
} // namespace wh::render
