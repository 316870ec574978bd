// Every field of the game's top-level types read from a small file lands in the member it names.
#include "game/RegisterTypes.h"
#include "game/PlayerNameController.h"
#include "game/WHProvider.h"
#include "game/core/GameConfig.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::game {
namespace {

class GameTypes : public testsupport::RegistrationFixture {
protected:
    // The constructor runs anew for each test, so both tests start with the types registered twice
    // and would show a second registration disturbing the first.
    GameTypes() { RegisterTwice(RegisterTypes); }
};

TEST_F(GameTypes, StoredProviderFieldsLandInTheirMembers) {
    // Written first because the provider below refers to it, by its path without the .json ending.
    Write("config/Tuned.json", R"({"type": "GameConfig"})");
    ExpectEveryAssetLands({
        {"WHProvider", R"({"type": "WHProvider", "gameConfig": {"asset": "config/Tuned"}})",
         [](serial::StoredAsset& a) {
             auto* p = testsupport::As<WHProvider>(a);
             // An ASSERT here leaves only the lambda, but still guards the dereferences after it.
             ASSERT_NE(p, nullptr);
             ASSERT_NE(p->gameConfig.Get(), nullptr);
             // The address shows that the reference led to this very file, not merely to some
             // config.
             EXPECT_EQ(p->gameConfig->Address(), "config/Tuned");
         }},
    });
}

TEST_F(GameTypes, EveryComponentFieldLandsInItsMember) {
    ExpectEveryComponentLands(
        {
            {"PlayerNameController",
             R"({"id": 2, "name": "PlayerNameController", "active": false,
                 "components": [{"type": "PlayerNameController", "Canvas": {"ref": 1}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<PlayerNameController>();
                 ASSERT_NE(c, nullptr);
                 // The reference names id 1, the separate object given last, while the component
                 // sits on id 2; comparing names tells the two apart.
                 EXPECT_EQ(testsupport::NameOf(c->Canvas), "Label Canvas");
             }},
        },
        R"({"id": 1, "name": "Label Canvas", "active": false})");
}

} // namespace
} // namespace wh::game
