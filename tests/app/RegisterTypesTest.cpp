// Each application field, read from a small file through the real registrations and the real reader, must
// land in the member it names.
#include "app/RegisterTypes.h"
#include "app/EcsStartup.h"
#include "app/FPSLocker.h"
#include "app/Installers.h"
#include "app/MonoContainer.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/SceneObject.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace wh::app {
namespace {

// The application's types, and the physics settings as a stored asset the lists can refer to.
class RegisterTypesTest : public testsupport::RegistrationFixture {
protected:
    // Both sets of types must be known before a test reads a file, because the files refer to
    // types by name.
    RegisterTypesTest() {
        RegisterTwice(app::RegisterTypes);
        RegisterTwice(physics::RegisterTypes);
    }
};

// The protected top-container reference, read through a member pointer named in a derived class.
struct TopContainerOf : MonoContainer {
    // A protected member may be named only through the derived class, but the resulting member
    // pointer has a type belonging to MonoContainer. It can therefore be applied to any container,
    // and c need not be a TopContainerOf.
    static const scene::Ref<MonoContainer>& Of(const MonoContainer& c) {
        return c.*(&TopContainerOf::_topContainer);
    }
};

TEST_F(RegisterTypesTest, EveryComponentFieldLandsInItsMember) {
    // The object is inactive, so reading it does not start the component and only the stored
    // values are tested. A row added here should use values other than the member's defaults, or a
    // field that was not read would still pass.
    ExpectEveryComponentLands({
        {"FPSLocker",
         R"({"id": 1, "name": "FPSLocker", "active": false,
             "components": [{"type": "FPSLocker", "_targetFPS": 47, "_lockInEditor": false}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<FPSLocker>();
             // Returns from this lambda only, which is enough to protect the two reads below.
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->_targetFPS, 47);
             EXPECT_FALSE(c->_lockInEditor);
         }},
    });
}

TEST_F(RegisterTypesTest, ContainerInstallerAndStartupReferencesLandInTheirLists) {
    // Refers to config/Settings before that file is written. This works because references are
    // followed on reading, so both files need only exist before ReadScene.
    Write("config/Installer.json",
          R"({"type": "SOInstaller", "_components": [{"asset": "config/Settings"}]})");
    Write("config/Settings.json", R"({"type": "PhysicsSettings"})");
    // All objects are inactive, so references land without any container installing or any
    // pipeline starting. Several refs point to ids that come later in the text, so they can be
    // resolved only once all objects exist.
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
    // The store hands out assets through a base type. The cast gives null if the asset was not
    // found or was created as another type.
    auto* settings = dynamic_cast<physics::PhysicsSettings*>(store->Find("config/Settings"));
    auto* soInstaller = dynamic_cast<SOInstaller*>(store->Find("config/Installer"));
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(soInstaller, nullptr);
    // The size is asserted before indexing here and below, so a list that was not filled ends the
    // test with a message and not with an out-of-range read.
    ASSERT_EQ(soInstaller->_components.size(), 1u);
    EXPECT_EQ(soInstaller->_components[0].Get(), settings);

    scene::SceneObject& holder = Object("Holder");
    auto* locker = Object("Locker").GetComponent<FPSLocker>();
    auto* mono = holder.GetComponent<MonoInstaller>();
    ASSERT_NE(mono, nullptr);
    ASSERT_EQ(mono->_monoBehaviours.size(), 1u);
    // The entry gives only the object id, and resolves to the FPSLocker on that object.
    EXPECT_EQ(mono->_monoBehaviours[0].Get(), locker);
    ASSERT_EQ(mono->_scriptableObjects.size(), 1u);
    EXPECT_EQ(mono->_scriptableObjects[0].Get(), settings);

    auto* startup = holder.GetComponent<EcsStartup>();
    ASSERT_NE(startup, nullptr);
    ASSERT_EQ(startup->_systemProviders.size(), 1u);
    // An asset entry fills the asset side of the AnyRef, while the ref entry in the fixed list
    // fills the behaviour side.
    EXPECT_EQ(startup->_systemProviders[0].Asset, settings);
    ASSERT_EQ(startup->_fixedUpdateSystemProviders.size(), 2u);
    EXPECT_EQ(startup->_fixedUpdateSystemProviders[0].Behaviour.Get(), locker);
    // A null in the file keeps its place as an empty entry, which is why the list has size 2 and
    // not 1.
    EXPECT_TRUE(startup->_fixedUpdateSystemProviders[1].IsNull());

    auto* container = Object("Container").GetComponent<SceneContainer>();
    ASSERT_NE(container, nullptr);
    ASSERT_EQ(container->MonoInstallers().size(), 1u);
    EXPECT_EQ(container->MonoInstallers()[0].Get(), mono);
    ASSERT_EQ(container->MonoComponents().size(), 2u);
    EXPECT_EQ(container->MonoComponents()[0].Get(), locker);
    // Holder has two behaviours and the entry names no component, so the first one is taken: the
    // MonoInstaller, written before EcsStartup.
    EXPECT_EQ(container->MonoComponents()[1].Get(), holder.Behaviours()[0].get());
    ASSERT_EQ(container->SOInstallers().size(), 1u);
    EXPECT_EQ(container->SOInstallers()[0].Get(), soInstaller);
    ASSERT_EQ(container->SOComponents().size(), 1u);
    EXPECT_EQ(container->SOComponents()[0].Get(), settings);
    EXPECT_TRUE(container->UseCustomTopContainer());
    // The flag and the reference are separate fields in the file, so each gets its own check.
    EXPECT_EQ(TopContainerOf::Of(*container).Get(), Object("Top").GetComponent<MonoContainer>());
}

TEST_F(RegisterTypesTest, KindsOfTheApplicationTypes) {
    // The kind is what tells types placed on scene objects from those stored as assets.
    // SOInstaller is the only asset in the table.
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
        // Stops at an unknown name, since the next line reads through the pointer. The row name is
        // printed because the loop shares one line number for all rows.
        ASSERT_NE(type, nullptr) << row.Name;
        EXPECT_EQ(type->Kind(), row.Kind) << row.Name;
    }
    // The application's containers share the plain container's fields and nothing more.
    EXPECT_EQ(registry.Find("AppContainer")->Fields().size(),
              registry.Find("MonoContainer")->Fields().size());
    // AppStartup is registered by name alone, with no field to set from a file.
    EXPECT_TRUE(registry.Find("AppStartup")->Fields().empty());
}

} // namespace
} // namespace wh::app
