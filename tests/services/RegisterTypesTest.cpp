// Every field of the service types read from a small file lands in the member it names.
#include "services/RegisterTypes.h"
#include "engine/camera/Camera.h"
#include "services/CameraBindings.h"
#include "services/CameraSystems.h"
#include "services/CurrencyInstaller.h"
#include "services/CurrencyProvider.h"
#include "services/VibroSettingsInstaller.h"
#include "services/VibroSwitchButton.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::services {
namespace {

using testsupport::NameOf;
using testsupport::PeerComponent;

// Camera types are registered along with the service types because the stored camera objects below
// carry a VirtualCamera component, which the CameraBindings entries refer to.
class ServiceTypes : public testsupport::RegistrationFixture {
protected:
    ServiceTypes() {
        RegisterTwice(camera::RegisterTypes);
        RegisterTwice(RegisterTypes);
    }
};

TEST_F(ServiceTypes, StoredInstallerIsOfItsType) {
    // Each entry gives a type name, the stored text to load and a check that receives the loaded
    // asset. The checks cast to the expected class, so an asset created as another type gives null
    // and fails.
    ExpectEveryAssetLands({
        {"CurrencyInstaller", R"({"type": "CurrencyInstaller", "_totalWallets": 5})",
         [](serial::StoredAsset& a) {
             auto* installer = testsupport::As<CurrencyInstaller>(a);
             // Inside a lambda a failed ASSERT returns from that lambda only, which is enough to
             // keep the next line from reading through null.
             ASSERT_NE(installer, nullptr);
             EXPECT_EQ(installer->_totalWallets, 5);
         }},
        {"CurrencyProvider", R"({"type": "CurrencyProvider"})",
         [](serial::StoredAsset& a) { EXPECT_NE(testsupport::As<CurrencyProvider>(a), nullptr); }},
        {"VibroSettingsInstaller", R"({"type": "VibroSettingsInstaller"})",
         [](serial::StoredAsset& a) { EXPECT_NE(testsupport::As<VibroSettingsInstaller>(a), nullptr); }},
    });
}

TEST_F(ServiceTypes, EveryComponentFieldLandsInItsMember) {
    // The first argument lists the objects under test and the last one the plain objects they
    // point to, with ids 1 to 4. A "ref" is resolved by id, so a new case needs an id that none of
    // these objects uses.
    ExpectEveryComponentLands(
        {
            {"CameraBindings",
             R"({"id": 10, "name": "CameraBindings", "active": false, "components": [{"type": "CameraBindings",
                 "Cameras": [{"ID": 4, "Camera": {"ref": 1}}, {"ID": 7, "Camera": {"ref": 2}}]}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<CameraBindings>();
                 ASSERT_NE(c, nullptr);
                 // The size is asserted first because the checks below index both entries.
                 ASSERT_EQ(c->Cameras.size(), 2u);
                 EXPECT_EQ(c->Cameras[0].ID, 4);
                 // The two entries differ in both ID and camera, 4 with object 1 and 7 with object
                 // 2, so mixed-up entries or members cannot pass.
                 EXPECT_EQ(c->Cameras[0].Camera.Get(),
                           PeerComponent<camera::VirtualCamera>(o, "Follow Camera"));
                 EXPECT_EQ(c->Cameras[1].ID, 7);
                 EXPECT_EQ(c->Cameras[1].Camera.Get(),
                           PeerComponent<camera::VirtualCamera>(o, "Finish Camera"));
             }},
            {"CameraUtilsProvider",
             R"({"id": 11, "name": "CameraUtilsProvider", "active": false, "components": [
                 {"type": "CameraUtilsProvider", "_cameraBindings": {"ref": 10}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<CameraUtilsProvider>();
                 ASSERT_NE(c, nullptr);
                 // Here the reference goes to id 10, the object of the first case, and not to one
                 // of the objects in the last argument. Renaming or renumbering that case breaks
                 // this one too.
                 EXPECT_EQ(c->_cameraBindings.Get(), PeerComponent<CameraBindings>(o, "CameraBindings"));
             }},
            {"VibroSwitchButton",
             R"({"id": 12, "name": "VibroSwitchButton", "active": false, "components": [
                 {"type": "VibroSwitchButton", "_activeView": {"ref": 3}, "_inActiveView": {"ref": 4}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<VibroSwitchButton>();
                 ASSERT_NE(c, nullptr);
                 // The two views are different objects, 3 and 4, so reading one field into the
                 // other would show up as the wrong name.
                 EXPECT_EQ(NameOf(c->_activeView), "On View");
                 EXPECT_EQ(NameOf(c->_inActiveView), "Off View");
             }},
        },
        R"({"id": 1, "name": "Follow Camera", "active": false, "components": [{"type": "VirtualCamera"}]},
           {"id": 2, "name": "Finish Camera", "active": false, "components": [{"type": "VirtualCamera"}]},
           {"id": 3, "name": "On View", "active": false}, {"id": 4, "name": "Off View", "active": false})");
}

} // namespace
} // namespace wh::services
