/*
 * Registers the engine and game types twice in the process-wide registry, then looks up three by
 * name: a repeated call must not lose them.
 */
#include "app/main/Modules.h"

#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

namespace wh::app {
namespace {

TEST(RegisterAllTypes, RegistersTheEngineAndGameTypesAndMayBeCalledAgain) {
    serial::Registry& registry = serial::Registry::Global();
    RegisterAllTypes(registry);
    RegisterAllTypes(registry);
    EXPECT_NE(registry.Find("EcsStartup"), nullptr);
    EXPECT_NE(registry.Find("SplineFollower"), nullptr);
    EXPECT_NE(registry.Find("WHProvider"), nullptr);
}

} // namespace
} // namespace wh::app
