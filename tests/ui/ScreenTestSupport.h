// A fixture for the screen framework: an engine with scenes, routines and tweens, a temp asset folder
// read through the UI and screen registrations plus a recording switcher and extension, and the "UICore"
// group of a real provider run in the engine's update step, before routines and tweens as in the game.
#pragma once

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/ecs/Ecs.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "ui/AScreenSwitcher.h"
#include "ui/AUIEntity.h"
#include "ui/ECSUIScreen.h"
#include "ui/RegisterTypes.h"
#include "ui/ScreenComponents.h"
#include "ui/ScreensCollection.h"
#include "ui/UICoreSystemsProvider.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace wh::uicore::test {

// Every step of every chain walked, as "<Name> show <current>" or "<Name> hide <current>".
inline std::vector<std::string>& Steps() {
    static std::vector<std::string> steps;
    return steps;
}

class RecordingSwitcher : public AScreenSwitcher {
public:
    std::string_view TypeName() const override { return "RecordingSwitcher"; }
    void Show(int current) override {
        Steps().push_back(Name + " show " + std::to_string(current));
        ShowNext(current);
    }
    void Hide(int current) override {
        Steps().push_back(Name + " hide " + std::to_string(current));
        HideNext(current);
    }
    std::string Name;
};

class RecordingExtension : public AUIEntity {
public:
    std::string_view TypeName() const override { return "RecordingExtension"; }
    void Init(ecs::World& world, ecs::Entity screen) override {
        World = &world;
        Screen = screen;
        Steps().push_back(Name + " init");
    }
    std::string Name;
    ecs::World* World = nullptr;
    ecs::Entity Screen;
};

class ScreenFixture : public ::testing::Test {
protected:
    static constexpr float FrameDelta = 0.1f;

    ScreenFixture() {
        Steps().clear();
        root = std::filesystem::temp_directory_path() /
               ("wh_screens_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        ui::RegisterTypes(registry);
        RegisterTypes(registry);
        registry.Behaviour<RecordingSwitcher>("RecordingSwitcher").Field("Name", &RecordingSwitcher::Name);
        registry.Behaviour<RecordingExtension>("RecordingExtension").Field("Name", &RecordingExtension::Name);
        store = std::make_unique<serial::AssetStore>(root.string(), registry);
    }
    ~ScreenFixture() override {
        if (hook >= 0) engine->RemoveHook(hook);
        if (pipeline) pipeline->Destroy();
        pipeline.reset();
        world.reset();
        store.reset();
        engine.reset();
        std::filesystem::remove_all(root);
    }

    void Write(const std::string& path, const std::string& text) {
        const std::filesystem::path full = root / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full) << text;
    }
    // A screen template file "screens/<name>.json" from the text of its "objects" list.
    void WriteScreen(const std::string& name, const std::string& objects) {
        Write("screens/" + name + ".json", "{\"objects\": [" + objects + "]}");
    }
    // The collection from "layer: [id, template name]..." entries, then the pipeline that shows them.
    struct Entry {
        int32_t Layer;
        int32_t ID;
        std::string Screen;
    };
    void Start(const std::vector<Entry>& entries) {
        // One layer record per layer id, in the order first named: only the first with an id is searched.
        std::vector<std::pair<int32_t, std::string>> byLayer;
        for (const Entry& e : entries) {
            auto it = std::find_if(byLayer.begin(), byLayer.end(),
                                   [&](const auto& l) { return l.first == e.Layer; });
            if (it == byLayer.end()) it = byLayer.insert(byLayer.end(), {e.Layer, ""});
            if (!it->second.empty()) it->second += ", ";
            it->second += "{\"ID\": " + std::to_string(e.ID) + ", \"Screen\": {\"asset\": \"screens/" +
                          e.Screen + "\"}}";
        }
        std::string layers;
        for (const auto& [layer, screens] : byLayer) {
            if (!layers.empty()) layers += ", ";
            layers += "{\"LayerID\": " + std::to_string(layer) + ", \"Screens\": [" + screens + "]}";
        }
        Write("Screens.json", "{\"type\": \"ScreensCollection\", \"Layers\": [" + layers + "]}");
        std::string error;
        collection = store->LoadAs<ScreensCollection>("Screens", error);
        ASSERT_NE(collection, nullptr) << error;
        StartWith(collection);
    }
    void StartWith(ScreensCollection* screens) {
        runtime.BeginBuild();
        screensRoot = &runtime.CreateObject("Screens");
        screensRoot->AddComponent<ui::RectTransform>();
        auto& provider = runtime.CreateObject("UICore").AddComponent<UICoreSystemsProvider>();
        provider._uiRoot = screensRoot;
        provider._screens = screens;
        runtime.EndBuild();
        world = std::make_unique<ecs::World>();
        pipeline = std::make_unique<ecs::Systems>(*world);
        auto endFrame = std::make_unique<ecs::Systems>(*world, "EndFrame");
        pipeline->Add(provider.GetSystems(*world, *endFrame, *pipeline));
        pipeline->Add<Probe>(*this);
        pipeline->Add(std::move(endFrame));
        pipeline->Init();
        hook = engine->AddHook(FrameOrder::BehaviourUpdate, [this] { pipeline->Run(); });
    }

    void Request(int32_t layer, int32_t id) { world->Get<ShowScreenTag>(world->NewEntity()) = {layer, id}; }
    void Frame(float delta = FrameDelta) { engine->Frame(delta); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }

    // The record of the created screen of `layer` and `id`, or null.
    UIScreen* Find(int32_t layer, int32_t id) {
        auto filter = world->GetFilter<ecs::Inc<UIScreen>>();
        for (int i : filter) {
            UIScreen& s = filter.Get1(i);
            if (s.Layer == layer && s.ID == id) return &s;
        }
        return nullptr;
    }
    ecs::Entity EntityOf(int32_t layer, int32_t id) {
        auto filter = world->GetFilter<ecs::Inc<UIScreen>>();
        for (int i : filter)
            if (filter.Get1(i).Layer == layer && filter.Get1(i).ID == id) return filter.GetEntity(i);
        return {};
    }
    int ScreenCount() { return static_cast<int>(world->CountOf<UIScreen>()); }

    std::filesystem::path root;
    serial::Registry registry;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    scene::Runtime& runtime = scene::Runtime::Install(*engine);
    routines::RoutineRunner& routines = routines::RoutineRunner::Install(*engine);
    tween::TweenManager& tweens = tween::TweenManager::Install(*engine);
    std::unique_ptr<serial::AssetStore> store;
    ScreensCollection* collection = nullptr;
    scene::SceneObject* screensRoot = nullptr;
    std::unique_ptr<ecs::World> world;
    std::unique_ptr<ecs::Systems> pipeline;
    std::function<void()> afterRun; // runs after "UICore", before the end-of-frame removals
    struct Probe : ecs::IRunSystem {
        explicit Probe(ScreenFixture& f) : Fixture(&f) {}
        void Run() override {
            if (Fixture->afterRun) Fixture->afterRun();
        }
        ScreenFixture* Fixture;
    };
    int hook = -1;
};

// A screen whose root carries only ECSUIScreen with the given chains (JSON lists of references) and
// recording switchers on child objects 2.. named after the given names.
inline std::string ScreenObjects(const std::vector<std::string>& switchers, const std::string& showChain,
                                 const std::string& hideChain, const std::string& extras = "") {
    std::string objects =
        "{\"id\": 1, \"name\": \"Screen\", \"parent\": null, \"components\": ["
        "{\"type\": \"RectTransform\", \"AnchorMin\": [0.2, 0.2], \"AnchorMax\": [0.3, 0.3],"
        " \"Pivot\": [0, 1], \"SizeDelta\": [10, 20]},"
        "{\"type\": \"ECSUIScreen\", \"ID\": 42, \"Layer\": 42, \"_showSwitchersChain\": " +
        showChain + ", \"_hideSwitchersChain\": " + hideChain + "}]}";
    for (size_t i = 0; i < switchers.size(); ++i)
        objects += ", {\"id\": " + std::to_string(i + 2) + ", \"name\": \"" + switchers[i] +
                   "\", \"parent\": 1, \"components\": [{\"type\": \"RecordingSwitcher\", \"Name\": \"" +
                   switchers[i] + "\"}]}";
    if (!extras.empty()) objects += ", " + extras;
    return objects;
}

// A chain of references to the recording switchers on objects `ids`.
inline std::string Chain(const std::vector<int>& ids) {
    std::string chain = "[";
    for (size_t i = 0; i < ids.size(); ++i)
        chain += (i ? ", " : "") + std::string("{\"ref\": ") + std::to_string(ids[i]) +
                 ", \"component\": \"RecordingSwitcher\"}";
    return chain + "]";
}

} // namespace wh::uicore::test
