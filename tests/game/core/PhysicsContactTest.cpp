/*
 * Runs real physics steps and checks what a trigger contact leaves on the listening entity. A
 * frame moves the engine on, the physics world finds overlaps and calls the listener, and the
 * listener writes a Triggered component naming the other side's entity and collider. Objects must
 * be spawned through their ViewElement before the frame, since that is what ties them to entities.
 */
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "game/core/PhysicsListeners.h"
#include "game/core/ViewElement.h"

#include <gtest/gtest.h>

namespace wh::game {
namespace {

// Contacts as the physics world delivers them, between frames.
class PhysicsContactTest : public ::testing::Test {
protected:
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    physics::PhysicsWorld& physicsWorld = physics::Install(engine);
    // Declared after the engine so that it is destroyed first: tearing down a world also destroys
    // the scene objects bound to its entities.
    ecs::World world;

    // A kinematic box at the origin with a trigger listener, spawned on its own entity.
    ecs::Entity SpawnListeningPlayer(scene::SceneObject*& object) {
        scene::SceneObject& player = runtime.CreateObject("Player");
        // Kinematic, so gravity cannot move the player and its position is only what the test
        // sets.
        player.AddComponent<physics::Rigidbody>().IsKinematic = true;
        player.AddComponent<physics::BoxCollider>();
        auto& listener = player.AddComponent<TriggerListener>();
        auto& element = player.AddComponent<ViewElement>();
        // Filled before Spawn, which walks this list to tell the listener its entity.
        element._components = {&listener};
        ecs::Entity entity = world.NewEntity();
        element.Spawn(entity, world);
        object = &player;
        return entity;
    }
};

TEST_F(PhysicsContactTest, TriggerOnTheChildOfABoundObjectReportsTheParentsEntity) {
    scene::SceneObject* player = nullptr;
    ecs::Entity playerEntity = SpawnListeningPlayer(player);

    scene::SceneObject& coin = runtime.CreateObject("Coin");
    coin.GetTransform().SetPosition({0, 0, 3});
    scene::SceneObject& pickup = runtime.CreateObject("PickupZone", &coin);
    // The collider sits on the child, while only the parent coin is bound to an entity, so the
    // report has to climb from PickupZone to Coin.
    auto& zone = pickup.AddComponent<physics::SphereCollider>();
    zone.SetIsTrigger(true);
    ecs::Entity coinEntity = world.NewEntity();
    coin.AddComponent<ViewElement>().Spawn(coinEntity, world);

    engine.Frame(0.02f);
    EXPECT_FALSE(playerEntity.Has<Triggered>());
    // From 3 units away to 0.2, which makes the shapes overlap in the next step.
    player->GetTransform().SetPosition({0, 0, 2.8f});
    engine.Frame(0.02f);
    ASSERT_TRUE(playerEntity.Has<Triggered>());
    EXPECT_EQ(playerEntity.Get<Triggered>().Other, coinEntity);
    EXPECT_EQ(playerEntity.Get<Triggered>().Collider.Get(), &zone);
}

TEST_F(PhysicsContactTest, TwoTriggersBeginningInOneStepLeaveOneReportOfTheLaterContact) {
    scene::SceneObject* player = nullptr;
    ecs::Entity playerEntity = SpawnListeningPlayer(player);

    // Both pickups overlap the player from the first step on; the second is registered later.
    ecs::Entity pickups[2];
    physics::SphereCollider* zones[2];
    for (int i = 0; i < 2; ++i) {
        scene::SceneObject& pickup = runtime.CreateObject(i == 0 ? "Coin" : "Diamond");
        pickup.GetTransform().SetPosition({i == 0 ? 0.3f : -0.3f, 0, 0});
        zones[i] = &pickup.AddComponent<physics::SphereCollider>();
        zones[i]->SetIsTrigger(true);
        pickups[i] = world.NewEntity();
        pickup.AddComponent<ViewElement>().Spawn(pickups[i], world);
    }

    engine.Frame(0.02f);
    ecs::Filter<ecs::Inc<Triggered>> reports(world);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.GetEntity(0), playerEntity);
    // An entity holds one Triggered at most, so the second contact overwrites the first.
    EXPECT_EQ(reports.Get1(0).Other, pickups[1]);
    EXPECT_EQ(reports.Get1(0).Collider.Get(), zones[1]);
}

} // namespace
} // namespace wh::game
