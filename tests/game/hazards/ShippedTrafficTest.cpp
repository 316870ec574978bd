/*
 * Loads the car and highway templates from the asset folder, spawns them into the headless traffic
 * world and checks what comes out. Instance turns a template into a scene object, Spawn gives its
 * view elements entities, and the tests then reach those entities through EntityRef, so Spawn has
 * to come first. The highway test goes on to run frames until a car hits a waiting player.
 */
#include "engine/scene/Instantiate.h"
#include "tests/game/hazards/TrafficFixture.h"

#include <algorithm>

namespace wh::game::hazards {
namespace {

class ShippedTrafficTest : public testing::TrafficFixture {
protected:
    scene::SceneObject& Instance(const char* address) {
        std::string error;
        serial::Template* t = assets.LoadTemplate(address, error);
        EXPECT_NE(t, nullptr) << error;
        return scene::Instantiate(*t->Root());
    }
    // The base class has constructed registry by now, but SetUp fills it later, so templates are
    // loaded from test bodies and not during construction.
    serial::AssetStore assets{WH_SOURCE_DIR "/assets", registry};
};

TEST_F(ShippedTrafficTest, CarIsAKinematicTriggerOnTheTrafficLayerPaintedInOneOfItsColours) {
    std::vector<const render::Material*> colours;
    // One car cannot show variety, so twelve are spawned and their paints collected.
    for (int i = 0; i < 12; ++i) {
        scene::SceneObject& car = Instance("templates/Car");
        Spawn(car);
        const EntityRef* ref = car.GetComponent<EntityRef>();
        ASSERT_NE(ref, nullptr) << "the collider's own object names the car's entity";
        EXPECT_TRUE(ref->Entity.Has<Car>());
        EXPECT_TRUE(ref->Entity.Has<CrashObstacle>());
        EXPECT_EQ(car.Layer(), 12);
        const auto* body = car.GetComponent<physics::Rigidbody>();
        ASSERT_NE(body, nullptr);
        EXPECT_TRUE(body->IsKinematic);
        EXPECT_FALSE(body->UseGravity);
        const auto* box = car.GetComponent<physics::BoxCollider>();
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->IsTrigger());
        const auto* view = car.GetComponent<CarViewComponent>();
        ASSERT_NE(view, nullptr);
        ASSERT_GT(view->Materials.size(), 1u);
        const render::Material* paint = view->Renderer->SharedMaterial.Get();
        ASSERT_NE(paint, nullptr);
        // Materials are compared by pointer, and a count of exactly 1 also rejects a list that
        // holds the chosen paint twice.
        EXPECT_EQ(std::count_if(view->Materials.begin(), view->Materials.end(),
                                [&](const auto& m) { return m.Get() == paint; }),
                  1);
        colours.push_back(paint);
        std::vector<render::MeshRenderer*> parts;
        car.GetComponentsInChildren(parts);
        EXPECT_GE(parts.size(), 10u) << "body, cabin, windows, lights and wheels";
    }
    // std::unique drops only neighbouring duplicates, hence the sort. Paints A, B, A become A, A,
    // B and count as 2, which fails; a third colour is needed.
    std::sort(colours.begin(), colours.end());
    EXPECT_GT(std::unique(colours.begin(), colours.end()) - colours.begin(), 2)
        << "the cars differ in colour";
}

TEST_F(ShippedTrafficTest, HighwayFillsItsRoadWithCarsThatKnockOutAPlayer) {
    scene::SceneObject& root = Instance("templates/Highway");
    root.GetTransform().SetPosition({0, 0, 20});
    Spawn(root);
    const Highway& h = HighwayOf(root);
    ASSERT_GE(h.CarsPool.size(), 1u);
    // With a 60 unit drive and a spacing of 10, for example, 6 cars would fail and 7 pass.
    EXPECT_GT(static_cast<float>(h.CarsPool.size()), h.DistToDespawnPoint / h.DistanceBetweenCars)
        << "more cars than fit on the road at the spacing";
    EXPECT_GT(h.DistToDespawnPoint / 2, 3 + 2.2f) << "cars enter and leave off the main road";
    EXPECT_FALSE(h.CarsPoolFolder->Object().ActiveSelf());
    for (const auto& car : h.CarsPool) {
        ASSERT_TRUE(car);
        EXPECT_TRUE(car->Object().GetComponent<EntityRef>()->Entity.Has<CrashObstacle>());
    }

    // A player waiting at the crossing, on the main road, is hit by the first car that comes by.
    const ecs::Entity player = MakePlayer({0, 0, 20});
    int frames = 0;
    // The limit is 1200 frames of 1/60 s, or 20 seconds, so a car that never arrives fails the
    // test instead of hanging it.
    while (!player.Has<Loser>() && frames < 60 * 20) {
        Frame();
        ++frames;
    }
    EXPECT_TRUE(player.Has<Loser>());
    // Equality with a one-element list means the hit is felt once, with no other pattern beside
    // it.
    EXPECT_EQ(Felt(), std::vector<haptics::HapticPattern>{haptics::HapticPattern::Failure});
}

} // namespace
} // namespace wh::game::hazards
