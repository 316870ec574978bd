// A small stage for the HUD's elements and systems: an engine with scenes and routines, a world, and a
// pipeline of the systems under test fed with a hand-filled time record, level data and game config.
#pragma once

#include "app/TimeService.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/prefs/Prefs.h"
#include "engine/routines/Routines.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Graphic.h"
#include "game/core/GameConfig.h"
#include "game/core/LevelDataHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace wh::hud::test {

class HudFixture : public ::testing::Test {
protected:
    static constexpr float FrameDelta = 1.0f / 60.0f;

    HudFixture() { prefs::Prefs::SetStore(store); }
    ~HudFixture() override {
        pipeline.reset();
        world.reset();
        engine.reset();
        prefs::Prefs::ResetStore();
    }

    // An active object with a text label.
    ui::TextLabel& Label(const std::string& name, scene::SceneObject* parent = nullptr) {
        return runtime.CreateObject(name, parent).AddComponent<ui::TextLabel>();
    }
    // A pipeline of the one system S, initialised; returns the system.
    template <class S> S& StartSystem() {
        pipeline = std::make_unique<ecs::Systems>(*world);
        auto system = std::make_unique<S>();
        S& ref = *system;
        pipeline->Add(std::move(system));
        pipeline->Inject<app::TimeService>(time);
        pipeline->Inject<game::LevelDataHolder>(holder);
        pipeline->Inject<game::GameConfig>(config);
        pipeline->Init();
        return ref;
    }
    // One engine frame (routines, scaled time), then one run of the systems with that frame's delta.
    void Frame(float delta = FrameDelta) {
        engine->Frame(delta);
        time.DeltaTime = delta;
        time.Time += delta;
        if (pipeline) pipeline->Run();
    }
    template <class T> ecs::Entity Enter() {
        ecs::Entity e = world->NewEntity();
        world->Get<T>(e);
        return e;
    }

    prefs::MemoryStore store;
    std::unique_ptr<Engine> engine = std::make_unique<Engine>();
    scene::Runtime& runtime = scene::Runtime::Install(*engine);
    routines::RoutineRunner& routines = routines::RoutineRunner::Install(*engine);
    tween::TweenManager& tweens = tween::TweenManager::Install(*engine);
    std::unique_ptr<ecs::World> world = std::make_unique<ecs::World>();
    std::unique_ptr<ecs::Systems> pipeline;
    app::TimeService time;
    game::LevelDataHolder holder;
    game::GameConfig config;
};

} // namespace wh::hud::test
