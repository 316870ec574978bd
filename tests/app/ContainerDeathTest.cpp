// Container contracts a caller can break; each aborts with its message.
#include "app/Container.h"
#include "app/MonoContainer.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

namespace wh::app::test {
namespace {

struct Late : IInitializable {
    void Init() override {}
};
struct Anything {};

TEST(ContainerDeathTest, InitialisableRegisteredAfterInit) {
    Container c;
    // Init closes the list of initialisables, so the later registration has to abort.
    c.Init();
    Late late;
    EXPECT_DEATH(c.RegisterInitializable(late),
                 "initialisable registered after the container was initialised");
}

class MonoContainerDeathTest : public ::testing::Test {
protected:
    // A container component that is never created, so never installed.
    MonoContainer& Uninstalled() {
        // No EndBuild follows, so the build is still open when the test body uses the container.
        runtime.BeginBuild();
        MonoContainer& c = runtime.CreateObject("c").AddComponent<MonoContainer>();
        return c;
    }
    // Closes the build that Uninstalled left open. A destructor's body runs before the members are
    // destroyed, so runtime and engine still exist here.
    ~MonoContainerDeathTest() override { runtime.AbortBuild(); }
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
};

TEST_F(MonoContainerDeathTest, LookupBeforeInstall) {
    MonoContainer& c = Uninstalled();
    // EXPECT_DEATH runs its statement in a child process, so the abort does not end the test and
    // the same container serves the second check.
    EXPECT_DEATH(c.Component<Anything>(), "container used before it was installed");
    Anything* found = nullptr;
    EXPECT_DEATH(c.SafeGetComponent(found), "container used before it was installed");
}

TEST_F(MonoContainerDeathTest, BindBeforeInstall) {
    MonoContainer& c = Uninstalled();
    Anything a;
    EXPECT_DEATH(c.Bind<Anything>(&a), "container used before it was installed");
}

} // namespace
} // namespace wh::app::test
