// A steady frame of traffic (cars driving, leaving and entering, contacts computed) allocates nothing.
#include "engine/scene/Instantiate.h"
#include "tests/game/hazards/TrafficFixture.h"

#include "tests/support/CountAllocations.h"

namespace wh::game::hazards {
namespace {

using TrafficAllocation = testing::TrafficFixture;

TEST_F(TrafficAllocation, DrivingAndRecyclingCarsAllocatesNothing) {
    serial::AssetStore assets{WH_SOURCE_DIR "/assets", registry};
    std::string error;
    serial::Template* highway = assets.LoadTemplate("templates/Highway", error);
    ASSERT_NE(highway, nullptr) << error;
    scene::SceneObject& shipped = scene::Instantiate(*highway->Root());
    Spawn(shipped);
    scene::SceneObject& dense = MakeHighway({30, 10, 10, 8}, {0, 0, 40});
    Spawn(dense);
    // Beside the road: near the cars, never touched by them.
    MakePlayer({0, 0, 10});

    // Long enough for every car to have been on the road and back in the pool.
    Frames(60 * 20);
    const Highway& h = HighwayOf(dense);
    ASSERT_FALSE(h.CarsOnRoad.empty());
    const physics::Rigidbody* front = h.CarsOnRoad.front().Get();

    testsupport::AllocationCount count;
    Frames(60 * 10);
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_EQ(h.CarsPool.size() + h.CarsOnRoad.size(), 8u);
    EXPECT_NE(h.CarsOnRoad.front().Get(), front) << "cars left and entered while counting";
}

} // namespace
} // namespace wh::game::hazards
