/*
 * Checks how a physics world takes its settings and how long it stays reachable. The settings
 * tests pass a PhysicsSettings to ApplySettings and read the effect back from the world, from the
 * engine's clock and from the captured log. The lifetime tests build their own engines instead of
 * using the fixture, because they control when engines and worlds begin and end. The current world
 * is found through process-wide state, so those tests depend on no other engine being alive.
 */
#include "PhysicsFixture.h"
#include "engine/core/Engine.h"

#include "engine/core/Log.h"

#include <memory>

namespace wh::physics::test {
namespace {

TEST_F(PhysicsFixture, SettingsSetGravityTheFixedStepAndTheLayerMatrix) {
    PhysicsSettings settings;
    settings.Gravity = {0, -20, 0};
    settings.FixedTimestep = 0.01f;
    // The pair 3, 3 switches off contact within a single layer.
    settings.IgnoredLayerPairs = {{8, 9}, {3, 3}};
    world.ApplySettings(settings);
    EXPECT_EQ(world.Gravity().y, -20);
    EXPECT_EQ(engine.Time().FixedDeltaTime, 0.01f);
    EXPECT_FALSE(world.LayersMeet(8, 9));
    // A pair is given in one order but must hold in both.
    EXPECT_FALSE(world.LayersMeet(9, 8));
    EXPECT_FALSE(world.LayersMeet(3, 3));
    // Layers 3 and 8 each appear in a pair, but not together, so they still meet.
    EXPECT_TRUE(world.LayersMeet(3, 8));
    // A layer below the range is answered with false instead of being used as an index.
    EXPECT_FALSE(world.LayersMeet(-1, 0));
}

// Two engines in one process (tests, tools) may end in either order; 'current' is the newest live engine's
// world, and a world belongs to its engine alone.
TEST(PhysicsWorldLifetime, CurrentIsTheNewestLiveEnginesWorldWhateverOrderTheyEnd) {
    // An engine left over from another test would make every lookup below ambiguous.
    ASSERT_EQ(Engine::FindCurrentService<PhysicsWorld>(), nullptr);
    for (bool olderFirst : {true, false}) {
        SCOPED_TRACE(olderFirst);
        auto older = std::make_unique<Engine>();
        PhysicsWorld& olderWorld = Install(*older);
        auto newer = std::make_unique<Engine>();
        // The lookup asks the newest engine only and does not fall back to the older one's world.
        EXPECT_EQ(Engine::FindCurrentService<PhysicsWorld>(), nullptr)
            << "the newest engine has no world of its own";
        PhysicsWorld& newerWorld = Install(*newer);
        EXPECT_EQ(Engine::FindCurrentService<PhysicsWorld>(), &newerWorld);
        if (olderFirst) {
            older.reset();
            EXPECT_EQ(Engine::FindCurrentService<PhysicsWorld>(), &newerWorld);
        } else {
            newer.reset();
            EXPECT_EQ(Engine::FindCurrentService<PhysicsWorld>(), &olderWorld);
        }
        // One of the two pointers is already empty here, and resetting it again does nothing, so
        // both orders share this ending.
        older.reset();
        newer.reset();
        EXPECT_EQ(Engine::FindCurrentService<PhysicsWorld>(), nullptr) << "no destroyed world is handed on";
    }
}

// A world made after colliders were enabled takes them in; a world that ends lets go of its members, which
// may then be switched off or destroyed without reaching into it.
TEST(PhysicsWorldLifetime, AWorldTakesInEarlierMembersAndLetsGoOfThemWhenItEnds) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    scene::SceneObject& crate = runtime.CreateObject("Crate");
    auto& box = crate.AddComponent<BoxCollider>();
    auto& body = crate.AddComponent<Rigidbody>();
    crate.AddComponent<DistanceJoint>();
    EXPECT_FALSE(box.InWorld()) << "no world to join yet";
    {
        // The scope ends the world while the engine, the crate and its components live on.
        PhysicsWorld world;
        EXPECT_TRUE(box.InWorld());
        EXPECT_TRUE(body.InWorld());
        // The joint on the crate counts neither as a collider nor as a body.
        EXPECT_EQ(world.ColliderCount(), 1u);
        EXPECT_EQ(world.BodyCount(), 1u);
    }
    EXPECT_FALSE(box.InWorld());
    EXPECT_FALSE(body.InWorld());
    box.SetEnabled(false);
    runtime.DestroyImmediate(crate); // asan: nothing touches the ended world
}

TEST_F(PhysicsFixture, BadSettingsAreReportedWithTheAssetAndField) {
    LogCapture log;
    PhysicsSettings settings;
    settings.SetAssetIdentity("config/PhysicsSettings", "PhysicsSettings");
    settings.FixedTimestep = 0;
    settings.IgnoredLayerPairs = {{1, 2}, {4, 40}};
    world.ApplySettings(settings);
    EXPECT_TRUE(log.Contains(
        "PhysicsSettings \"PhysicsSettings\": /IgnoredLayerPairs/1: expected layers 0..31, got 4 and 40"));
    EXPECT_TRUE(log.Contains("FixedTimestep: expected a duration above 0, got 0"));
    // The refused 0 does not reach the clock, whose step stays at 0.02.
    EXPECT_EQ(engine.Time().FixedDeltaTime, 0.02f);
    // One bad pair does not discard the list: the valid pair beside it is still applied.
    EXPECT_FALSE(world.LayersMeet(1, 2));
    EXPECT_TRUE(world.LayersMeet(4, 4));
}

// Both objects sit at the origin, where a sphere of radius 0.5 and a unit box overlap, so only the
// layer can keep them from meeting.
TEST_F(PhysicsFixture, ObjectOnALayerOutsideTheMatrixMeetsNothingAndIsReportedOnce) {
    LogCapture log;
    scene::SceneObject& player = Make("Player", {0, 0, 0});
    Body(player, true);
    Sphere(player, 0.5f);
    Record(player);
    scene::SceneObject& odd = Make("Odd", {0, 0, 0});
    odd.SetLayer(40);
    Box(odd, {1, 1, 1}, true);
    StepFrame();
    // A second frame shows that the warning is not repeated each step.
    StepFrame();
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Contains("\"Odd\" is on layer 40"));
}

} // namespace
} // namespace wh::physics::test
