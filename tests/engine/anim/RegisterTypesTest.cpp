// Every animation field read from a small file lands in the member it names.
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::anim {
namespace {

using testsupport::ExpectColor;

// Ties the animation module's RegisterTypes to the shared registration fixture. The tests then
// feed it small JSON files and compare the members of the loaded objects with the stored values.
class AnimTypes : public testsupport::RegistrationFixture {
protected:
    // Done in the constructor, so the types are known before a test body reads its first file.
    AnimTypes() { RegisterTwice(RegisterTypes); }
};

TEST_F(AnimTypes, StoredControllerFieldsLandInTheirMembers) {
    // A case is a type name, the file text and a check of the loaded object. An ASSERT inside a
    // check returns from that lambda only, not from the test.
    ExpectEveryAssetLands({
        {"AnimatorController",
         R"({"type": "AnimatorController", "DefaultState": "Idle",
             "Parameters": [{"Name": "Speed", "Type": "Float", "DefaultFloat": 0.75, "DefaultBool": true}],
             "States": [{"Name": "Idle", "Motion": "idle", "Speed": 1.5, "Loop": false, "Length": 2.5},
                        {"Name": "Walk", "Motion": "walk"}],
             "Transitions": [{"From": "Idle", "To": "Walk", "HasExitTime": true, "ExitTime": 0.35,
                              "Duration": 0.45,
                              "Conditions": [{"Parameter": "Speed", "Mode": "Greater", "Threshold": 0.25}]}]})",
         [](serial::StoredAsset& a) {
             auto* c = testsupport::As<AnimatorController>(a);
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->DefaultState, "Idle");
             // Sizes are asserted before an element is taken, since indexing past the end of a
             // vector is undefined behaviour.
             ASSERT_EQ(c->Parameters.size(), 1u);
             const AnimatorParameter& p = c->Parameters[0];
             EXPECT_EQ(p.Name, "Speed");
             EXPECT_EQ(p.Type, ParameterType::Float);
             EXPECT_FLOAT_EQ(p.DefaultFloat, 0.75f);
             // A Float parameter has no use for a bool default, but the file gives one and it must
             // land all the same: fields are read whatever the parameter's type.
             EXPECT_TRUE(p.DefaultBool);
             ASSERT_EQ(c->States.size(), 2u);
             const AnimatorState& s = c->States[0];
             EXPECT_EQ(s.Name, "Idle");
             EXPECT_EQ(s.Motion, "idle");
             EXPECT_FLOAT_EQ(s.Speed, 1.5f);
             EXPECT_FALSE(s.Loop);
             EXPECT_FLOAT_EQ(s.Length, 2.5f);
             // The second state gives only a name and a motion, so a state may leave out its
             // speed, loop flag and length. It is also the state the transition below leads to.
             EXPECT_EQ(c->States[1].Name, "Walk");
             ASSERT_EQ(c->Transitions.size(), 1u);
             const AnimatorTransition& t = c->Transitions[0];
             EXPECT_EQ(t.From, "Idle");
             EXPECT_EQ(t.To, "Walk");
             EXPECT_TRUE(t.HasExitTime);
             EXPECT_FLOAT_EQ(t.ExitTime, 0.35f);
             EXPECT_FLOAT_EQ(t.Duration, 0.45f);
             ASSERT_EQ(t.Conditions.size(), 1u);
             EXPECT_EQ(t.Conditions[0].Parameter, "Speed");
             // Enums are stored by name, so this passes only if the name is mapped to the right
             // value as well as the field to the right member.
             EXPECT_EQ(t.Conditions[0].Mode, ConditionMode::Greater);
             EXPECT_FLOAT_EQ(t.Conditions[0].Threshold, 0.25f);
         }},
    });
}

TEST_F(AnimTypes, EveryComponentFieldLandsInItsMember) {
    // The Animator case below refers to this controller, so its file has to be there before that
    // case is loaded.
    Write("anim/Walker.json", R"({"type": "AnimatorController"})");
    ExpectEveryComponentLands({
        {"Animator",
         R"({"id": 1, "name": "Animator", "active": false, "components": [{"type": "Animator",
             "Controller": {"asset": "anim/Walker"}, "UpdateMode": "UnscaledTime", "Speed": 1.75}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<Animator>();
             ASSERT_NE(c, nullptr);
             // The reference must resolve to a loaded controller. Its address is the file's path
             // without the .json ending.
             ASSERT_NE(c->Controller.Get(), nullptr);
             EXPECT_EQ(c->Controller->Address(), "anim/Walker");
             EXPECT_EQ(c->UpdateMode, AnimatorUpdateMode::UnscaledTime);
             EXPECT_FLOAT_EQ(c->Speed, 1.75f);
         }},
        {"ParticleEffect",
         R"({"id": 2, "name": "ParticleEffect", "active": false, "components": [{"type": "ParticleEffect",
             "Duration": 2.5, "Loop": true, "PlayOnAwake": false, "EmissionRate": 33, "Burst": 7,
             "Lifetime": 1.25, "StartSpeed": 4.5, "StartSize": 0.35, "SpreadAngle": 40, "Gravity": 9.5,
             "StartColor": [0.1, 0.2, 0.3, 0.4], "EndColor": [0.5, 0.6, 0.7, 0.8], "MaxParticles": 99,
             "Seed": 1234}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<ParticleEffect>();
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->Duration, 2.5f);
             EXPECT_TRUE(c->Loop);
             EXPECT_FALSE(c->PlayOnAwake);
             // Written as a whole number in the file, as SpreadAngle is; a float field has to
             // accept both forms.
             EXPECT_FLOAT_EQ(c->EmissionRate, 33);
             EXPECT_EQ(c->Burst, 7);
             EXPECT_FLOAT_EQ(c->Lifetime, 1.25f);
             EXPECT_FLOAT_EQ(c->StartSpeed, 4.5f);
             EXPECT_FLOAT_EQ(c->StartSize, 0.35f);
             EXPECT_FLOAT_EQ(c->SpreadAngle, 40);
             EXPECT_FLOAT_EQ(c->Gravity, 9.5f);
             // The eight channel values of the two colours all differ, so a swapped channel or a
             // swapped colour is caught.
             ExpectColor(c->StartColor, 0.1f, 0.2f, 0.3f, 0.4f, "StartColor");
             ExpectColor(c->EndColor, 0.5f, 0.6f, 0.7f, 0.8f, "EndColor");
             EXPECT_EQ(c->MaxParticles, 99);
             EXPECT_EQ(c->Seed, 1234u);
         }},
        {"ParticleEffect 2",
         R"({"id": 3, "name": "ParticleEffect 2", "active": false, "components": [{"type": "ParticleEffect",
             "Loop": false, "PlayOnAwake": true}]})",
         [](scene::SceneObject& o) {
             // Both flags are the reverse of the case above. A flag that is not read at all keeps
             // its default, which can match one of the two cases but not both.
             auto* c = o.GetComponent<ParticleEffect>();
             ASSERT_NE(c, nullptr);
             EXPECT_FALSE(c->Loop);
             EXPECT_TRUE(c->PlayOnAwake);
         }},
    });
}

TEST_F(AnimTypes, EnumNamesMapToTheirValues) {
    // The registered name is not always the C++ one: ParameterType and ConditionMode carry an
    // "Animator" prefix in the registry, while AnimatorUpdateMode is registered as it is spelled
    // in the code.
    ExpectEnumNames<ParameterType>("AnimatorParameterType", {{"Float", ParameterType::Float},
                                                             {"Bool", ParameterType::Bool},
                                                             {"Trigger", ParameterType::Trigger}});
    ExpectEnumNames<ConditionMode>("AnimatorConditionMode", {{"If", ConditionMode::If},
                                                             {"IfNot", ConditionMode::IfNot},
                                                             {"Greater", ConditionMode::Greater},
                                                             {"Less", ConditionMode::Less}});
    ExpectEnumNames<AnimatorUpdateMode>(
        "AnimatorUpdateMode",
        {{"Normal", AnimatorUpdateMode::Normal}, {"UnscaledTime", AnimatorUpdateMode::UnscaledTime}});
}

} // namespace
} // namespace wh::anim
