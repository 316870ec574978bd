/*
 * Checks the tie between scene objects and entities from both ends. Spawning a ViewElement puts a
 * UnityView on the entity and an EntityRef on the object, then initialises the listed components;
 * from there, destroying the entity or removing its view destroys the object, and contacts are
 * translated into components that name the other object's entity. Scene objects are removed in two
 * stages, inactive at once and gone after the next frame, so several tests run a frame before they
 * look at handles.
 */
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/serial/AssetStore.h"
#include "game/core/EntityTemplates.h"
#include "game/core/PhysicsListeners.h"
#include "game/core/RegisterCoreTypes.h"
#include "game/core/SwitchCameraSignal.h"
#include "game/core/ViewElement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::game {
namespace {

// Counts EntityInit calls on the entity, and elsewhere serves as a plain second component.
struct Marker {
    int Value = 0;
};

// A view component that records the order of its EntityInit call and puts a marker on the entity.
class RecordingViewComponent : public ViewComponent {
public:
    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override {
        Order->push_back(Tag);
        ParentOnScene = parentOnScene;
        ecsWorld.Get<Marker>(ecsEntity).Value += 1;
    }
    // Must point to a list before EntityInit runs, because it is dereferenced without a check.
    std::vector<std::string>* Order = nullptr;
    std::string Tag;
    bool ParentOnScene = false;
};

class SceneBridgeTest : public ::testing::Test {
protected:
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    ecs::World world;
};

TEST_F(SceneBridgeTest, SpawnLinksBothWaysInitialisesComponentsInOrderAndRemovesTheElement) {
    scene::SceneObject& object = runtime.CreateObject("thing");
    std::vector<std::string> order;
    auto& b = object.AddComponent<RecordingViewComponent>();
    auto& a = object.AddComponent<RecordingViewComponent>();
    a.Order = b.Order = &order;
    a.Tag = "a";
    b.Tag = "b";
    auto& element = object.AddComponent<ViewElement>();
    // Listed as a, b although b was added to the object first, so the expected order can only come
    // from this list.
    element._components = {&a, &b};
    ecs::Entity e = world.NewEntity();
    element.Spawn(e, world);
    EXPECT_EQ(order, (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(a.ParentOnScene);
    EXPECT_EQ(e.Get<Marker>().Value, 2);
    ASSERT_TRUE(e.Has<UnityView>());
    EXPECT_EQ(e.Get<UnityView>().SceneObject.Get(), &object);
    EXPECT_EQ(e.Get<UnityView>().Transform.Get(), &object.GetTransform());
    ASSERT_NE(object.GetComponent<EntityRef>(), nullptr);
    EXPECT_EQ(object.GetComponent<EntityRef>()->Entity, e);
    EXPECT_EQ(object.GetComponent<ViewElement>(), nullptr) << "the element removes itself";
    // Called before the next frame, while the removed element can still be reached. The order list
    // staying at 2 shows that nothing was initialised again.
    element.Spawn(world.NewEntity(), world);
    EXPECT_EQ(order.size(), 2u) << "it cannot spawn twice";
    // Carries out the pending removal, which must take the element only and not its object.
    engine.Frame(0.016f);
    EXPECT_NE(object.Handle().Get(), nullptr) << "the object stays";
}

TEST_F(SceneBridgeTest, EmptyComponentSlotIsReportedAndSkipped) {
    scene::SceneObject& object = runtime.CreateObject("broken");
    std::vector<std::string> order;
    auto& a = object.AddComponent<RecordingViewComponent>();
    a.Order = &order;
    a.Tag = "a";
    auto& element = object.AddComponent<ViewElement>();
    // The empty slot comes first, so the test also shows that the components behind it are still
    // initialised.
    element._components = {nullptr, &a};
    LogCapture log;
    element.Spawn(world.NewEntity(), world);
    EXPECT_TRUE(log.Contains("ViewElement on 'broken': _components[0] is empty"));
    EXPECT_EQ(order, (std::vector<std::string>{"a"}));
}

TEST_F(SceneBridgeTest, DestroyingTheEntityDestroysItsSceneObject) {
    scene::SceneObject& object = runtime.CreateObject("player");
    runtime.CreateObject("child", &object);
    object.AddComponent<ViewElement>().Spawn(world.NewEntity(), world);
    // A handle and not a pointer, because it can still be asked after the object is gone and then
    // yields null.
    const scene::ObjectRef handle = object.Handle();
    ecs::Entity e = object.GetComponent<EntityRef>()->Entity;
    e.Destroy();
    EXPECT_FALSE(handle->ActiveInHierarchy()) << "destroyed objects are inactive at once";
    engine.Frame(0.016f);
    EXPECT_EQ(handle.Get(), nullptr);
    // The count is zero because the child went with its parent.
    EXPECT_EQ(runtime.ObjectCount(), 0u);
}

TEST_F(SceneBridgeTest, RemovingUnityViewDestroysTheObjectAndWorldTearDownToo) {
    scene::SceneObject& one = runtime.CreateObject("one");
    scene::SceneObject& two = runtime.CreateObject("two");
    const scene::ObjectRef h1 = one.Handle(), h2 = two.Handle();
    {
        // The inner scope ends this world while the runtime lives on, so the tear-down of its
        // views can be observed afterwards.
        ecs::World local;
        ecs::Entity e1 = local.NewEntity();
        // Set by hand, without a ViewElement: the view component alone is enough to tie the
        // object's life to the entity.
        e1.Get<UnityView>().SceneObject = &one;
        // Gives the entity a second component, so it still holds one when the view is removed and
        // stays alive.
        e1.Get<Marker>();
        e1.Del<UnityView>();
        EXPECT_TRUE(e1.IsAlive());
        // This view is never removed by hand; only the end of the world's scope destroys its
        // object.
        local.NewEntity().Get<UnityView>().SceneObject = &two;
    }
    engine.Frame(0.016f);
    EXPECT_EQ(h1.Get(), nullptr);
    EXPECT_EQ(h2.Get(), nullptr);
}

TEST_F(SceneBridgeTest, LevelTemplatePutsLevelDataWithoutBindingItsObject) {
    scene::SceneObject& object = runtime.CreateObject("level");
    auto& level = object.AddComponent<LevelTemplate>();
    level.LevelData.InitialMoney = 35;
    ecs::Entity e = world.NewEntity();
    level.Spawn(e, world);
    EXPECT_EQ(e.Get<LevelData>().InitialMoney, 35);
    // Unlike a plain ViewElement, this template only hands its data over, so destroying the entity
    // has no view through which to destroy the level object.
    EXPECT_FALSE(e.Has<UnityView>());
    EXPECT_EQ(object.GetComponent<EntityRef>(), nullptr);
}

TEST_F(SceneBridgeTest, CameraTargetAsksCameraZeroToFollowIt) {
    scene::SceneObject& object = runtime.CreateObject("cameraTarget");
    ecs::Entity e = world.NewEntity();
    object.AddComponent<PlayerCameraTargetTemplate>().Spawn(e, world);
    // The spawned entity plus the one that carries the camera request.
    ASSERT_EQ(world.EntityCount(), 2u);
    EXPECT_TRUE(e.Has<UnityView>());
    EXPECT_FALSE(e.Has<SwitchCameraSignal>()) << "the request is an entity of its own";
    ecs::Filter<ecs::Inc<SwitchCameraSignal>> requests(world);
    ASSERT_EQ(requests.Count(), 1);
    const auto& signal = requests.Get1(0);
    EXPECT_EQ(signal.CameraId, 0);
    EXPECT_EQ(signal.Follow.Get(), &object.GetTransform());
    EXPECT_EQ(signal.LookAt.Get(), &object.GetTransform());
}

// Contacts are delivered by the physics world; here they are handed to the listeners directly.
TEST_F(SceneBridgeTest, ContactsReportTheOtherObjectsEntity) {
    scene::SceneObject& self = runtime.CreateObject("self");
    auto& trigger = self.AddComponent<TriggerListener>();
    auto& collision = self.AddComponent<CollisionListener>();
    auto& element = self.AddComponent<ViewElement>();
    element._components = {&trigger, &collision};
    ecs::Entity selfEntity = world.NewEntity();
    element.Spawn(selfEntity, world);

    scene::SceneObject& parent = runtime.CreateObject("car");
    scene::SceneObject& wheel = runtime.CreateObject("wheel", &parent);
    ecs::Entity carEntity = world.NewEntity();
    parent.AddComponent<ViewElement>().Spawn(carEntity, world);
    scene::SceneObject& own = runtime.CreateObject("own", &parent);
    ecs::Entity ownEntity = world.NewEntity();
    own.AddComponent<ViewElement>().Spawn(ownEntity, world);
    scene::SceneObject& stranger = runtime.CreateObject("stranger");

    struct Case {
        scene::SceneObject* Other;
        ecs::Entity Expected;
    };
    // The wheel has no entity and takes the car's; own is a child of the car too, but its own
    // entity wins over the parent's. The stranger comes last on purpose: its null result has to
    // replace the entity left by the case before it.
    const Case cases[] = {
        {&wheel, carEntity}, {&own, ownEntity}, {&parent, carEntity}, {&stranger, ecs::Entity::Null()}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Other->Name());
        trigger.OnTriggerBegin({{}, c.Other});
        scene::CollisionContact contact;
        contact.Other = c.Other;
        contact.Point = {1, 2, 3};
        collision.OnCollisionBegin(contact);
        EXPECT_EQ(selfEntity.Get<Triggered>().Other, c.Expected);
        EXPECT_EQ(selfEntity.Get<Collidied>().Other, c.Expected);
        EXPECT_EQ(selfEntity.Get<Collidied>().Collision.Point, Vector3(1, 2, 3));
    }
}

TEST_F(SceneBridgeTest, SecondContactBeforeTheEndOfTheRunOverwritesTheFirst) {
    scene::SceneObject& self = runtime.CreateObject("self");
    auto& trigger = self.AddComponent<TriggerListener>();
    ecs::Entity selfEntity = world.NewEntity();
    // Binds the listener directly, which is all it needs in order to report; no view is put on the
    // entity.
    trigger.EntityInit(selfEntity, world, true);
    scene::SceneObject& first = runtime.CreateObject("first");
    scene::SceneObject& second = runtime.CreateObject("second");
    ecs::Entity secondEntity = world.NewEntity();
    second.AddComponent<ViewElement>().Spawn(secondEntity, world);
    first.AddComponent<ViewElement>().Spawn(world.NewEntity(), world);
    trigger.OnTriggerBegin({{}, &first});
    trigger.OnTriggerBegin({{}, &second});
    ecs::Filter<ecs::Inc<Triggered>> reports(world);
    ASSERT_EQ(reports.Count(), 1);
    EXPECT_EQ(reports.Get1(0).Other, secondEntity);
}

TEST_F(SceneBridgeTest, ListenerOfADestroyedEntityStaysQuiet) {
    scene::SceneObject& self = runtime.CreateObject("self");
    auto& trigger = self.AddComponent<TriggerListener>();
    ecs::Entity e = world.NewEntity();
    e.Get<Marker>();
    trigger.EntityInit(e, world, true);
    e.Destroy();
    // The listener still remembers the dead entity, and the contact must neither write to it nor
    // create a new one, hence the count of zero.
    trigger.OnTriggerBegin({{}, &self});
    EXPECT_EQ(world.EntityCount(), 0u);
    // Never given an entity or attached to an object, yet a contact with no other object must pass
    // without effect.
    TriggerListener unspawned;
    unspawned.OnTriggerBegin({});
}

TEST_F(SceneBridgeTest, AllocateSpawnsACopyAndLeavesTheOriginal) {
    serial::Registry registry;
    RegisterCoreTypes(registry);
    // Copying an object's components needs to know their registered types, so this comes before
    // Allocate.
    serial::UseForInstantiate(registry);
    scene::SceneObject& original = runtime.CreateObject("Prototype");
    original.GetTransform().SetPosition({1, 2, 3});
    auto& element = original.AddComponent<ViewElement>();
    ecs::Entity e = world.NewEntity();
    element.Allocate(e, world);
    // Undone before the first ASSERT, so an early return cannot leave the global copier set after
    // the local registry is gone.
    scene::SetBehaviourCopier(nullptr);
    ASSERT_TRUE(e.Has<UnityView>());
    scene::SceneObject* copy = e.Get<UnityView>().SceneObject.Get();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &original);
    EXPECT_EQ(copy->GetTransform().Position(), Vector3(1, 2, 3));
    EXPECT_EQ(copy->GetComponent<EntityRef>()->Entity, e);
    // The link goes on the copy only. An original that was bound or lost its element could not
    // serve as a prototype again.
    EXPECT_EQ(original.GetComponent<EntityRef>(), nullptr);
    EXPECT_NE(original.GetComponent<ViewElement>(), nullptr) << "the original can allocate again";
}

} // namespace
} // namespace wh::game
