// libFuzzer target: the content reader (ParseJson) and what builds on it, the asset store's template,
// stored-asset and scene readers and the template copier.
//
// An input is one document, read as "levels/Fuzz.json"; or a set of files, each starting with a line
// "=== <path under the asset folder>", the first being the one loaded (so templates can instance others).
// Besides any sanitizer report, it stops on a reader's broken promise: a failure without a message, or a
// failed load that leaves objects or cached assets behind.
#include "FuzzTypes.h"

#include "engine/anim/Anim.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Json.h"
#include "engine/serial/Registry.h"
#include "engine/spline/Spline.h"
#include "engine/ui/Ui.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace wh::fuzz {
namespace {

void Require(bool condition, const char* what, const std::string& detail = {}) {
    if (condition) return;
    std::fprintf(stderr, "content fuzzer: %s\n%s\n", what, detail.c_str());
    std::abort();
}

struct Setup {
    Engine TheEngine;
    scene::Runtime& Runtime = scene::Runtime::Install(TheEngine);
    // Templates are built inactive, so they may name the engine's component types; scenes and instances
    // wake their behaviours, which only the fuzz types can do without the engine's services installed.
    serial::Registry WithEngineTypes;
    serial::Registry FuzzTypesOnly;
    // Empty: every file an input names but does not carry is missing.
    std::string Root;
    // Names files in messages as the stores below do.
    serial::AssetStore Naming{Root};

    Setup() {
        RegisterFuzzTypes(WithEngineTypes);
        physics::RegisterTypes(WithEngineTypes);
        anim::RegisterTypes(WithEngineTypes);
        camera::RegisterTypes(WithEngineTypes);
        ui::RegisterTypes(WithEngineTypes);
        spline::RegisterTypes(WithEngineTypes);
        input::RegisterTypes(WithEngineTypes);
        RegisterFuzzTypes(FuzzTypesOnly);
        const auto dir =
            std::filesystem::temp_directory_path() / ("wh_fuzz_content_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        Root = dir.string();
    }
    ~Setup() {
        std::error_code ec;
        std::filesystem::remove_all(Root, ec);
    }
};

struct InputFile {
    std::string Path;
    std::string_view Text;
};

std::vector<InputFile> SplitFiles(std::string_view input) {
    constexpr std::string_view marker = "=== ";
    if (input.substr(0, marker.size()) != marker) return {{"levels/Fuzz.json", input}};
    std::vector<InputFile> files;
    size_t at = 0;
    while (at < input.size()) {
        const size_t lineEnd = std::min(input.find('\n', at), input.size());
        std::string path(input.substr(at + marker.size(), lineEnd - at - marker.size()));
        const size_t textStart = std::min(lineEnd + 1, input.size());
        size_t next = input.find("\n=== ", textStart);
        next = next == std::string_view::npos ? input.size() : next + 1;
        files.push_back({std::move(path), input.substr(textStart, next - textStart)});
        at = next;
    }
    return files;
}

std::string AddressOf(const std::string& path) {
    constexpr std::string_view ext = ".json";
    if (path.size() > ext.size() && path.compare(path.size() - ext.size(), ext.size(), ext) == 0)
        return path.substr(0, path.size() - ext.size());
    return path;
}

void CheckFailure(const std::string& error, size_t cachedBefore, size_t cachedAfter, size_t objectsBefore,
                  size_t objectsAfter) {
    Require(!error.empty(), "a failed load gave no message");
    Require(cachedAfter == cachedBefore, "a failed load left assets in the cache", error);
    Require(objectsAfter == objectsBefore, "a failed load left objects behind", error);
}

// Every file of the input is in the catalog under its address, so that addresses resolve to the parsed
// files rather than to the (empty) folder.
void AddToCatalog(serial::AssetStore& store, const serial::ParsedFiles& files) {
    for (const auto& [path, file] : files) store.SetCatalogEntry(AddressOf(path), path);
}

// Loads the first file as a template or stored asset with the engine's types known.
void LoadWithEngineTypes(Setup& s, const std::string& address, const serial::ParsedFiles& files) {
    serial::AssetStore store(s.Root, s.WithEngineTypes);
    AddToCatalog(store, files);
    const size_t objects = s.Runtime.ObjectCount();
    std::string error;
    if (!store.Load(address, error, &files))
        CheckFailure(error, 0, store.Count(), objects, s.Runtime.ObjectCount());
}

// Reads the first file as a scene and, when it is a template, copies it into that scene.
void ReadAsSceneAndInstance(Setup& s, const std::string& path, const std::string& address,
                            const serial::ParsedFiles& files) {
    serial::AssetStore store(s.Root, s.FuzzTypesOnly);
    AddToCatalog(store, files);
    scene::Scene scene("Fuzz", -1);
    const size_t objects = s.Runtime.ObjectCount();
    std::string error;
    if (!store.ReadScene(path, scene, error, &files))
        CheckFailure(error, 0, store.Count(), objects, s.Runtime.ObjectCount());
    error.clear();
    const size_t cached = store.Count();
    const size_t beforeTemplate = s.Runtime.ObjectCount();
    // Load, not LoadTemplate: a stored asset is a successful load that stays cached.
    if (serial::StoredAsset* loaded = store.Load(address, error, &files)) {
        if (auto* t = dynamic_cast<serial::Template*>(loaded))
            scene::Instantiate(*t->Root(), nullptr, &scene);
    } else {
        CheckFailure(error, cached, store.Count(), beforeTemplate, s.Runtime.ObjectCount());
    }
    const std::vector<scene::SceneObject*> roots = scene.Roots();
    for (scene::SceneObject* root : roots) s.Runtime.DestroyImmediate(*root);
}

} // namespace
} // namespace wh::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace wh;
    static fuzz::Setup setup;
    const size_t objectsBefore = setup.Runtime.ObjectCount();
    const std::vector<fuzz::InputFile> inputs =
        fuzz::SplitFiles(std::string_view(reinterpret_cast<const char*>(data), size));
    serial::ParsedFiles files;
    for (const fuzz::InputFile& in : inputs) {
        auto parsed = std::make_shared<serial::ParsedFile>();
        parsed->Path = in.Path;
        parsed->Display = setup.Naming.DisplayPath(in.Path);
        std::string error;
        if (serial::ParseJson(in.Text, parsed->Display, parsed->Document, error))
            files.emplace(in.Path, std::move(parsed));
        else
            fuzz::Require(error.rfind(parsed->Display, 0) == 0, "a parse error does not name its file",
                          error);
    }
    if (inputs.empty() || files.count(inputs.front().Path) == 0) return 0;
    const std::string& path = inputs.front().Path;
    const std::string address = fuzz::AddressOf(path);
    fuzz::LoadWithEngineTypes(setup, address, files);
    fuzz::ReadAsSceneAndInstance(setup, path, address, files);
    fuzz::Require(setup.Runtime.ObjectCount() == objectsBefore, "objects outlived their store");
    return 0;
}
