// The shipped levels' highways: where they cross the road, whether their pools suffice and whether a player
// at the slowest walking speed fits through their gaps; and their traffic driving in the running game.
#include "GameTestSupport.h"
#include "engine/core/Engine.h"

#include "engine/scene/Instantiate.h"
#include "engine/serial/AssetStore.h"
#include "game/core/GameConfig.h"
#include "game/hazards/HighwayComponents.h"
#include "game/hazards/HighwayViewComponent.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace wh::game {
namespace {

using TrafficLevelsTest = testing::GameFixture;

// Measures each highway of the level templates against the road and the slowest walker, then runs
// the game and follows one car. The first test needs no running level: it loads each template,
// instantiates it and works on geometry and pool sizes alone. The second waits until the level's
// highway is an entity and compares a car's real movement with its direction, speed and the frame
// time.
constexpr float RoadHalfWidth = 3;
constexpr float PlayerWidth = 0.7f;

TEST_F(TrafficLevelsTest, EveryLevelHasAHighwayAcrossItsRoadThatAWalkerCanPass) {
    serial::AssetStore assets{std::string(WH_SOURCE_DIR) + "/assets", serial::Registry::Global()};
    std::string error;
    const GameConfig* config = assets.LoadAs<GameConfig>("config/GameConfig", error);
    ASSERT_NE(config, nullptr) << error;
    // An empty list would make min_element return the end, which must not be dereferenced below.
    ASSERT_FALSE(config->ForwardSpeedMults.empty());
    const float slowest = config->ForwardMoveSpeed * *std::min_element(config->ForwardSpeedMults.begin(),
                                                                       config->ForwardSpeedMults.end());

    for (const char* level : {"levels/Level01", "levels/Level02"}) {
        SCOPED_TRACE(level);
        serial::Template* t = assets.LoadTemplate(level, error);
        ASSERT_NE(t, nullptr) << error;
        scene::SceneObject& root = scene::Instantiate(*t->Root());
        scene::SceneObject* roadObject = root.FindChild("Road");
        ASSERT_NE(roadObject, nullptr);
        const auto* road = roadObject->GetComponent<spline::SplinePath>();
        ASSERT_NE(road, nullptr);
        std::vector<hazards::HighwayViewComponent*> highways;
        root.GetComponentsInChildren(highways);
        ASSERT_GE(highways.size(), 1u);

        for (const hazards::HighwayViewComponent* h : highways) {
            SCOPED_TRACE(h->Object().Name());
            ASSERT_TRUE(h->Road);
            const Vector3 crossing = h->Road->GetTransform().Position();
            // A closest fraction exists however far away the crossing lies, so the distance check
            // that follows is what proves that it is on the road.
            const float along = road->ClosestFraction(crossing);
            EXPECT_LT(glm::distance(road->EvaluatePosition(along), crossing), 1.0f) << "crosses on the road";
            EXPECT_GT(along, 0.2f) << "far enough from the start to be seen coming";
            EXPECT_LT(along, 0.9f);
            const Vector3 axis = h->GetTransform().Right();
            // For unit vectors the dot product is the cosine of the angle between them, so 0.3
            // allows about 17 degrees off a right angle. The absolute value accepts traffic from
            // either side.
            EXPECT_LT(std::abs(glm::dot(axis, road->EvaluateTangent(along))), 0.3f) << "runs across the road";

            ASSERT_FALSE(h->CarsPool.empty());
            // The first car stands for the whole pool in the size checks.
            const physics::Rigidbody* car = h->CarsPool.front().Get();
            ASSERT_NE(car, nullptr);
            const auto* box = car->Object().GetComponent<physics::BoxCollider>();
            ASSERT_NE(box, nullptr);
            const float carLength = box->Size().z, carWidth = box->Size().x;
            // Half the length is added because the position is the car's middle: a car 4 long must
            // appear more than 5 from the road's centre.
            EXPECT_GT(h->SpawnDistance, RoadHalfWidth + carLength / 2) << "cars appear off the road";
            // Traffic covers the spawn distance on both sides. With a distance of 20 and a spacing
            // of 8 that is 40 / 8 = 5, so the pool needs at least 6 cars.
            EXPECT_GT(static_cast<float>(h->CarsPool.size()), 2 * h->SpawnDistance / h->DistanceBetweenCars)
                << "more cars than fit on the road at the spacing";
            // The time a point of the highway stays clear against the time a walker at the slowest speed
            // needs to cross a car's lane, with room to spare for steering into the gap.
            ASSERT_GT(h->CarSpeed, 0);
            // With a spacing of 12, a length of 4 and a speed of 5 the gap lasts (12 - 4 - 0.7) /
            // 5 = 1.46 seconds. A car 2 wide takes a walker at speed 8 (2 + 0.7) / 8, about 0.34
            // seconds, and three times that is about 1.01, so such a highway passes.
            const float clear = (h->DistanceBetweenCars - carLength - PlayerWidth) / h->CarSpeed;
            const float crossTime = (carWidth + PlayerWidth) / slowest;
            EXPECT_GT(clear, 3 * crossTime);
        }
    }
}

TEST_F(TrafficLevelsTest, TrafficOfTheFirstLevelDrivesInTheRunningGame) {
    ASSERT_TRUE(Engine::CurrentService<scene::SceneManager>().LoadSceneNow(0));
    ecs::World* world = nullptr;
    int highways = 0;
    for (int i = 0; i < 60 * 5 && highways == 0; ++i) {
        Frame();
        // Asked anew each frame, because there is no world until the game scene has started.
        world = World();
        if (world) highways = ecs::Filter<ecs::Inc<hazards::Highway>>(*world).Count();
    }
    ASSERT_EQ(highways, 1);
    ecs::Filter<ecs::Inc<hazards::Highway>> filter(*world);
    Frame();
    const hazards::Highway& h = filter.Get1(0);
    ASSERT_TRUE(h.CarsSpawned);
    ASSERT_FALSE(h.CarsOnRoad.empty());
    const Vector3 before = h.CarsOnRoad.front()->GetTransform().Position();
    for (int i = 0; i < 30; ++i) Frame();
    const Vector3 after = h.CarsOnRoad.front()->GetTransform().Position();
    // Whole positions are compared, so a wrong direction fails as well as a wrong speed. The front
    // car must be the same one at both readings, so it has to stay on the road for these 30
    // frames.
    EXPECT_NEAR(glm::distance(after, before + h.DirToDespawnPoint * (h.CarSpeed * 30 * FrameDelta)), 0, 1e-3)
        << "driven by the frame time, on the tap-to-start screen too";
}

} // namespace
} // namespace wh::game
