#include "GameTestSupport.h"
#include "engine/core/Engine.h"

#include "engine/core/Log.h"
#include "flow/States.h"
#include "game/core/EntityComponents.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/run/GirlComponents.h"
#include "levels/LevelComponents.h"
#include "look/FigureRig.h"

#include <string>

namespace wh::game {
namespace {

// The shipped game from the init scene, with a 1000 × 500 screen; presses and drags come from the
// headless input backend.
class PlayStartTest : public testing::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Engine::CurrentService<input::Input>().SetScreenSize(screen);
    }
    ecs::World& StartGame() {
        EXPECT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
        for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
        EXPECT_NE(World(), nullptr);
        return *World();
    }
    // Runs frames until the level has spawned; false when it never does.
    bool UntilSpawned(ecs::World& world) {
        for (int i = 0; i < 120; ++i) {
            Frame();
            if (Count<levels::LevelSpawnedSignal>(world) == 1) return true;
        }
        return false;
    }
    void Pointer(input::PointerAction action, Vector2 fraction) {
        Engine::CurrentService<input::Input>().PushPointer(action,
                                                           {fraction.x * screen.x, fraction.y * screen.y});
    }
    template <class... T> static int Count(ecs::World& world) {
        return ecs::Filter<ecs::Inc<T...>>(world).Count();
    }
    template <class... T> static ecs::Entity First(ecs::World& world) {
        ecs::Filter<ecs::Inc<T...>> f(world);
        return f.IsEmpty() ? ecs::Entity::Null() : f.GetEntity(0);
    }

    Vector2 screen{1000, 500};
};

// On both shipped levels: the crowd and the roadside girls are there when the level has spawned; a press
// while it loads does nothing, a press after it enters play, which starts the player and the crowd along
// the road; a drag then steers the player, and the crowd inside its band.
TEST_F(PlayStartTest, PressAfterTheLevelSpawnedStartsPlayAndADragSteers) {
    for (int level : {0, 1}) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        store.SetInt("ls_current_level", level);
        LogCapture log;
        ecs::World& world = StartGame();
        Frame(); // the level is requested
        Pointer(input::PointerAction::Down, {0.5f, 0.3f});
        Frame();
        Pointer(input::PointerAction::Up, {0.5f, 0.3f});
        Frame();
        ASSERT_EQ(Count<levels::LevelSpawnedSignal>(world), 0) << "the press came while the level loaded";
        ASSERT_TRUE(UntilSpawned(world));
        EXPECT_EQ(Count<flow::GamePlayState>(world), 0) << "a press while loading starts nothing";

        // The level's crowd and girls.
        ASSERT_EQ((Count<GirlsCrowd, SplineFollowerRef, UnityView>(world)), 1);
        const ecs::Entity crowdEntity = First<GirlsCrowd>(world);
        const GirlsCrowd& crowd = crowdEntity.Get<GirlsCrowd>();
        EXPECT_EQ(crowd.LeftPositions.size(), 4u);
        EXPECT_EQ(crowd.RightPositions.size(), 4u);
        EXPECT_TRUE(crowd.LeftWalkAroundPoint && crowd.RightWalkAroundPoint);
        EXPECT_EQ(crowd.LeftIndex + crowd.RightIndex, 0);
        ecs::Filter<ecs::Inc<run::Girl, UnityView>> girls(world);
        ASSERT_EQ(girls.Count(), 2) << "two girls by the road";
        for (int i : girls) {
            const run::Girl& girl = girls.Get1(i);
            EXPECT_NE(girl.Animator.Get(), nullptr);
            ASSERT_TRUE(girl.Visuals);
            const auto* rig = girl.Visuals->Object().GetComponent<look::FigureRig>();
            ASSERT_NE(rig, nullptr);
            for (const auto* limb :
                 {&rig->Body, &rig->Head, &rig->LeftArm, &rig->RightArm, &rig->LeftLeg, &rig->RightLeg})
                EXPECT_TRUE(static_cast<bool>(*limb));
            EXPECT_FALSE(girl.FeetRenderer->Object().ActiveSelf());
            ASSERT_TRUE(girl.ClothesRenderer->SharedMaterial);
            EXPECT_EQ(girl.ClothesRenderer->SharedMaterial->AssetName().rfind("GirlDress", 0), 0u);
            EXPECT_FALSE(girls.GetEntity(i).Has<run::WalkAround>()) << "she joins later, from her pedestal";
        }

        const ecs::Entity player = First<PlayerView, SplineFollowerRef>(world);
        ASSERT_FALSE(player.IsNull());
        spline::SplineFollower* playerFollower = player.Get<SplineFollowerRef>().Value.Get();
        spline::SplineFollower* crowdFollower = crowdEntity.Get<SplineFollowerRef>().Value.Get();
        ASSERT_NE(playerFollower, nullptr);
        ASSERT_NE(crowdFollower, nullptr);
        EXPECT_FALSE(playerFollower->Follow);

        // The press that starts play.
        Frame();
        Pointer(input::PointerAction::Down, {0.5f, 0.3f});
        Frame();
        EXPECT_EQ(Count<flow::GamePlayState>(world), 1);
        EXPECT_EQ(Count<flow::NextLevelState>(world), 0) << "play replaced the waiting state";
        spline::SplinePath* road = First<RoadView>(world).Get<RoadView>().Spline.Get();
        const float speed = 9 * 0.6f; // ForwardMoveSpeed × stage 0
        for (spline::SplineFollower* f : {playerFollower, crowdFollower}) {
            EXPECT_EQ(f->Spline.Get(), road);
            EXPECT_TRUE(f->Follow);
            EXPECT_FLOAT_EQ(f->FollowSpeed, speed);
        }
        EXPECT_TRUE(player.Get<PlayerView>().Animator->GetBool("Walk"));

        // Held still, then dragged a tenth of the screen to the right in one frame.
        Frame();
        EXPECT_EQ(playerFollower->MotionOffset.x, 0);
        const float travelled = playerFollower->CurrentPosition() * road->Length();
        Pointer(input::PointerAction::Move, {0.6f, 0.3f});
        Frame();
        EXPECT_NEAR(playerFollower->MotionOffset.x, 12 * 0.7f * 0.1f, 1e-4f);
        EXPECT_NEAR(crowdFollower->MotionOffset.x, 0.6f, 1e-5f) << "the crowd's band is a fifth of 3";
        EXPECT_NEAR(playerFollower->CurrentPosition() * road->Length() - travelled, speed * FrameDelta,
                    1e-3f);
        EXPECT_NEAR(crowdFollower->CurrentPosition(), playerFollower->CurrentPosition(), 1e-6f)
            << "the crowd walks level with the player";

        // Released, and pressed again: still one play state.
        Pointer(input::PointerAction::Up, {0.6f, 0.3f});
        Frame();
        Pointer(input::PointerAction::Down, {0.2f, 0.3f});
        Frame();
        EXPECT_EQ(Count<flow::GamePlayState>(world), 1);
        Pointer(input::PointerAction::Move, {0.0f, 0.3f});
        Frame();
        EXPECT_NEAR(playerFollower->MotionOffset.x, 0.84f - 12 * 0.7f * 0.2f, 1e-4f);
        EXPECT_NEAR(crowdFollower->MotionOffset.x, -0.6f, 1e-5f);

        EXPECT_EQ(log.Count(LogLevel::Error), 0);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "the appearance is chosen before play begins";
    }
}

} // namespace
} // namespace wh::game
