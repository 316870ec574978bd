// A fixture for registration tables: small files read through a module's real registrations and the real
// reader, each case checking that every value landed in the member it names (named in C++, never looked
// up through the registry). Cases use a distinct value per field, so a field registered against the
// wrong member fails its case.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Math.h"
#include "engine/scene/Handle.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace wh::testsupport {

// One behaviour per case: the object that holds it (one entry of an "objects" list, named as the case and
// inactive, so that no module service is needed) and what its members must hold after the read. A case is
// named after its type; a type with several bool fields of one default takes a second case ("Type 2"),
// since one file cannot give each of them a value that differs both from its default and from the others.
struct ComponentCase {
    const char* Name;
    std::string Object;
    std::function<void(scene::SceneObject& o)> Check;
};

// One stored asset per case: its file's text (written to "cases/<Type>.json") and what its members must
// hold once loaded.
struct AssetCase {
    const char* Type;
    std::string File;
    std::function<void(serial::StoredAsset& a)> Check;
};

// A temp asset folder, a store over it and a registry. A derived fixture registers its module (and the
// modules its fields refer to) with RegisterTwice in its constructor.
class RegistrationFixture : public ::testing::Test {
protected:
    RegistrationFixture() {
        root = std::filesystem::temp_directory_path() /
               ("wh_register_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name() + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "assets");
        store = std::make_unique<serial::AssetStore>((root / "assets").string(), registry);
    }
    ~RegistrationFixture() override {
        store.reset();
        std::filesystem::remove_all(root);
    }

    // Registering again must change nothing, so every table reads through a twice-registered module.
    void RegisterTwice(void (*registerTypes)(serial::Registry&)) {
        registerTypes(registry);
        registerTypes(registry);
    }

    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = root / "assets" / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }

    // Reads `objects` (the text of an "objects" list) as a scene. Fails the test on a read error.
    scene::Scene& ReadScene(const std::string& objects) {
        TryReadScene(objects);
        return scene;
    }

    // As ReadScene; false on a read error.
    bool TryReadScene(const std::string& objects) {
        Write("levels/Case.json", "{\"objects\": [" + objects + "]}");
        std::string error;
        const bool read = store->ReadScene("levels/Case.json", scene, error);
        EXPECT_TRUE(read) << error;
        return read;
    }

    scene::SceneObject& Object(const std::string& name) {
        for (scene::SceneObject* o : scene.Roots())
            if (o->Name() == name) return *o;
        ADD_FAILURE() << "no object " << name;
        return *scene.Roots().at(0);
    }

    // Loads a stored asset; null (and a failed test) on an error.
    serial::StoredAsset* Load(const std::string& address) {
        std::string error;
        serial::StoredAsset* asset = store->Load(address, error);
        EXPECT_NE(asset, nullptr) << error;
        return asset;
    }

    // Reads every case's object and `moreObjects` (plain targets for references, if any) into one scene,
    // so that cases may refer to each other's objects by id, and runs each case's check on its object.
    void ExpectEveryComponentLands(const std::vector<ComponentCase>& cases,
                                   const std::string& moreObjects = "") {
        std::string objects = moreObjects;
        for (const ComponentCase& c : cases) objects += (objects.empty() ? "" : ",") + c.Object;
        // After a read error the scene holds only part of the file: the error is the one failure to see.
        if (!TryReadScene(objects)) return;
        for (const ComponentCase& c : cases) {
            SCOPED_TRACE(c.Name);
            c.Check(Object(c.Name));
        }
    }

    void ExpectEveryAssetLands(const std::vector<AssetCase>& cases) {
        for (const AssetCase& c : cases) {
            SCOPED_TRACE(c.Type);
            Write(std::string("cases/") + c.Type + ".json", c.File);
            if (serial::StoredAsset* asset = Load(std::string("cases/") + c.Type)) c.Check(*asset);
        }
    }

    // Every name of a registered enum maps to the enumerator beside it, and the enum has no other names.
    template <class E>
    void ExpectEnumNames(const char* enumName, const std::vector<std::pair<const char*, E>>& names) {
        SCOPED_TRACE(enumName);
        const serial::TypeRecord* type = registry.Find(enumName);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->EnumValues().size(), names.size());
        for (const auto& [name, value] : names) {
            int64_t read = -1;
            EXPECT_TRUE(type->EnumValue(name, read)) << name;
            EXPECT_EQ(read, static_cast<int64_t>(value)) << name;
        }
    }

    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    serial::Registry registry;
    std::filesystem::path root;
    std::unique_ptr<serial::AssetStore> store;
    scene::Scene scene{"Case", -1};
};

// The cast every asset check starts with; null (and a failed test) for another type.
template <class T> T* As(serial::StoredAsset& asset) {
    T* t = dynamic_cast<T*>(&asset);
    EXPECT_NE(t, nullptr) << "the file made another type";
    return t;
}

// The object a reference points to, by the name of the case that holds it: "" for none.
inline std::string NameOf(const scene::ObjectRef& ref) {
    return ref.Get() ? ref->Name() : std::string();
}
inline std::string NameOf(const scene::TransformRef& ref) {
    return NameOf(ref.Object());
}
template <class T> std::string NameOf(const scene::Ref<T>& ref) {
    return ref.Get() ? ref->Object().Name() : std::string();
}

// The objects a list of references points to, in order.
template <class R> std::vector<std::string> NamesOf(const std::vector<R>& refs) {
    std::vector<std::string> names;
    for (const R& ref : refs) names.push_back(NameOf(ref));
    return names;
}

// The component of type T on the root object `name` of the scene that holds `peer`.
template <class T> T* PeerComponent(const scene::SceneObject& peer, std::string_view name) {
    scene::SceneObject* o = peer.GetScene() ? peer.GetScene()->Find(name) : nullptr;
    EXPECT_NE(o, nullptr) << "no object " << name;
    return o ? o->GetComponent<T>() : nullptr;
}

// The addresses of the assets a list of asset references points to, in order: "" for an empty one.
template <class T> std::vector<std::string> AddressesOf(const std::vector<serial::AssetRef<T>>& refs) {
    std::vector<std::string> addresses;
    for (const serial::AssetRef<T>& ref : refs)
        addresses.push_back(ref.Get() ? ref->Address() : std::string());
    return addresses;
}

inline void ExpectVec(const Vector2& v, float x, float y, const char* what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
}

inline void ExpectVec(const Vector3& v, float x, float y, float z, const char* what) {
    EXPECT_FLOAT_EQ(v.x, x) << what;
    EXPECT_FLOAT_EQ(v.y, y) << what;
    EXPECT_FLOAT_EQ(v.z, z) << what;
}

inline void ExpectColor(const Color& c, float r, float g, float b, float a, const char* what) {
    EXPECT_FLOAT_EQ(c.R, r) << what;
    EXPECT_FLOAT_EQ(c.G, g) << what;
    EXPECT_FLOAT_EQ(c.B, b) << what;
    EXPECT_FLOAT_EQ(c.A, a) << what;
}

} // namespace wh::testsupport
