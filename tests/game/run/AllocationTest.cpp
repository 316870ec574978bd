// Steady frames of the money and wealth pieces allocate nothing on the C++ heap: switchers idling, the
// appearance following money that crosses thresholds back and forth, pickups touched through physics.
#include "engine/anim/Anim.h"
#include "engine/anim/Animator.h"
#include "engine/anim/ParticleEffect.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Transform.h"
#include "engine/serial/AssetStore.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/core/ViewElement.h"
#include "game/run/AppearanceChangeSystem.h"
#include "game/run/HealthCollisionSystem.h"
#include "game/run/RegisterTypes.h"
#include "look/RegisterTypes.h"

#include <gtest/gtest.h>

#include "tests/support/CountAllocations.h"

#include <vector>

namespace wh::game::run {
namespace {

TEST(MoneyAllocation, SteadyFramesOfPickupsAndAppearanceAllocateNothing) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    physics::Install(engine);
    anim::AnimService::Install(engine);
    serial::Registry registry;
    physics::RegisterTypes(registry);
    anim::RegisterTypes(registry);
    render::RegisterTypes(registry);
    look::RegisterTypes(registry);
    RegisterCoreTypes(registry);
    RegisterTypes(registry);
    serial::UseForInstantiate(registry);
    serial::AssetStore store{WH_SOURCE_DIR "/assets", registry};

    ecs::World world;
    ecs::Systems systems{world};
    GameConfig config;
    LevelDataHolder holder;
    systems.Add<HealthCollisionSystem>()
        .Add<AppearanceChangeSystem>()
        .OneFrame<HealthCollisionSignal>()
        .OneFrame<StunEffectSignal>();
    systems.Inject<GameConfig>(config).Inject<LevelDataHolder>(holder);
    systems.Init();
    holder.HealthOnLevel = 100;

    // A player with its five models, crutches, animator and change effect.
    scene::SceneObject& playerObject = runtime.CreateObject("Player");
    PlayerView& view = world.NewEntity().Get<PlayerView>();
    view.CurrentAppearance = -1;
    for (int i = 0; i < 5; ++i)
        view.Visuals.push_back(runtime.CreateObject("Visual", &playerObject).Handle());
    view.Sticks.push_back(runtime.CreateObject("Crutch", &playerObject).Handle());
    view.Animator = &playerObject.AddComponent<anim::Animator>();
    view.ChangeVisualFx = &runtime.CreateObject("Fx", &playerObject).AddComponent<anim::ParticleEffect>();

    // Rows of every money object, and a body that walks through them: the first row before counting starts.
    std::vector<serial::Template*> kinds;
    for (const char* name :
         {"templates/Coin", "templates/MedPack", "templates/Subtractor", "templates/Gate"}) {
        std::string error;
        kinds.push_back(store.LoadTemplate(name, error));
        ASSERT_NE(kinds.back(), nullptr) << error;
    }
    std::vector<scene::SceneObject*> row;
    for (int r = 0; r < 4; ++r) {
        for (serial::Template* t : kinds) {
            scene::SceneObject& copy = scene::Instantiate(*t->Root());
            copy.GetTransform().SetPosition({0, 0, 6.0f * static_cast<float>(row.size()) + 6});
            std::vector<ViewElement*> elements;
            copy.GetComponentsInChildren(elements);
            for (ViewElement* element : elements) element->Spawn(world.NewEntity(), world);
            row.push_back(&copy);
        }
    }
    scene::SceneObject& walker = runtime.CreateObject("Walker");
    walker.AddComponent<physics::Rigidbody>().IsKinematic = true;
    walker.AddComponent<physics::CapsuleCollider>().SetCenter({0, 0.9f, 0});

    const int32_t stages[] = {10, 35, 50, 70, 90, 50, 35, 10};
    auto frame = [&](int i) {
        walker.GetTransform().SetPosition({0, 0, 0.05f * static_cast<float>(i)});
        holder.CurrentHealth = stages[(i / 10) % 8];
        engine.Frame(1.0f / 60);
        systems.Run();
    };
    // Every stage and every kind of contact once, so that lazily built tables exist. The walk takes more
    // than half the row first: the physics world's list of free collider slots, which grows by doubling as
    // the taken objects' triggers switch off, then has room for the rest.
    int i = 0;
    for (; i < 1140; ++i) frame(i);

    testsupport::AllocationCount count;
    for (; i < 2000; ++i) frame(i);
    EXPECT_EQ(count.Stop(), 0);
    systems.Destroy();
}

} // namespace
} // namespace wh::game::run
