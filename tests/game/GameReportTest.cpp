#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "flow/StateFactory.h"
#include "game/GameMain.h"
#include "game/GameStates.h"
#include "levels/LevelComponents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game {
namespace {

TEST(GameReport, TellsEachNewStateAndEachStageOfALevelOnce) {
    std::vector<std::string> events;
    GameReport report([&](const GameEvent& e) {
        events.push_back(std::to_string(e.Frame) + " " + e.Kind + " " + e.Detail);
    });
    ecs::World world;
    ecs::Entity next = flow::StateFactory::CreateState<flow::NextLevelState>(world);
    ecs::Entity asset = world.NewEntity();
    asset.Get<levels::AddressableLevelAsset>().TargetAddres = "Levels/A";
    report.Observe(world, 1);
    report.Observe(world, 2);
    asset.Get<levels::AssetSpawnedTag>();
    ecs::Entity broken = world.NewEntity();
    broken.Get<levels::AddressableLevelAsset>().TargetAddres = "Levels/Broken";
    report.Observe(world, 3);
    broken.Get<levels::AddressableLevelAsset>().ErrorReported = true;
    next.Destroy();
    flow::StateFactory::CreateState<RoundBarrierState>(world); // may reuse the freed index
    report.Observe(world, 4);
    report.Observe(world, 5);
    const std::vector<std::string> expected{
        "1 state_entered NextLevelState",    "1 level_requested Levels/A",
        "3 level_spawned Levels/A",          "3 level_requested Levels/Broken",
        "4 state_entered RoundBarrierState", "4 level_load_failed Levels/Broken"};
    EXPECT_EQ(events, expected);
}

} // namespace
} // namespace wh::game
