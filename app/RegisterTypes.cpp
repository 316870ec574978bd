/*
 * Binds eight C++ types to the string keys the registry takes, SOInstaller as an asset and the
 * rest as behaviours; a key is a separate literal, so renaming a class leaves it unchanged.
 */
#include "app/RegisterTypes.h"

#include "app/AppStartup.h"
#include "app/EcsStartup.h"
#include "app/FPSLocker.h"
#include "app/Installers.h"
#include "app/MonoContainer.h"
#include "engine/serial/Registry.h"

namespace wh::app {

void RegisterTypes(serial::Registry& r) {
    r.Behaviour<MonoContainer>("MonoContainer");
    r.Behaviour<AppContainer>("AppContainer");
    r.Behaviour<SceneContainer>("SceneContainer");
    r.Behaviour<MonoInstaller>("MonoInstaller");
    r.Asset<SOInstaller>("SOInstaller");
    r.Behaviour<AppStartup>("AppStartup");
    r.Behaviour<FPSLocker>("FPSLocker");
    r.Behaviour<EcsStartup>("EcsStartup");
}

} // namespace wh::app
