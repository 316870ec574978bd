// Every field of the level types read from a small file lands in the member it names.
#include "levels/RegisterTypes.h"
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/ui/Ui.h"
#include "levels/LevelLoadingView.h"
#include "levels/LevelSpawnerProvider.h"
#include "levels/LevelsCollection.h"
#include "levels/ProgressionInfoSaveDataLoader.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::levels {
namespace {

using testsupport::PeerComponent;
using SpawnerMode = LevelSpawnerProvider::LevelSpawnerMode;

// The anim and ui types are registered along with the level types because the stored objects below
// contain an Animator and a Slider, and AnimatedLevelLoadingView refers to both. The unqualified
// RegisterTypes is the one of this namespace.
class LevelTypes : public testsupport::RegistrationFixture {
protected:
    LevelTypes() {
        RegisterTwice(anim::RegisterTypes);
        RegisterTwice(ui::RegisterTypes);
        RegisterTwice(RegisterTypes);
    }
};

// The start of 2 is below the three listed levels on purpose: Init resets a start at or past the
// count to 0, so a shorter list could hide the stored value.
TEST_F(LevelTypes, StoredCollectionFieldsLandInTheirMembers) {
    ExpectEveryAssetLands({
        {"LevelsCollection",
         R"({"type": "LevelsCollection", "_overfillStrategy": "Shuffled", "_shuffleStartId": 2,
             "Levels": ["Levels/Level01", "Levels/Level02", "Levels/Level03"]})",
         [](serial::StoredAsset& a) {
             auto* c = testsupport::As<LevelsCollection>(a);
             // ASSERT returns from the lambda only, which is enough to keep the lines after it
             // from using a null pointer.
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->_overfillStrategy, OverfillStrategy::Shuffled);
             EXPECT_EQ(c->_shuffleStartId, 2);
             EXPECT_EQ(c->Levels,
                       (std::vector<std::string>{"Levels/Level01", "Levels/Level02", "Levels/Level03"}));
         }},
    });
}

TEST_F(LevelTypes, EveryComponentFieldLandsInItsMember) {
    // Written before the components are read, because LevelSpawnerProvider refers to this asset by
    // its address. The asset needs no levels, as only its address is compared.
    Write("config/Levels.json", R"({"type": "LevelsCollection"})");
    // The first argument pairs each component with its stored object and a check. The second holds
    // the extra objects, ids 1 and 2, that the loading view refers to. Ids must stay unique across
    // both, since one case can refer to another: the provider's ref 11 is the loading view's own
    // object.
    ExpectEveryComponentLands(
        {
            {"ProgressionInfoSaveDataLoader",
             R"({"id": 10, "name": "ProgressionInfoSaveDataLoader", "active": false, "components": [
                 {"type": "ProgressionInfoSaveDataLoader", "_afterLoad": "RemoveGameObject"}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<ProgressionInfoSaveDataLoader>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->_afterLoad, AfterLoadAction::RemoveGameObject);
             }},
            {"AnimatedLevelLoadingView",
             R"({"id": 11, "name": "AnimatedLevelLoadingView", "active": false, "components": [
                 {"type": "AnimatedLevelLoadingView", "_animator": {"ref": 1}, "_progress": {"ref": 2},
                  "_hasProgressView": true, "_showCode": "FadeIn", "_hideCode": "FadeOut", "_shown": false}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<AnimatedLevelLoadingView>();
                 ASSERT_NE(c, nullptr);
                 // A ref holds the id of an object, while the field's type decides which component
                 // on it is taken: ref 1 gives the Animator and ref 2 the Slider. The expected
                 // component is looked up by object name, so an id resolved to the wrong object
                 // shows up here.
                 EXPECT_EQ(c->_animator.Get(), PeerComponent<anim::Animator>(o, "Animator"));
                 EXPECT_EQ(c->_progress.Get(), PeerComponent<ui::Slider>(o, "Progress"));
                 // Stored as a flag of its own, separate from the _progress reference, so each is
                 // checked by itself.
                 EXPECT_TRUE(c->_hasProgressView);
                 EXPECT_EQ(c->_showCode, "FadeIn");
                 EXPECT_EQ(c->_hideCode, "FadeOut");
                 EXPECT_FALSE(c->_shown);
             }},
            {"LevelSpawnerProvider",
             R"({"id": 12, "name": "LevelSpawnerProvider", "active": false, "components": [
                 {"type": "LevelSpawnerProvider", "_spawnerMode": "sceneAdditive",
                  "_levels": {"asset": "config/Levels"}, "_levelLoadingView": {"ref": 11}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<LevelSpawnerProvider>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_EQ(c->_spawnerMode, SpawnerMode::sceneAdditive);
                 // Checked first because the next line reads through the reference.
                 ASSERT_NE(c->_levels.Get(), nullptr);
                 EXPECT_EQ(c->_levels->Address(), "config/Levels");
                 // This peer comes from the case above, id 11, not from the extra objects.
                 EXPECT_EQ(c->_levelLoadingView.Get(),
                           PeerComponent<AnimatedLevelLoadingView>(o, "AnimatedLevelLoadingView"));
             }},
        },
        R"({"id": 1, "name": "Animator", "active": false, "components": [{"type": "Animator"}]},
           {"id": 2, "name": "Progress", "active": false, "components": [{"type": "Slider"}]})");
}

TEST_F(LevelTypes, EnumNamesMapToTheirValues) {
    // The names are what stored files contain, such as "RemoveGameObject" for _afterLoad above.
    // Renaming one here and in the registration also means changing each file that uses it.
    ExpectEnumNames<AfterLoadAction>("AfterLoadAction",
                                     {{"RemoveComponent", AfterLoadAction::RemoveComponent},
                                      {"RemoveGameObject", AfterLoadAction::RemoveGameObject},
                                      {"DoNothing", AfterLoadAction::DoNothing}});
    ExpectEnumNames<OverfillStrategy>("OverfillStrategy", {{"Loop", OverfillStrategy::Loop},
                                                           {"PureRandom", OverfillStrategy::PureRandom},
                                                           {"Shuffled", OverfillStrategy::Shuffled}});
    // The spellings "addresable" and "sceneAdditive" are part of the stored format and have to
    // match the files letter for letter.
    ExpectEnumNames<SpawnerMode>("LevelSpawnerMode", {{"addresable", SpawnerMode::addresable},
                                                      {"sceneAdditive", SpawnerMode::sceneAdditive}});
}

} // namespace
} // namespace wh::levels
