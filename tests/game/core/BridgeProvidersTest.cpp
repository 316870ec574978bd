/*
 * Runs one pass over an entity that carries both contact reports and checks that they are gone
 * while the entity lives on. The provider gets the end group before the pipeline takes it over,
 * and the reports are added after Init, as if they had come in between runs.
 */
#include "game/core/BridgeProviders.h"

#include "engine/ecs/Ecs.h"
#include "game/core/ViewComponents.h"

#include <gtest/gtest.h>

#include <memory>

namespace wh::game {
namespace {

// Keeps the entity from being left without components when both reports are removed.
struct Keep {};

// The pipeline as EcsStartup lays it out: the provider's group, then the end group.
TEST(UPhysicsProvider, RemovesContactReportsAtTheEndOfTheRun) {
    ecs::World world;
    ecs::Systems pipeline{world};
    auto endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");
    UPhysicsProvider physicsProvider;
    physicsProvider.SetAssetIdentity("config/UPhysicsProvider", "UPhysicsProvider");
    std::unique_ptr<ecs::Systems> group = physicsProvider.GetSystems(world, *endFrame, pipeline);
    EXPECT_EQ(group->GroupName(), "UPhysicsProvider");
    pipeline.Add(std::move(group));
    pipeline.Add(std::move(endFrame));
    pipeline.Init();
    ecs::Entity e = world.NewEntity();
    e.Get<Triggered>();
    e.Get<Collidied>();
    e.Get<Keep>();
    pipeline.Run();
    EXPECT_FALSE(e.Has<Triggered>());
    EXPECT_FALSE(e.Has<Collidied>());
    EXPECT_TRUE(e.IsAlive());
    pipeline.Destroy();
}

} // namespace
} // namespace wh::game
