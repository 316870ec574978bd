// wrenhollow in the browser: the same start-up as the native program, driven by the page's frame loop.
#include "app/main/Headless.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/platform/Platform.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/SceneManager.h"
#include "engine/serial/Registry.h"
#include "engine/ui/UiSystem.h"

int main() {
    using namespace wh;
    Random::Seed(1);
    prefs::Prefs::SetStore(platform::PlatformPrefs({}));
    // Lives for the whole page: the browser's frame callback keeps using it after main returns.
    static Engine engine;
    app::InstallModules(engine);
    app::RegisterAllTypes(serial::Registry::Global());
    app::AddCodeBuiltScenes(scene::SceneManager::Current());
    if (ui::UiSystem::Exists()) render::InstallTextMeasurer(ui::UiSystem::Current());

    platform::RunOptions options;
    options.Start = [] { return scene::SceneManager::Current().LoadSceneNow(0); };
    return platform::Run(engine, options);
}
