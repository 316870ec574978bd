// Each registered field, read from a small file through the real registrations and the real reader, must
// land in the member it names: every value is distinct, so a field registered against the wrong member
// fails here.
#include "app/RegisterTypes.h"
#include "app/EcsStartup.h"
#include "app/FPSLocker.h"
#include "app/Installers.h"
#include "app/MonoContainer.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/DistanceJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/spline/Spline.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace wh::app {
namespace {

void RegisterEverything(serial::Registry& r) {
    app::RegisterTypes(r);
    physics::RegisterTypes(r);
    spline::RegisterTypes(r);
    camera::RegisterTypes(r);
}

// A temp asset folder, a store over it and a registry with every module registered twice (registering
// again must change nothing).
class RegisterTypesTest : public ::testing::Test {
protected:
    RegisterTypesTest() {
        RegisterEverything(registry);
        RegisterEverything(registry);
        root = std::filesystem::temp_directory_path() /
               ("wh_register_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets");
        store = std::make_unique<serial::AssetStore>((root / "assets").string(), registry);
    }
    ~RegisterTypesTest() override {
        store.reset();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = root / "assets" / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    // Reads `objects` (the text of an "objects" list) as a scene; objects are inactive so that no module
    // service is needed. Fails the test on a read error.
    scene::Scene& ReadScene(const std::string& objects) {
        Write("levels/Case.json", "{\"objects\": [" + objects + "]}");
        std::string error;
        EXPECT_TRUE(store->ReadScene("levels/Case.json", scene, error)) << error;
        return scene;
    }
    scene::SceneObject& Object(const std::string& name) {
        for (scene::SceneObject* o : scene.Roots())
            if (o->Name() == name) return *o;
        ADD_FAILURE() << "no object " << name;
        return *scene.Roots().at(0);
    }

    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    serial::Registry registry;
    std::filesystem::path root;
    std::unique_ptr<serial::AssetStore> store;
    scene::Scene scene{"Case", -1};
};

void ExpectVec(const Vector3& v, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

// One component per case: its object's text and what its members must hold after the read.
struct ComponentCase {
    const char* Type;
    std::string Object; // one entry of the "objects" list, named after Type
    std::function<void(scene::SceneObject& o)> Check;
};

std::vector<ComponentCase> ComponentCases() {
    return {
        {"FPSLocker",
         R"({"id": 1, "name": "FPSLocker", "active": false,
             "components": [{"type": "FPSLocker", "_targetFPS": 47, "_lockInEditor": false}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<FPSLocker>();
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->_targetFPS, 47);
             EXPECT_FALSE(c->_lockInEditor);
         }},
        {"BoxCollider",
         R"({"id": 2, "name": "BoxCollider", "active": false, "components": [{"type": "BoxCollider",
             "Center": [1.5, 2.5, 3.5], "IsTrigger": true, "Size": [4.5, 5.5, 6.5]}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<physics::BoxCollider>();
             ASSERT_NE(c, nullptr);
             ExpectVec(c->Center, 1.5f, 2.5f, 3.5f, "Center");
             EXPECT_TRUE(c->IsTrigger);
             ExpectVec(c->Size, 4.5f, 5.5f, 6.5f, "Size");
         }},
        {"SphereCollider",
         R"({"id": 3, "name": "SphereCollider", "active": false, "components": [{"type": "SphereCollider",
             "Center": [7.25, 8.25, 9.25], "IsTrigger": true, "Radius": 2.75}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<physics::SphereCollider>();
             ASSERT_NE(c, nullptr);
             ExpectVec(c->Center, 7.25f, 8.25f, 9.25f, "Center");
             EXPECT_TRUE(c->IsTrigger);
             EXPECT_FLOAT_EQ(c->Radius, 2.75f);
         }},
        {"CapsuleCollider",
         R"({"id": 4, "name": "CapsuleCollider", "active": false, "components": [{"type": "CapsuleCollider",
             "Center": [0.5, 0.75, 0.125], "IsTrigger": true, "Radius": 0.375, "Height": 3.5, "Direction": "Z"}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<physics::CapsuleCollider>();
             ASSERT_NE(c, nullptr);
             ExpectVec(c->Center, 0.5f, 0.75f, 0.125f, "Center");
             EXPECT_TRUE(c->IsTrigger);
             EXPECT_FLOAT_EQ(c->Radius, 0.375f);
             EXPECT_FLOAT_EQ(c->Height, 3.5f);
             EXPECT_EQ(c->Direction, physics::CapsuleDirection::Z);
         }},
        {"Rigidbody",
         R"({"id": 5, "name": "Rigidbody", "active": false, "components": [{"type": "Rigidbody",
             "Mass": 12.5, "IsKinematic": true, "UseGravity": false, "Velocity": [1, -2, 3]}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<physics::Rigidbody>();
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->Mass, 12.5f);
             EXPECT_TRUE(c->IsKinematic);
             EXPECT_FALSE(c->UseGravity);
             ExpectVec(c->Velocity, 1, -2, 3, "Velocity");
         }},
        {"DistanceJoint",
         R"({"id": 6, "name": "DistanceJoint", "active": false, "components": [{"type": "DistanceJoint",
             "ConnectedBody": {"ref": 5}, "Anchor": [0.1, 0.2, 0.3], "ConnectedAnchor": [0.4, 0.5, 0.6],
             "Distance": 4.25, "EnableCollision": true}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<physics::DistanceJoint>();
             ASSERT_NE(c, nullptr);
             ASSERT_NE(c->ConnectedBody.Get(), nullptr);
             EXPECT_EQ(c->ConnectedBody->Object().Name(), "Rigidbody");
             ExpectVec(c->Anchor, 0.1f, 0.2f, 0.3f, "Anchor");
             ExpectVec(c->ConnectedAnchor, 0.4f, 0.5f, 0.6f, "ConnectedAnchor");
             EXPECT_FLOAT_EQ(c->Distance, 4.25f);
             EXPECT_TRUE(c->EnableCollision);
         }},
        {"SplinePath",
         R"({"id": 7, "name": "SplinePath", "active": false, "components": [{"type": "SplinePath",
             "Points": [[1, 2, 3], [4, 5, 6]], "SamplesPerSegment": 23}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<spline::SplinePath>();
             ASSERT_NE(c, nullptr);
             ASSERT_EQ(c->Points.size(), 2u);
             ExpectVec(c->Points[1], 4, 5, 6, "Points[1]");
             EXPECT_EQ(c->SamplesPerSegment, 23);
         }},
        {"SplineFollower",
         R"({"id": 8, "name": "SplineFollower", "active": false, "components": [{"type": "SplineFollower",
             "Spline": {"ref": 7}, "Follow": false, "FollowSpeed": 3.25, "MotionOffset": [0.5, 1.5],
             "StartPosition": 0.625, "ApplyRotation": false}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<spline::SplineFollower>();
             ASSERT_NE(c, nullptr);
             ASSERT_NE(c->Spline.Get(), nullptr);
             EXPECT_EQ(c->Spline->Object().Name(), "SplinePath");
             EXPECT_FALSE(c->Follow);
             EXPECT_FLOAT_EQ(c->FollowSpeed, 3.25f);
             EXPECT_FLOAT_EQ(c->MotionOffset.x, 0.5f);
             EXPECT_FLOAT_EQ(c->MotionOffset.y, 1.5f);
             EXPECT_FLOAT_EQ(c->StartPosition, 0.625f);
             EXPECT_FALSE(c->ApplyRotation);
         }},
        {"Camera",
         R"({"id": 9, "name": "Camera", "active": false, "components": [{"type": "Camera",
             "FieldOfView": 41, "NearClip": 0.7, "FarClip": 333, "ClearColor": [0.1, 0.2, 0.3, 0.4],
             "MainCamera": false}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<camera::Camera>();
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->FieldOfView, 41);
             EXPECT_FLOAT_EQ(c->NearClip, 0.7f);
             EXPECT_FLOAT_EQ(c->FarClip, 333);
             EXPECT_FLOAT_EQ(c->ClearColor.R, 0.1f);
             EXPECT_FLOAT_EQ(c->ClearColor.A, 0.4f);
             EXPECT_FALSE(c->MainCamera);
         }},
        {"VirtualCamera",
         R"({"id": 10, "name": "VirtualCamera", "active": false, "components": [{"type": "VirtualCamera",
             "Priority": 17, "Follow": {"ref": 5}, "LookAt": {"ref": 7}, "FollowOffset": [2, 3, -4],
             "Space": "World", "PositionDamping": 0.55, "AimDamping": 0.65, "FieldOfView": 52}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<camera::VirtualCamera>();
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->Priority, 17);
             ASSERT_NE(c->Follow.Get(), nullptr);
             EXPECT_EQ(c->Follow->Object().Name(), "Rigidbody");
             ASSERT_NE(c->LookAt.Get(), nullptr);
             EXPECT_EQ(c->LookAt->Object().Name(), "SplinePath");
             ExpectVec(c->FollowOffset, 2, 3, -4, "FollowOffset");
             EXPECT_EQ(c->Space, camera::OffsetSpace::World);
             EXPECT_FLOAT_EQ(c->PositionDamping, 0.55f);
             EXPECT_FLOAT_EQ(c->AimDamping, 0.65f);
             EXPECT_FLOAT_EQ(c->FieldOfView, 52);
         }},
        {"CameraBrain",
         R"({"id": 11, "name": "CameraBrain", "active": false,
             "components": [{"type": "CameraBrain", "DefaultBlend": 2.25}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<camera::CameraBrain>();
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->DefaultBlend, 2.25f);
         }},
    };
}

TEST_F(RegisterTypesTest, EveryComponentFieldLandsInItsMember) {
    const std::vector<ComponentCase> cases = ComponentCases();
    std::string objects;
    for (const ComponentCase& c : cases) objects += (objects.empty() ? "" : ",") + c.Object;
    ReadScene(objects);
    for (const ComponentCase& c : cases) {
        SCOPED_TRACE(c.Type);
        c.Check(Object(c.Type));
    }
}

TEST_F(RegisterTypesTest, ContainerInstallerAndStartupReferencesLandInTheirLists) {
    Write("config/Installer.json",
          R"({"type": "SOInstaller", "_components": [{"asset": "config/Settings"}]})");
    Write("config/Settings.json", R"({"type": "PhysicsSettings"})");
    ReadScene(R"({"id": 1, "name": "Holder", "active": false, "components": [
                    {"type": "MonoInstaller", "_monoBehaviours": [{"ref": 2}],
                     "_scriptableObjects": [{"asset": "config/Settings"}]},
                    {"type": "EcsStartup", "_systemProviders": [{"asset": "config/Settings"}],
                     "_fixedUpdateSystemProviders": [{"ref": 2, "component": "FPSLocker"}, null]}]},
                 {"id": 2, "name": "Locker", "active": false, "components": [{"type": "FPSLocker"}]},
                 {"id": 3, "name": "Top", "active": false, "components": [{"type": "MonoContainer"}]},
                 {"id": 4, "name": "Container", "active": false, "components": [{"type": "SceneContainer",
                    "_monoInstallers": [{"ref": 1}], "_monoComponents": [{"ref": 2}, {"ref": 1}],
                    "_soInstallers": [{"asset": "config/Installer"}], "_soComponents": [{"asset": "config/Settings"}],
                    "_useCustomTopContainer": true, "_topContainer": {"ref": 3}}]})");
    auto* settings = dynamic_cast<physics::PhysicsSettings*>(store->Find("config/Settings"));
    auto* soInstaller = dynamic_cast<SOInstaller*>(store->Find("config/Installer"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(soInstaller, nullptr);
    ASSERT_EQ(soInstaller->_components.size(), 1u);
    EXPECT_EQ(soInstaller->_components[0].Get(), settings);

    scene::SceneObject& holder = Object("Holder");
    auto* locker = Object("Locker").GetComponent<FPSLocker>();
    auto* mono = holder.GetComponent<MonoInstaller>();
    ASSERT_NE(mono, nullptr);
    ASSERT_EQ(mono->_monoBehaviours.size(), 1u);
    EXPECT_EQ(mono->_monoBehaviours[0].Get(), locker);
    ASSERT_EQ(mono->_scriptableObjects.size(), 1u);
    EXPECT_EQ(mono->_scriptableObjects[0].Get(), settings);

    auto* startup = holder.GetComponent<EcsStartup>();
    ASSERT_NE(startup, nullptr);
    ASSERT_EQ(startup->_systemProviders.size(), 1u);
    EXPECT_EQ(startup->_systemProviders[0].Asset, settings);
    ASSERT_EQ(startup->_fixedUpdateSystemProviders.size(), 2u);
    EXPECT_EQ(startup->_fixedUpdateSystemProviders[0].Behaviour.Get(), locker);
    EXPECT_TRUE(startup->_fixedUpdateSystemProviders[1].IsNull());

    auto* container = Object("Container").GetComponent<SceneContainer>();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->MonoInstallers().size(), 1u);
    EXPECT_EQ(container->MonoInstallers()[0].Get(), mono);
    ASSERT_EQ(container->MonoComponents().size(), 2u);
    EXPECT_EQ(container->MonoComponents()[0].Get(), locker);
    EXPECT_EQ(container->MonoComponents()[1].Get(), holder.Behaviours()[0].get());
    ASSERT_EQ(container->SOInstallers().size(), 1u);
    EXPECT_EQ(container->SOInstallers()[0].Get(), soInstaller);
    ASSERT_EQ(container->SOComponents().size(), 1u);
    EXPECT_EQ(container->SOComponents()[0].Get(), settings);
    EXPECT_TRUE(container->UseCustomTopContainer());
}

TEST_F(RegisterTypesTest, StoredPhysicsSettingsFieldsLandInTheirMembers) {
    Write("config/Physics.json", R"({"type": "PhysicsSettings", "Gravity": [0.5, -7.5, 1.25],
                                     "FixedTimestep": 0.0125, "IgnoredLayerPairs": [{"A": 3, "B": 31}]})");
    std::string error;
    auto* s = dynamic_cast<physics::PhysicsSettings*>(store->Load("config/Physics", error));
    ASSERT_NE(s, nullptr) << error;
    ExpectVec(s->Gravity, 0.5f, -7.5f, 1.25f, "Gravity");
    EXPECT_FLOAT_EQ(s->FixedTimestep, 0.0125f);
    ASSERT_EQ(s->IgnoredLayerPairs.size(), 1u);
    EXPECT_EQ(s->IgnoredLayerPairs[0].A, 3);
    EXPECT_EQ(s->IgnoredLayerPairs[0].B, 31);
}

TEST_F(RegisterTypesTest, LayerOutsideTheMatrixIsRejectedNamingTheFileAndPointer) {
    Write("config/Physics.json",
          R"({"type": "PhysicsSettings", "IgnoredLayerPairs": [{"A": 3, "B": 4}, {"A": 32}]})");
    std::string error;
    EXPECT_EQ(store->Load("config/Physics", error), nullptr);
    EXPECT_EQ(error, "cannot load \"config/Physics\": assets/config/Physics.json: /IgnoredLayerPairs/1/A: "
                     "expected a layer from 0 to 31, got 32");
}

TEST_F(RegisterTypesTest, KindsOfTheApplicationTypes) {
    struct Row {
        const char* Name;
        serial::TypeKind Kind;
    };
    for (const Row& row :
         {Row{"MonoContainer", serial::TypeKind::Behaviour}, Row{"AppContainer", serial::TypeKind::Behaviour},
          Row{"SceneContainer", serial::TypeKind::Behaviour},
          Row{"MonoInstaller", serial::TypeKind::Behaviour}, Row{"SOInstaller", serial::TypeKind::Asset},
          Row{"AppStartup", serial::TypeKind::Behaviour}, Row{"FPSLocker", serial::TypeKind::Behaviour},
          Row{"EcsStartup", serial::TypeKind::Behaviour}}) {
        const serial::TypeRecord* type = registry.Find(row.Name);
        ASSERT_NE(type, nullptr) << row.Name;
        EXPECT_EQ(type->Kind(), row.Kind) << row.Name;
    }
    // The application's containers share the plain container's fields and nothing more.
    EXPECT_EQ(registry.Find("AppContainer")->Fields().size(),
              registry.Find("MonoContainer")->Fields().size());
    EXPECT_TRUE(registry.Find("AppStartup")->Fields().empty());
}

} // namespace
} // namespace wh::app
