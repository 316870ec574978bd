// Test types and a temp asset folder shared by the serial tests.
#pragma once

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace wh::serial::testing {

enum class Side { Left = 1, Right = 2 };

// Registered field by field in RegisterTestTypes, except for CreatedWithMax, which no loaded data
// can set. The non-trivial defaults matter: a field missing from the data should still show its
// value here.
struct Health : scene::Behaviour {
    int Max = 10;
    uint32_t Count = 0;
    float Regen = 0.5f;
    double Precise = 0;
    bool Alive = true;
    std::string Label = "none";
    Side Facing = Side::Left;
    Color Tint;
    Vector2 Size{0, 0};
    Vector3 Offset{0, 0, 0};
    Vector4 Extra{0, 0, 0, 0};
    Quaternion Turn{1, 0, 0, 0};
    std::vector<int> Steps;
    // Stays -1 until OnCreated runs. A result of 10 would mean it ran while Max still held its
    // default, any other value that Max had been filled in first.
    int CreatedWithMax = -1; // Max as OnCreated saw it
    void OnCreated() override { CreatedWithMax = Max; }
};

// A plain record rather than a behaviour. Used in Linker::Path, it puts an object reference two
// levels deep, inside a record inside a list.
struct Waypoint {
    Vector3 Position{0, 0, 0};
    scene::ObjectRef Target;
};

struct Config : StoredAsset {
    int Lives = 3;
    // Refers to its own type, so assets can form chains.
    AssetRef<Config> Next;
    AssetRef<Template> Spawn;
};

struct Linker : scene::Behaviour {
    scene::ObjectRef Target;
    scene::TransformRef Anchor;
    scene::Ref<Health> Vital;
    std::vector<scene::ObjectRef> List;
    std::vector<Waypoint> Path;
    AnyRef Any;
    AssetRef<Config> Settings;
    AssetRef<Template> Spawn;
    // Not registered: Instantiate leaves it at its default.
    int Scratch = 0;

    // Linker carries its own field list, which is why RegisterTestTypes registers it by name
    // alone. A new member stays out of serialization until it is added here.
    static void Reflect(TypeInfo<Linker>& t) {
        t.Field("Target", &Linker::Target)
            .Field("Anchor", &Linker::Anchor)
            .Field("Vital", &Linker::Vital)
            .Field("List", &Linker::List)
            .Field("Path", &Linker::Path)
            .Field("Any", &Linker::Any)
            .Field("Settings", &Linker::Settings)
            .Field("Spawn", &Linker::Spawn);
    }
};

struct Pickup : Health {
    int Value = 1;
};

// Field names are the keys used in the data, so renaming a string here breaks any test text that
// uses it.
inline void RegisterTestTypes(Registry& r) {
    r.Enum<Side>("Side", {{"Left", Side::Left}, {"Right", Side::Right}});
    r.Behaviour<Health>("Health")
        .Field("Max", &Health::Max)
        .Field("Count", &Health::Count)
        .Field("Regen", &Health::Regen)
        .Field("Precise", &Health::Precise)
        .Field("Alive", &Health::Alive)
        .Field("Label", &Health::Label)
        .Field("Facing", &Health::Facing)
        .Field("Tint", &Health::Tint)
        .Field("Size", &Health::Size)
        .Field("Offset", &Health::Offset)
        .Field("Extra", &Health::Extra)
        .Field("Turn", &Health::Turn)
        .Field("Steps", &Health::Steps);
    // Only Value is listed; the inherited fields come from Health's registration through Base.
    r.Behaviour<Pickup>("Pickup").Base<Health>().Field("Value", &Pickup::Value);
    r.Record<Waypoint>("Waypoint").Field("Position", &Waypoint::Position).Field("Target", &Waypoint::Target);
    r.Behaviour<Linker>("Linker");
    r.Asset<Config>("Config")
        .Field("Lives", &Config::Lives)
        .Field("Next", &Config::Next)
        .Field("Spawn", &Config::Spawn);
}

// A fresh asset folder per test, an engine with a scene runtime, and a store reading from the folder.
class SerialTest : public ::testing::Test {
protected:
    SerialTest() {
        RegisterTestTypes(registry);
        // The process id keeps parallel runs apart and the test name keeps tests within a run
        // apart. GoogleTest builds the fixture while its test is current, so current_test_info()
        // is not null here.
        root = std::filesystem::temp_directory_path() /
               ("wh_serial_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears leftovers of an earlier process that had the same id and ended before its
        // destructor ran. A folder that does not exist is no error.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets");
        store = std::make_unique<AssetStore>((root / "assets").string(), registry);
    }
    ~SerialTest() override {
        // Members are destroyed only after this body, so the store is released by hand before its
        // folder is deleted.
        store.reset();
        std::filesystem::remove_all(root);
    }

    // The path is relative to the assets folder and may name subfolders, which are created as
    // needed. An existing file is replaced.
    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = root / "assets" / path;
        std::filesystem::create_directories(full.parent_path());
        // The temporary stream closes at the end of this statement, so the text is flushed before
        // the caller asks the store to read it.
        std::ofstream(full) << text;
    }

    // Members are built in this order: runtime's initializer needs a finished engine.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    Registry registry;
    std::filesystem::path root;
    std::unique_ptr<AssetStore> store;
};

} // namespace wh::serial::testing
