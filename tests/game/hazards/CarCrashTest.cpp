/*
 * Drives real traffic frames to check how a crash stops the cars. A contact with a car leads to
 * Loser on a player that has a ragdoll, and while an entity holds Loser the cars neither move nor
 * enter the road. One test goes the whole way through the physics contact; the other two put Loser
 * on a bare entity by hand. Positions takes the snapshots, in road order, that are compared across
 * a stretch of frames.
 */
#include "tests/game/hazards/TrafficFixture.h"

namespace wh::game::hazards {
namespace {

using haptics::HapticPattern;
using CarCrashTest = testing::TrafficFixture;

// Copies the coordinates, so a snapshot stays as it was while the cars drive on, and two equal
// snapshots mean that the row of cars stands where it stood.
std::vector<Vector3> Positions(const Highway& h) {
    std::vector<Vector3> out;
    for (const auto& car : h.CarsOnRoad) out.push_back(car->GetTransform().Position());
    return out;
}

struct CrashCase {
    const char* Name;
    bool Vibration;
    bool Ragdoll;
    bool Lost;
    std::vector<HapticPattern> Felt;
};

class CarHitTest : public testing::TrafficFixture, public ::testing::WithParamInterface<CrashCase> {};

// The player stands on the highway, 5 units to the right of the crossing, between two cars of the first row:
// the car at 10 drives into it after about 15 frames, and the physics contact reaches the player.
TEST_P(CarHitTest, MarksThePlayerLostAndFreezesTheTraffic) {
    const CrashCase& c = GetParam();
    vibro->SetVibro(c.Vibration);
    haptics::Haptics::ClearRecords();
    scene::SceneObject& root = MakeHighway({30, 10, 10, 8});
    Spawn(root);
    const ecs::Entity player = MakePlayer({5, 0, 0}, c.Ragdoll);
    const Highway& h = HighwayOf(root);
    auto& hub = *playerObject->GetComponent<testing::CrashContact>();

    int frames = 0;
    // Centre to centre the car has 5 units to go, 30 frames at 10/60 a frame, so 60 frames are
    // enough and also end the loop if no contact comes.
    while (hub.Contacts == 0 && frames < 60) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(hub.Contacts, 1) << "the car reached the player";
    EXPECT_GT(frames, 10) << "it drove there";
    // The contact came in before this frame's run, which handled it.
    EXPECT_EQ(player.Has<Loser>(), c.Lost);
    EXPECT_EQ(player.Has<CrashDamageSignal>(), !c.Ragdoll) << "handled signals are removed";
    EXPECT_TRUE(player.Has<DelayRagdollEnable>()) << "left for the ragdoll switch";
    EXPECT_EQ(Felt(), c.Felt);

    const std::vector<Vector3> atCrash = Positions(h);
    const size_t onRoad = h.CarsOnRoad.size();
    // For a car that is not frozen, 120 frames are 20 units of driving.
    Frames(120);
    if (c.Lost) {
        EXPECT_EQ(Positions(h), atCrash) << "every car stands where it was";
        EXPECT_EQ(h.CarsOnRoad.size(), onRoad);
        EXPECT_EQ(hub.Contacts, 1) << "the frozen cars touch the player no more";
    } else {
        EXPECT_NE(Positions(h), atCrash) << "the traffic drives on";
    }
    EXPECT_EQ(Felt(), c.Felt) << "one pulse per knock-out";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CarHitTest,
    ::testing::Values(CrashCase{"VibrationOn", true, true, true, {HapticPattern::Failure}},
                      CrashCase{"VibrationOffLosesWithoutAPulse", false, true, true, {}},
                      CrashCase{"PlayerWithoutARagdollIsNeverHandled", true, false, false, {}}),
    [](const ::testing::TestParamInfo<CrashCase>& param) { return std::string(param.param.Name); });

TEST_F(CarCrashTest, TrafficResumesWhenTheLoserGoesAway) {
    scene::SceneObject& root = MakeHighway({30, 10, 10, 8});
    Spawn(root);
    const Highway& h = HighwayOf(root);
    Frame();
    const ecs::Entity loser = World().NewEntity();
    loser.Get<Loser>();
    const std::vector<Vector3> frozen = Positions(h);
    Frames(30);
    EXPECT_EQ(Positions(h), frozen);
    loser.Del<Loser>();
    Frame();
    ASSERT_EQ(Positions(h).size(), frozen.size());
    // One frame's step, 10/60 of a unit: the 30 frozen frames are not caught up.
    EXPECT_NEAR(glm::distance(Positions(h)[0], frozen[0] + h.DirToDespawnPoint * (10.0f / 60)), 0, 1e-4);
}

TEST_F(CarCrashTest, ALossBeforeTheFirstFillKeepsTheRoadEmpty) {
    scene::SceneObject& root = MakeHighway({30, 10, 10, 8});
    Spawn(root);
    World().NewEntity().Get<Loser>();
    Frames(10);
    const Highway& h = HighwayOf(root);
    // The flag tells a fill that has not run from one that ran and placed no car.
    EXPECT_FALSE(h.CarsSpawned);
    EXPECT_TRUE(h.CarsOnRoad.empty());
}

} // namespace
} // namespace wh::game::hazards
