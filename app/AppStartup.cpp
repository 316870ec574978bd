#include "app/AppStartup.h"

#include "engine/core/Engine.h"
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
    _loadDone = true;
    Engine::CurrentService<scene::SceneManager>().LoadScene(GameSceneBuildIndex);
}

} // namespace wh::app
