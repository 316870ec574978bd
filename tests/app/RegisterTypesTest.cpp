#include "app/RegisterTypes.h"
#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::app {
namespace {

std::vector<std::string> FieldNames(const serial::TypeRecord& type) {
    std::vector<std::string> names;
    for (const serial::FieldInfo& f : type.Fields()) names.push_back(f.Name);
    return names;
}

TEST(RegisterTypes, ContentFacingTypesAndTheirFields) {
    serial::Registry r;
    RegisterTypes(r);
    const std::vector<std::string> containerFields = {"_monoInstallers",        "_monoComponents",
                                                      "_soInstallers",          "_soComponents",
                                                      "_useCustomTopContainer", "_topContainer"};
    struct Case {
        const char* Name;
        serial::TypeKind Kind;
        std::vector<std::string> Fields;
    };
    const std::vector<Case> cases = {
        {"MonoContainer", serial::TypeKind::Behaviour, containerFields},
        {"AppContainer", serial::TypeKind::Behaviour, containerFields},
        {"SceneContainer", serial::TypeKind::Behaviour, containerFields},
        {"MonoInstaller", serial::TypeKind::Behaviour, {"_monoBehaviours", "_scriptableObjects"}},
        {"SOInstaller", serial::TypeKind::Asset, {"_components"}},
        {"AppStartup", serial::TypeKind::Behaviour, {}},
        {"FPSLocker", serial::TypeKind::Behaviour, {"_targetFPS", "_lockInEditor"}},
        {"EcsStartup", serial::TypeKind::Behaviour, {"_systemProviders", "_fixedUpdateSystemProviders"}},
    };
    for (const Case& c : cases) {
        const serial::TypeRecord* type = r.Find(c.Name);
        ASSERT_NE(type, nullptr) << c.Name;
        EXPECT_EQ(type->Kind(), c.Kind) << c.Name;
        EXPECT_EQ(FieldNames(*type), c.Fields) << c.Name;
    }
}

} // namespace
} // namespace wh::app
