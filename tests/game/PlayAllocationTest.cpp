// A steady frame of play allocates nothing on the C++ heap: the HUD shown and kept up to date, the player
// and the crowd walking and steered by a drag, a girl walking to the crowd, and girls following it. Only the
// frames in which a girl enters a new phase may allocate (her first record of that kind, her animator's first
// parameter of a name), and the frames of a pickup or an injection (the first contact of a kind sizes its
// pools).
#include "GameTestSupport.h"
#include "engine/core/Engine.h"

#include "flow/States.h"
#include "game/GameReport.h"
#include "game/core/RunComponents.h"
#include "game/core/ViewComponents.h"
#include "game/run/GirlComponents.h"
#include "game/run/JoinCrowd.h"
#include "levels/LevelComponents.h"
#include "ui/ScreenComponents.h"
#include "ui/hud/HudViewRefs.h"

#include "tests/support/CountAllocations.h"

namespace wh::game {
namespace {

class PlayAllocationTest : public testing::GameFixture {};

TEST_F(PlayAllocationTest, SteadyFramesOfPlayAllocateNothing) {
    const Vector2 screen{1000, 500};
    input::Input& input = Engine::CurrentService<input::Input>();
    input.SetScreenSize(screen);
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    for (int i = 0; i < 120 && ActiveName() != "Game"; ++i) Frame();
    ASSERT_NE(World(), nullptr);
    ecs::World& world = *World();
    ecs::Filter<ecs::Inc<levels::LevelSpawnedSignal>> spawned(world);
    for (int i = 0; i < 120 && spawned.IsEmpty(); ++i) Frame();
    ASSERT_FALSE(spawned.IsEmpty());
    Frame();
    input.PushPointer(input::PointerAction::Down, {500, 150});
    Frame();
    ASSERT_EQ((ecs::Filter<ecs::Inc<flow::GamePlayState>>(world).Count()), 1);
    // The press went down on the tap-to-start screen, which gave way to the HUD: its systems run below.
    ecs::Filter<ecs::Inc<uicore::UIScreen>> screens(world);
    bool hudShown = false;
    for (int i : screens) hudShown = hudShown || (screens.Get1(i).ID == 1 && screens.Get1(i).Active);
    ASSERT_TRUE(hudShown);
    ASSERT_EQ((ecs::Filter<ecs::Inc<hud::MoneyCounterViewRef>>(world).Count()), 1);

    // One roadside girl is already with the crowd, the other sets off once counting has begun; each joins
    // from beside the crowd, where her pedestal would be.
    ecs::Filter<ecs::Inc<GirlsCrowd, UnityView>> crowds(world);
    ecs::Filter<ecs::Inc<run::Girl, UnityView>> girls(world);
    ASSERT_EQ(crowds.Count(), 1);
    ASSERT_EQ(girls.Count(), 2);
    const ecs::Entity first = girls.GetEntity(0);
    const ecs::Entity second = girls.GetEntity(1);
    auto join = [&](ecs::Entity girl, bool left) {
        const Vector3 crowdAt = crowds.Get2(0).Transform->Position();
        girl.Get<UnityView>().Transform->SetPosition(crowdAt + Vector3(left ? -4 : 4, 0, 1));
        run::JoinCrowd(girl, crowds.Get1(0), left);
    };
    join(first, true);
    float x = 500;
    int events = 0;
    GameReport report([&](const GameEvent&) { ++events; });
    auto steadyFrame = [&](int i) {
        x += (i / 20) % 2 == 0 ? 4.0f : -4.0f; // drags back and forth
        input.PushPointer(input::PointerAction::Move, {x, 150});
        Frame();
        report.AfterFrame(engine->Time().FrameCount);
    };
    for (int i = 0; i < 120; ++i) steadyFrame(i);
    ASSERT_TRUE(first.Has<run::FollowingTag>());

    join(second, false);
    auto phaseOf = [&] {
        return second.Has<run::WalkAround>()        ? 1
               : second.Has<run::GoingToPointTag>() ? 2
               : second.Has<run::FollowingTag>()    ? 3
                                                    : 0;
    };
    int steadyFrames[4] = {};
    long steadyAllocations = 0;
    int phase = -1;
    for (int i = 0; i < 240; ++i) {
        const int before = phaseOf();
        const int eventsBefore = events;
        testsupport::AllocationCount count;
        steadyFrame(i);
        const long allocations = count.Stop();
        if (before == phase && phaseOf() == before && events == eventsBefore) {
            ++steadyFrames[before];
            steadyAllocations += allocations;
        }
        phase = before;
    }
    EXPECT_EQ(steadyAllocations, 0);
    EXPECT_GE(steadyFrames[1], 5) << "frames of walking to the gathering point";
    EXPECT_GE(steadyFrames[2], 5) << "frames of walking to the slot";
    EXPECT_GE(steadyFrames[3], 100) << "frames of following";
    EXPECT_TRUE(first.Has<run::FollowingTag>());
}

} // namespace
} // namespace wh::game
