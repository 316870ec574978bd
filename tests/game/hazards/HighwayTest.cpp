#include "tests/game/hazards/TrafficFixture.h"

#include <algorithm>
#include <cmath>

namespace wh::game::hazards {
namespace {

using testing::HighwaySetup;
constexpr float Step = 10.0f / 60.0f; // CarSpeed 10 at 60 frames per second

std::vector<physics::Rigidbody*> Bodies(const std::vector<scene::Ref<physics::Rigidbody>>& cars) {
    std::vector<physics::Rigidbody*> out;
    for (const auto& car : cars) out.push_back(car.Get());
    return out;
}

// Every car is in exactly one list, each under its list's folder: shown on the road, hidden in the pool.
void ExpectEveryCarInOnePlace(const Highway& h, const std::vector<physics::Rigidbody*>& all) {
    ASSERT_EQ(h.CarsPool.size() + h.CarsOnRoad.size(), all.size());
    for (physics::Rigidbody* car : all) {
        const bool onRoad = std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), car) == 1;
        const bool inPool = std::count(h.CarsPool.begin(), h.CarsPool.end(), car) == 1;
        ASSERT_NE(onRoad, inPool) << car->Object().Name();
        const scene::Transform* folder = onRoad ? h.CarsOnRoadFolder.Get() : h.CarsPoolFolder.Get();
        EXPECT_EQ(car->GetTransform().Parent(), folder) << car->Object().Name();
        EXPECT_EQ(car->Object().ActiveInHierarchy(), onRoad) << car->Object().Name();
    }
}

class HighwayTest : public testing::TrafficFixture {
protected:
    // Drives `frames` frames checking that every car is in one place, the cars keep their spacing and none
    // drives past the end. Returns the most cars seen on the road and how many cars entered it again.
    void DriveAndCheck(const Highway& h, const std::vector<physics::Rigidbody*>& all, int frames,
                       size_t& mostOnRoad, int& reentered) {
        std::vector<float> driven(all.size(), 0);
        std::vector<bool> back(all.size(), false);
        for (int f = 0; f < frames; ++f) {
            Frame();
            ExpectEveryCarInOnePlace(h, all);
            for (size_t i = 1; i < h.CarsOnRoad.size(); ++i) {
                const float gap = glm::distance(h.CarsOnRoad[i - 1]->GetTransform().Position(),
                                                h.CarsOnRoad[i]->GetTransform().Position());
                EXPECT_GE(gap, h.DistanceBetweenCars - 1e-3f);
            }
            mostOnRoad = std::max(mostOnRoad, h.CarsOnRoad.size());
            for (size_t i = 0; i < all.size(); ++i) {
                if (std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), all[i]) == 0) continue;
                const float d = Driven(h, all[i]);
                EXPECT_LT(d, h.DistToDespawnPoint);
                if (d < driven[i] - 1) back[i] = true;
                driven[i] = d;
            }
        }
        reentered = static_cast<int>(std::count(back.begin(), back.end(), true));
    }
};

TEST_F(HighwayTest, SpawnPutsAnEmptyHighwayOnItsEntityAlongItsOwnRight) {
    HighwaySetup setup;
    setup.SpawnDistance = 12;
    scene::SceneObject& root = MakeHighway(setup, {5, 0, 40});
    // Turned a quarter to the left: its right points along -z.
    root.GetTransform().SetRotation(glm::angleAxis(glm::radians(90.0f), Vector3(0, 1, 0)));
    root.GetComponent<HighwayViewComponent>()->Road->GetTransform().SetLocalPosition({0, 0, 3});
    Spawn(root);

    const Highway& h = HighwayOf(root);
    const Vector3 road = root.GetComponent<HighwayViewComponent>()->Road->GetTransform().Position();
    EXPECT_NEAR(glm::distance(road, Vector3(5, 0, 40) + Vector3(3, 0, 0)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(h.SpawnPoint, road + Vector3(0, 0, -12)), 0, 1e-4);
    EXPECT_NEAR(glm::distance(h.DirToDespawnPoint, Vector3(0, 0, 1)), 0, 1e-5);
    EXPECT_FLOAT_EQ(h.DistToDespawnPoint, 24);
    EXPECT_FLOAT_EQ(h.CarSpeed, 10);
    EXPECT_FLOAT_EQ(h.DistanceBetweenCars, 10);
    EXPECT_FALSE(h.CarsSpawned);
    EXPECT_EQ(h.CarsPool.size(), 8u);
    EXPECT_TRUE(h.CarsOnRoad.empty());
    EXPECT_FALSE(h.CarsPoolFolder->Object().ActiveSelf()) << "idle cars are hidden";
    for (const auto& car : h.CarsPool) {
        const ecs::Entity e = car->Object().GetComponent<EntityRef>()->Entity;
        EXPECT_TRUE(e.Has<Car>());
        ASSERT_TRUE(e.Has<CrashObstacle>());
        EXPECT_EQ(e.Get<CrashObstacle>().RagdollDelay, 0) << "the ragdoll follows a car crash at once";
    }
}

struct FillCase {
    const char* Name;
    HighwaySetup Setup;
    std::vector<float> Placed; // distances from the spawn point, in road order
};

TEST_F(HighwayTest, FirstFillLaysOutARowShortOfTheEndAndMovesNothing) {
    const std::vector<FillCase> cases = {
        {"8 cars, spawn distance 30, spacing 10", {30, 10, 10, 8}, {0, 10, 20, 30, 40, 50}},
        {"a spawn distance of 0 places no car", {0, 10, 10, 8}, {}},
        {"fewer cars than fit", {30, 10, 10, 4}, {0, 10, 20, 30}},
        {"a row ending on the end point stops short of it", {25, 10, 10, 8}, {0, 10, 20, 30, 40}},
        {"no cars at all", {30, 10, 10, 0}, {}},
    };
    float z = 0;
    for (const FillCase& c : cases) {
        SCOPED_TRACE(c.Name);
        scene::SceneObject& root = MakeHighway(c.Setup, {0, 0, z += 20});
        Spawn(root);
        const Highway& h = HighwayOf(root);
        const std::vector<physics::Rigidbody*> all = Bodies(h.CarsPool);
        Frame();
        EXPECT_TRUE(h.CarsSpawned);
        ASSERT_EQ(h.CarsOnRoad.size(), c.Placed.size());
        for (size_t i = 0; i < c.Placed.size(); ++i) {
            EXPECT_EQ(h.CarsOnRoad[i].Get(), all[i]) << "taken from the pool in its order";
            const Vector3 expected = h.SpawnPoint + h.DirToDespawnPoint * c.Placed[i];
            EXPECT_NEAR(glm::distance(all[i]->GetTransform().Position(), expected), 0, 1e-4) << i;
        }
        ExpectEveryCarInOnePlace(h, all);
        EXPECT_EQ(Bodies(h.CarsPool), std::vector<physics::Rigidbody*>(
                                          all.begin() + static_cast<long>(c.Placed.size()), all.end()));
    }
}

TEST_F(HighwayTest, CarsDriveASixthOfAUnitPerFrameAndTheLastOneLeavesAtTheEnd) {
    scene::SceneObject& root = MakeHighway({30, 10, 10, 8});
    Spawn(root);
    const Highway& h = HighwayOf(root);
    const std::vector<physics::Rigidbody*> all = Bodies(h.CarsPool);
    Frame();                           // the first fill
    physics::Rigidbody* last = all[5]; // placed at 50

    int frames = 0;
    while (std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), last) == 1 && frames < 100) {
        const Vector3 before = all[0]->GetTransform().Position();
        Frame();
        ++frames;
        EXPECT_NEAR(glm::distance(all[0]->GetTransform().Position(), before + h.DirToDespawnPoint * Step), 0,
                    1e-4);
        if (std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), last) == 1) {
            EXPECT_LT(Driven(h, last), 60);
        }
    }
    EXPECT_GE(frames, 60);
    EXPECT_LE(frames, 61);
    EXPECT_GE(Driven(h, last), 60.0f) << "it leaves in the frame its distance reaches the end";
    EXPECT_EQ(h.CarsPool.back().Get(), last) << "back to the end of the pool";
    EXPECT_FALSE(last->Object().ActiveInHierarchy());
    ExpectEveryCarInOnePlace(h, all);

    // The pool's first car enters at the spawn point once the nearest car is more than the spacing away.
    while (std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), all[6]) == 0 && frames < 100) {
        EXPECT_LE(Driven(h, all[0]), 10 + 1e-3f);
        Frame();
        ++frames;
    }
    EXPECT_EQ(h.CarsOnRoad.back().Get(), all[6]);
    EXPECT_NEAR(glm::distance(all[6]->GetTransform().Position(), h.SpawnPoint), 0, 1e-5);
    EXPECT_GT(Driven(h, all[0]), 10);
    EXPECT_LE(Driven(h, all[0]), 10 + Step + 1e-3f);
}

TEST_F(HighwayTest, CarsCycleBetweenPoolAndRoadKeepingTheirSpacing) {
    scene::SceneObject& root = MakeHighway({30, 10, 10, 8});
    Spawn(root);
    const Highway& h = HighwayOf(root);
    const std::vector<physics::Rigidbody*> all = Bodies(h.CarsPool);
    Frame();
    size_t mostOnRoad = 0;
    int cycled = 0;
    DriveAndCheck(h, all, 1200, mostOnRoad, cycled);
    EXPECT_EQ(mostOnRoad, 6u) << "a car leaves in the frame the next one would crowd the road";
    EXPECT_EQ(cycled, 8) << "every car came back to the spawn point at some time";
}

TEST_F(HighwayTest, TwoCarsPastTheEndInOneFrameLeaveOnePerFrameTheLaterFirst) {
    scene::SceneObject& root = MakeHighway({30, 10, 10, 8});
    Spawn(root);
    Highway& h = HighwayOf(root);
    const std::vector<physics::Rigidbody*> all = Bodies(h.CarsPool);
    Frame();
    all[0]->GetTransform().SetPosition(h.SpawnPoint + h.DirToDespawnPoint * 61.0f);
    all[1]->GetTransform().SetPosition(h.SpawnPoint + h.DirToDespawnPoint * 65.0f);
    Frame();
    EXPECT_EQ(std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), all[1]), 0) << "the later one leaves";
    EXPECT_EQ(std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), all[0]), 1);
    Frame();
    EXPECT_EQ(std::count(h.CarsOnRoad.begin(), h.CarsOnRoad.end(), all[0]), 0);
    // The nearest car was at 20 when the two left, so one car came in on the first of those frames.
    EXPECT_EQ(Bodies(h.CarsPool), (std::vector<physics::Rigidbody*>{all[7], all[1], all[0]}));
    ExpectEveryCarInOnePlace(h, all);
}

// Five cars where six fit: the pool is empty whenever the gap at the spawn point opens. That spawn is
// skipped; the gap grows until a car has come back, which then enters at once.
TEST_F(HighwayTest, EmptyPoolAtTheSpawnPointSkipsTheSpawnUntilACarComesBack) {
    scene::SceneObject& root = MakeHighway({30, 10, 10, 5});
    Spawn(root);
    const Highway& h = HighwayOf(root);
    const std::vector<physics::Rigidbody*> all = Bodies(h.CarsPool);
    Frame();
    ASSERT_EQ(h.CarsOnRoad.size(), 5u);
    ASSERT_TRUE(h.CarsPool.empty());

    // The car at 40 reaches the end after 120 frames; in that frame it goes back to the pool and, the gap at
    // the spawn point being wide open, enters again at once.
    int frames = 0;
    bool skipped = false;
    while (Driven(h, all[4]) > 1 && frames < 200) {
        Frame();
        ++frames;
        EXPECT_EQ(h.CarsOnRoad.size(), 5u);
        EXPECT_TRUE(h.CarsPool.empty());
        if (Driven(h, all[4]) > 1 && Driven(h, all[0]) > 10) skipped = true;
    }
    EXPECT_TRUE(skipped) << "the gap opened while the pool was empty";
    EXPECT_GE(frames, 119);
    EXPECT_LE(frames, 121);
    EXPECT_EQ(h.CarsOnRoad.back().Get(), all[4]);
    EXPECT_NEAR(glm::distance(all[4]->GetTransform().Position(), h.SpawnPoint), 0, 1e-5);
    EXPECT_GT(Driven(h, all[0]), 19) << "the gap it came into";

    size_t mostOnRoad = 0;
    int cycled = 0;
    DriveAndCheck(h, all, 1200, mostOnRoad, cycled);
    EXPECT_EQ(mostOnRoad, 5u);
    EXPECT_EQ(cycled, 5) << "every car came back to the spawn point at some time";
}

} // namespace
} // namespace wh::game::hazards
