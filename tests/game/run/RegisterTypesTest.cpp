// Every field of the run's types read from a small file lands in the member it names.
#include "game/run/RegisterTypes.h"
#include "engine/anim/Anim.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/run/DiamondViewComponent.h"
#include "game/run/UPointerListener.h"
#include "game/run/UserInputSystems.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game::run {
namespace {

using testsupport::NamesOf;
using testsupport::PeerComponent;

class RunTypes : public testsupport::RegistrationFixture {
protected:
    RunTypes() {
        RegisterTwice(anim::RegisterTypes);
        RegisterTwice(physics::RegisterTypes);
        RegisterTwice(RegisterCoreTypes);
        RegisterTwice(RegisterTypes);
    }
};

TEST_F(RunTypes, StoredAssetFieldsLandInTheirMembers) {
    ExpectEveryAssetLands({
        {"UserInputSystems", R"({"type": "UserInputSystems", "_minToDrag": 0.125, "_clickCheckTime": 0.375})",
         [](serial::StoredAsset& a) {
             auto* s = testsupport::As<UserInputSystems>(a);
             ASSERT_NE(s, nullptr);
             EXPECT_FLOAT_EQ(s->_minToDrag, 0.125f);
             EXPECT_FLOAT_EQ(s->_clickCheckTime, 0.375f);
         }},
    });
}

TEST_F(RunTypes, EveryComponentFieldLandsInItsMember) {
    ExpectEveryComponentLands(
        {
            {"UPointerListener",
             R"({"id": 10, "name": "UPointerListener", "active": false,
                 "components": [{"type": "UPointerListener"}]})",
             [](scene::SceneObject& o) { EXPECT_NE(o.GetComponent<UPointerListener>(), nullptr); }},
            {"DiamondViewComponent",
             R"({"id": 11, "name": "DiamondViewComponent", "active": false, "components": [
                 {"type": "DiamondViewComponent", "Diamonds": 3, "GameObjects": [{"ref": 1}, {"ref": 2}],
                  "CollidersToDisable": [{"ref": 3, "component": "SphereCollider"}], "Fx": {"ref": 4}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<DiamondViewComponent>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->Diamonds, 3);
                 EXPECT_EQ(NamesOf(c->GameObjects), (std::vector<std::string>{"Gem", "Glow"}));
                 ASSERT_EQ(c->CollidersToDisable.size(), 1u);
                 EXPECT_EQ(c->CollidersToDisable[0].Get(),
                           PeerComponent<physics::SphereCollider>(o, "Pickup"));
                 EXPECT_EQ(c->Fx.Get(), PeerComponent<anim::ParticleEffect>(o, "Sparkle"));
             }},
        },
        R"({"id": 1, "name": "Gem", "active": false}, {"id": 2, "name": "Glow", "active": false},
           {"id": 3, "name": "Pickup", "active": false, "components": [{"type": "SphereCollider"}]},
           {"id": 4, "name": "Sparkle", "active": false, "components": [{"type": "ParticleEffect"}]})");
}

} // namespace
} // namespace wh::game::run
