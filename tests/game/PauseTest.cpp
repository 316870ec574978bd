// The game paused as the platform pauses it (page hidden, window without focus): nothing moves, no time
// passes for the game, presses and drags count for nothing, and it goes on where it was.
#include "GameTestSupport.h"

#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/SharedComponents.h"
#include "levels/LevelComponents.h"

namespace wh::game {
namespace {

// Runs the game from its first scene up to play, since a pause has to be tested on a real walk.
class PauseTest : public testing::GameFixture {
protected:
    // Counts the entities that have all of the given components.
    template <class... T> static int Count(ecs::World& world) {
        return ecs::Filter<ecs::Inc<T...>>(world).Count();
    }
    // The press and the release go into separate frames, so the game sees the pointer held in
    // between.
    void Press(Vector2 pixel) {
        auto& input = Engine::CurrentService<input::Input>();
        input.PushPointer(input::PointerAction::Down, pixel);
        Frame();
        input.PushPointer(input::PointerAction::Up, pixel);
        Frame();
    }
};

TEST_F(PauseTest, APausedGameStandsStillAndGoesOnWhereItWas) {
    Engine::CurrentService<input::Input>().SetScreenSize({1000, 500});
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    // Waits for the player with a limit of 300 frames. World() is null until the game has made its
    // world, so it is tested before the count.
    for (int i = 0; i < 300 && !(World() && Count<PlayerView>(*World()) == 1); ++i) Frame();
    ASSERT_NE(World(), nullptr);
    ecs::World& world = *World();
    for (int i = 0; i < 10; ++i) Frame();
    for (int i = 0; i < 20 && Count<flow::GamePlayState>(world) == 0; ++i) Press({500, 150});
    ASSERT_EQ(Count<flow::GamePlayState>(world), 1);
    for (int i = 0; i < 30; ++i) Frame();

    ecs::Filter<ecs::Inc<PlayerView, SplineFollowerRef>> players(world);
    spline::SplineFollower& follower = *players.Get2(0).Value.Get();
    // These values are later compared for exact equality, because a paused game must not change
    // them even slightly.
    const float along = follower.CurrentPosition();
    const float offset = follower.MotionOffset.x;
    const double time = engine->Time().Time;
    const double physics = engine->Time().FixedTime;

    engine->SetPaused(true);
    auto& input = Engine::CurrentService<input::Input>();
    // This press is never released, so the check after the pause shows that it was dropped.
    input.PushPointer(input::PointerAction::Down, {500, 150});
    for (int i = 0; i < 120; ++i) {
        input.PushPointer(input::PointerAction::Move, {900, 150}); // a drag that must steer nothing
        Frame();
    }
    EXPECT_EQ(follower.CurrentPosition(), along);
    EXPECT_EQ(follower.MotionOffset.x, offset);
    EXPECT_EQ(engine->Time().Time, time);
    EXPECT_EQ(engine->Time().FixedTime, physics);
    EXPECT_EQ(Count<flow::GamePlayState>(world), 1);

    engine->SetPaused(false);
    Frame();
    EXPECT_FALSE(input.PointerHeld()) << "the press of the pause is not held on";
    EXPECT_EQ(follower.MotionOffset.x, offset);
    // The 120 paused frames are not made up for: the clock is just one frame ahead.
    EXPECT_NEAR(engine->Time().Time, time + FrameDelta, 1e-6);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_GT(follower.CurrentPosition(), along) << "the walk goes on from where it stopped";
}

} // namespace
} // namespace wh::game
