/*
 * Waits a fixed stretch of engine time, then asks the scene manager for the game scene. OnStart
 * computes the deadline, OnFrame compares the clock with it, and LoadGame runs at most once per
 * object because nothing resets _loadDone.
 */
#include "app/AppStartup.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/scene/SceneManager.h"

namespace wh::app {

void AppStartup::Reflect(serial::TypeInfo<AppStartup>&) {}

void AppStartup::OnStart() {
    _loadStarted = false;
    InitCallback();
}

void AppStartup::InitCallback() {
    if (_loadStarted) return;
    _loadAt = Engine::Current().Time().Time + LoadDelaySeconds;
    _loadStarted = true;
}

void AppStartup::OnFrame() {
    // A microsecond of slack absorbs rounding in the summed frame times.
    if (_loadStarted && !_loadDone && Engine::Current().Time().Time + 1e-6 >= _loadAt) LoadGame();
}

void AppStartup::LoadGame() {
    // Set before the look-up, so an unknown scene name is logged once instead of on each later
    // frame.
    _loadDone = true;
    scene::SceneManager& scenes = Engine::CurrentService<scene::SceneManager>();
    const std::string& chosen = ChosenGameScene();
    if (chosen.empty()) {
        scenes.LoadScene(GameSceneBuildIndex);
        return;
    }
    const int index = scenes.BuildIndexOf(chosen);
    if (index < 0) {
        Log::Error("AppStartup: no scene named \"" + chosen + "\" in the build list to start the game with");
        return;
    }
    scenes.LoadScene(index);
}

} // namespace wh::app
