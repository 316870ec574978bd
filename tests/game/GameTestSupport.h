// The whole game in one process, headless: the engine modules the game uses, every type registered, the
// shipped assets, an in-memory preferences store and the build list of assets/build.json.
#pragma once

#include "app/EcsStartup.h"
#include "app/RegisterTypes.h"
#include "engine/anim/Anim.h"
#include "engine/assets/Assets.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/haptics/Haptics.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Modules.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/MeshRenderer.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/Spline.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Ui.h"
#include "engine/ui/UiSystem.h"
#include "game/GameMain.h"
#include "levels/ProgressionInfo.h"
#include "look/RegisterTypes.h"

#include <gtest/gtest.h>

#include <string>

namespace wh::game::testing {

// Installs every engine module over the shipped asset folder, loading on the main thread (a frame loop
// that does not wait would otherwise outrun the loader), and registers every type; returns the engine.
inline Engine& InstallShippedGame(Engine& engine) {
    platform::ModuleSetup setup;
    setup.AssetRoot = std::string(WH_SOURCE_DIR) + "/assets";
    platform::InstallModules(engine, setup);
    serial::Registry& types = serial::Registry::Global();
    platform::RegisterEngineTypes(types);
    app::RegisterTypes(types);
    look::RegisterTypes(types);
    RegisterGameTypes(types);
    return engine;
}

class GameFixture : public ::testing::Test {
protected:
    static constexpr float FrameDelta = 1.0f / 60.0f;

    void SetUp() override {
        prefs::Prefs::SetStore(store);
        Random::Seed(7);
        levels::ProgressionInfo::CurrentLevel = 0;
        haptics::Haptics::ClearRecords();
        engine = std::make_unique<Engine>();
        InstallShippedGame(*engine);
    }
    void TearDown() override {
        engine.reset();
        prefs::Prefs::ResetStore();
    }

    void Frame() { engine->Frame(FrameDelta); }
    scene::Scene* Active() const { return Engine::CurrentService<scene::Runtime>().ActiveScene(); }
    std::string ActiveName() const { return Active() ? Active()->Name() : std::string(); }
    app::EcsStartup* Startup() const {
        for (const auto& s : Engine::CurrentService<scene::Runtime>().LoadedScenes())
            for (scene::SceneObject* root : s->Roots())
                if (auto* e = root->GetComponent<app::EcsStartup>()) return e;
        return nullptr;
    }
    ecs::World* World() const { return Startup() ? Startup()->GetWorld() : nullptr; }

    prefs::MemoryStore store;
    std::unique_ptr<Engine> engine;
};

} // namespace wh::game::testing
