// A finger on the road leaves a small burst where it touched, which goes again by itself.
#include "GameTestSupport.h"

#include "flow/States.h"
#include "levels/LevelComponents.h"

namespace wh::game {
namespace {

// Plays the game scene from its load to the play state, touches the road once and counts the
// bursts before, just after and well after the touch. The count comes from object names, so a
// burst must keep its name prefix and stay a scene root to be seen.
class TapEffectsTest : public testing::GameFixture {
protected:
    int Sparks() const {
        int n = 0;
        for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
            for (scene::SceneObject* root : s->Roots()) n += root->Name().rfind("TapSpark", 0) == 0 ? 1 : 0;
        return n;
    }
};

TEST_F(TapEffectsTest, ATouchOnTheRoadBurstsThereAndTheBurstGoesAfterItsLifetime) {
    input::Input& input = Engine::CurrentService<input::Input>();
    input.SetScreenSize({1000, 500});
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
    ecs::World& world = *World();
    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> spawned(world);
    for (int i = 0; i < 120 && spawned.IsEmpty(); ++i) Frame();
    for (int i = 0; i < 30; ++i) Frame();
    input.PushPointer(input::PointerAction::Down, {500, 250}); // the tap-to-start screen takes it
    Frame();
    input.PushPointer(input::PointerAction::Up, {500, 250});
    for (int i = 0; i < 30; ++i) Frame();
    ASSERT_EQ((ecs::Filter<ecs::Inc<flow::GamePlayState>>(world).Count()), 1);
    // The tap that started play must have left no burst, or the counts below would be off.
    EXPECT_EQ(Sparks(), 0);

    input.PushPointer(input::PointerAction::Down, {500, 220}); // the road, below the player
    Frame();
    EXPECT_EQ(Sparks(), 1);
    input.PushPointer(input::PointerAction::Up, {500, 220});
    // The burst must still be there 51 frames after the touch and be gone after 71, so its
    // lifetime has to end between the two.
    for (int i = 0; i < 50; ++i) Frame();
    EXPECT_EQ(Sparks(), 1) << "still there before its second is up";
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Sparks(), 0);
}

} // namespace
} // namespace wh::game
