// Physics content read from files, and the physics world answering the input's pointer dispatch.
#include "PhysicsFixture.h"

#include "engine/input/Input.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <glm/gtc/matrix_transform.hpp>

#include <filesystem>
#include <fstream>

namespace wh::physics::test {
namespace {

// Gives each test its own directory tree under the system's temporary folder, plus a registry that
// already knows the types RegisterTypes adds.
class FilesTest : public PhysicsFixture {
protected:
    FilesTest() {
        // The test's name is part of the path, so two tests of this fixture in one run don't share
        // files.
        root = std::filesystem::temp_directory_path() /
               ("wh_physics_files_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(root / "config");
        std::filesystem::create_directories(root / "scenes");
        RegisterTypes(registry);
    }
    // Runs even when an ASSERT has left the test body early, so the files don't stay behind.
    ~FilesTest() override { std::filesystem::remove_all(root); }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a store reads it. It creates no directories: path must lie in config or scenes.
    void Write(const std::string& path, const std::string& text) { std::ofstream(root / path) << text; }

    std::filesystem::path root;
    serial::Registry registry;
};

TEST_F(FilesTest, SettingsAndCollidersComeFromFiles) {
    Write("config/PhysicsSettings.json", R"({"type": "PhysicsSettings", "Gravity": [0, -5, 0],
        "FixedTimestep": 0.01, "IgnoredLayerPairs": [{"A": 8, "B": 9}]})");
    Write("scenes/Level.json", R"({"objects": [
        {"id": 1, "name": "Player", "layer": 8, "transform": {"position": [0, 0, 0]},
         "components": [{"type": "Rigidbody", "IsKinematic": true},
                        {"type": "CapsuleCollider", "Radius": 0.4, "Height": 1.8, "Direction": "Y"},
                        {"type": "ContactRecorder"}]},
        {"id": 2, "name": "Coin", "layer": 9, "transform": {"position": [0, 0, 0]},
         "components": [{"type": "SphereCollider", "IsTrigger": true, "Radius": 0.5}]},
        {"id": 3, "name": "Gate", "layer": 10, "transform": {"position": [0, 0, 0.5]},
         "components": [{"type": "BoxCollider", "IsTrigger": true, "Size": [4, 2, 0.2], "Center": [0, 1, 0]}]}
    ]})");
    // The scene file names this test-only behaviour, so it has to be registered before ReadScene
    // meets it.
    registry.Behaviour<ContactRecorder>("ContactRecorder");
    serial::AssetStore store(root.string(), registry);
    std::string error;
    auto* settings = store.LoadAs<PhysicsSettings>("config/PhysicsSettings", error);
    ASSERT_NE(settings, nullptr) << error;
    // Comes before StepFrame, which takes its frame length from the fixed timestep set here, 0.01.
    world.ApplySettings(*settings);
    EXPECT_EQ(world.Gravity().y, -5);
    EXPECT_EQ(engine.Time().FixedDeltaTime, 0.01f);
    scene::Scene& level = runtime.CreateScene("Level", -1);
    ASSERT_TRUE(store.ReadScene("scenes/Level.json", level, error)) << error;
    scene::SceneObject* player = level.Find("Player");
    ASSERT_NE(player, nullptr);
    // Out is not in the file, and a recorder without it writes nothing, so it is set before the
    // first step.
    player->GetComponent<ContactRecorder>()->Out = &events;
    auto* capsule = player->GetComponent<CapsuleCollider>();
    ASSERT_NE(capsule, nullptr);
    EXPECT_EQ(capsule->Direction(), CapsuleDirection::Y);
    EXPECT_TRUE(player->GetComponent<Rigidbody>()->IsKinematic);
    // The gate is 0.2 thick around z 0.5, so its near face lies at 0.4, just where the capsule's
    // radius of 0.4 reaches. The coin overlaps the player outright, and only the ignored pair of
    // layers 8 and 9 keeps it out of the list.
    StepFrame();
    EXPECT_EQ(Take(),
              std::vector<std::string>{"Player begin Gate"}); // the coin's layer does not meet the player's
}

// A pointer receiver in the world, found by the physics raycast through the camera.
class Tappable : public scene::Behaviour {
public:
    int Downs = 0;
    Vector3 At{0, 0, 0};
    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const scene::PointerEvent& e) override {
        ++Downs;
        At = e.WorldPosition;
    }
};

TEST(PhysicsPointer, PressGoesToTheNearestObjectUnderThePointer) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    input::Input& in = input::Input::Install(engine);
    Install(engine); // after the input: becomes its world raycaster
    in.SetScreenSize({100, 100});
    // The camera sits at the origin looking along +z, and its aspect of 1 matches the 100 by 100
    // screen.
    const Matrix4 viewProjection = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f) *
                                   glm::lookAt(Vector3(0, 0, 0), Vector3(0, 0, 1), Vector3(0, 1, 0));
    engine.Service<ScreenRaycaster>().SetCamera(viewProjection, {100, 100});
    ASSERT_EQ(in.WorldRaycaster(), &engine.Service<ScreenRaycaster>());
    scene::SceneObject& nearObject = runtime.CreateObject("Near");
    nearObject.GetTransform().SetPosition({0, 0, 5});
    nearObject.AddComponent<BoxCollider>();
    auto& nearTap = nearObject.AddComponent<Tappable>();
    scene::SceneObject& farObject = runtime.CreateObject("Far");
    farObject.GetTransform().SetPosition({0, 0, 9});
    // Spans z 7 to 11 on the same line as the near box, so only distance decides which object gets
    // the press.
    farObject.AddComponent<SphereCollider>().SetRadius(2);
    auto& farTap = farObject.AddComponent<Tappable>();
    // The middle of the screen, so the ray runs straight along +z through both objects.
    in.PushPointer(input::PointerAction::Down, {50, 50});
    engine.Frame(0.02f);
    EXPECT_EQ(nearTap.Downs, 1);
    EXPECT_EQ(farTap.Downs, 0);
    // The event carries the hit point in the world: the box is 1 deep around z 5, so its front
    // face is at 4.5.
    EXPECT_NEAR(nearTap.At.z, 4.5f, 1e-3f);
}

} // namespace
} // namespace wh::physics::test
