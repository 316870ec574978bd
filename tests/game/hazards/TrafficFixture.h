// Highway traffic as the game runs it, headless: an EcsStartup whose game group holds the traffic systems at
// their places (the highway, then the car damage), the physics world delivering contacts between frames,
// and level objects spawned through their view elements as the level spawner does.
#pragma once

#include "app/EcsStartup.h"
#include "app/ISystemsProvider.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/ecs/Ecs.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Physics.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/serial/AssetStore.h"
#include "game/core/EntityComponents.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/core/RunComponents.h"
#include "game/core/SharedComponents.h"
#include "game/core/ViewComponents.h"
#include "game/core/ViewElement.h"
#include "game/hazards/CarDamageSystem.h"
#include "game/hazards/CarViewComponent.h"
#include "game/hazards/HighwayComponents.h"
#include "game/hazards/HighwaySystem.h"
#include "game/hazards/HighwayViewComponent.h"
#include "game/hazards/RegisterTypes.h"
#include "services/VibroSettings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wh::game::hazards::testing {

// The game group's traffic part, in its order.
struct TrafficProvider : serial::StoredAsset, app::ISystemsProvider {
    std::unique_ptr<ecs::Systems> GetSystems(ecs::World& world, ecs::Systems& endFrame,
                                             ecs::Systems& mainSystems) override {
        auto group = std::make_unique<ecs::Systems>(world, "WHGame");
        group->Add<HighwaySystem>();
        group->Add<CarDamageSystem>();
        return group;
    }
};

// What the player's contact hub does with a crash obstacle: the other collider's own object names the
// obstacle's entity; the player gets the knock-out request and the ragdoll delay.
class CrashContact : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "CrashContact"; }
    void OnTriggerBegin(const scene::TriggerContact& contact) override {
        const scene::SceneObject* other = contact.Other.Get();
        const EntityRef* ref = other ? other->GetComponent<EntityRef>() : nullptr;
        if (!ref || !ref->Entity.IsAlive() || !Player.IsAlive()) return;
        if (!ref->Entity.Has<CrashObstacle>()) return;
        Player.Get<CrashDamageSignal>();
        Player.Get<DelayRagdollEnable>().Delay = ref->Entity.Get<CrashObstacle>().RagdollDelay;
        ++Contacts;
    }
    ecs::Entity Player;
    int Contacts = 0;
};

struct HighwaySetup {
    float SpawnDistance = 30;
    float DistanceBetweenCars = 10;
    float CarSpeed = 10;
    int Cars = 8;
};

class TrafficFixture : public ::testing::Test {
protected:
    static constexpr float FrameDelta = 1.0f / 60.0f;

    void SetUp() override {
        prefs::Prefs::SetStore(store);
        Random::Seed(11);
        haptics::Haptics::ClearRecords();
        vibro = std::make_unique<services::VibroSettings>();
        vibro->SetVibro(true);
        physics::Install(engine);
        RegisterCoreTypes(registry);
        physics::RegisterTypes(registry);
        render::RegisterTypes(registry);
        RegisterTypes(registry);
        serial::UseForInstantiate(registry);

        runtime.BeginBuild();
        scene::SceneObject& ecs = runtime.CreateObject("EcsStartup");
        startup = &ecs.AddComponent<app::EcsStartup>();
        startup->_systemProviders = {serial::AnyRef{&provider, {}}};
        runtime.EndBuild();
        ASSERT_NE(startup->GetWorld(), nullptr);
    }
    void TearDown() override {
        serial::UseForInstantiate();
        prefs::Prefs::ResetStore();
    }

    ecs::World& World() const { return *startup->GetWorld(); }
    void Frame() { engine.Frame(FrameDelta); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // Gives every view element under `root` an entity, root first and depth first, as the level spawner does.
    void Spawn(scene::SceneObject& root) {
        std::vector<ViewElement*> elements;
        root.GetComponentsInChildren(elements);
        for (ViewElement* element : elements) element->Spawn(World().NewEntity(), World());
    }

    // A highway along +x crossing at `crossing`: its cars are kinematic trigger boxes facing -x, in the pool.
    scene::SceneObject& MakeHighway(const HighwaySetup& setup, const Vector3& crossing = {0, 0, 0}) {
        scene::SceneObject& root = runtime.CreateObject("Highway");
        root.GetTransform().SetPosition(crossing);
        scene::SceneObject& road = runtime.CreateObject("Road", &root);
        scene::SceneObject& pool = runtime.CreateObject("CarsPool", &root);
        scene::SceneObject& onRoad = runtime.CreateObject("CarsOnRoad", &root);
        auto& view = root.AddComponent<HighwayViewComponent>();
        view.CarSpeed = setup.CarSpeed;
        view.DistanceBetweenCars = setup.DistanceBetweenCars;
        view.SpawnDistance = setup.SpawnDistance;
        view.Road = road.Handle();
        view.CarsPoolFolder = &pool;
        view.CarsOnRoadFolder = &onRoad;
        for (int i = 0; i < setup.Cars; ++i) {
            scene::SceneObject& car = runtime.CreateObject("Car" + std::to_string(i), &pool);
            car.SetLayer(8);
            car.GetTransform().SetRotation(glm::angleAxis(glm::radians(-90.0f), Vector3(0, 1, 0)));
            auto& body = car.AddComponent<physics::Rigidbody>();
            body.IsKinematic = true;
            body.UseGravity = false;
            auto& box = car.AddComponent<physics::BoxCollider>();
            box.SetIsTrigger(true);
            box.SetCenter({0, 0.8f, 0});
            box.SetSize({1.9f, 1.6f, 4.2f});
            auto& carView = car.AddComponent<CarViewComponent>();
            car.AddComponent<ViewElement>()._components = {&carView};
            view.CarsPool.push_back(&body);
        }
        root.AddComponent<ViewElement>()._components = {&view};
        return root;
    }

    // The player: a kinematic solid capsule carrying the contact hub's crash path, and its entity.
    ecs::Entity MakePlayer(const Vector3& at, bool withRagdoll = true) {
        scene::SceneObject& player = runtime.CreateObject("Player");
        player.GetTransform().SetPosition(at);
        auto& body = player.AddComponent<physics::Rigidbody>();
        body.IsKinematic = true;
        body.UseGravity = false;
        auto& capsule = player.AddComponent<physics::CapsuleCollider>();
        capsule.SetCenter({0, 0.9f, 0});
        capsule.SetRadius(0.35f);
        capsule.SetHeight(1.8f);
        auto& hub = player.AddComponent<CrashContact>();
        const ecs::Entity entity = World().NewEntity();
        player.AddComponent<EntityRef>().Entity = entity;
        entity.Get<PlayerView>().PlayerObject = &player;
        if (withRagdoll) entity.Get<RagdollComponent>();
        hub.Player = entity;
        playerObject = &player;
        return entity;
    }

    static Highway& HighwayOf(scene::SceneObject& root) {
        return root.GetComponent<EntityRef>()->Entity.Get<Highway>();
    }
    // Distance from the spawn point in the ground plane, as the highway measures it.
    static float Driven(const Highway& h, const scene::Ref<physics::Rigidbody>& car) {
        const Vector3 p = car->GetTransform().Position();
        return glm::distance(Vector3(p.x, h.SpawnPoint.y, p.z), h.SpawnPoint);
    }
    static std::vector<haptics::HapticPattern> Felt() {
        std::vector<haptics::HapticPattern> out;
        for (const auto& r : haptics::Haptics::Records())
            if (r.IsPattern) out.push_back(r.Pattern);
        return out;
    }

    prefs::MemoryStore store;
    std::unique_ptr<services::VibroSettings> vibro;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    serial::Registry registry;
    TrafficProvider provider;
    app::EcsStartup* startup = nullptr;
    scene::SceneObject* playerObject = nullptr;
};

} // namespace wh::game::hazards::testing
