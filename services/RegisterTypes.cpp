#include "services/RegisterTypes.h"

#include "services/CameraBindings.h"
#include "services/CameraSystems.h"
#include "services/CurrencyInstaller.h"
#include "services/CurrencyProvider.h"
#include "services/VibroSettingsInstaller.h"
#include "services/VibroSwitchButton.h"

namespace wh::services {

void RegisterTypes(serial::Registry& r) {
    r.Record<CameraIDEntry>("CameraIDEntry")
        .Field("ID", &CameraIDEntry::ID)
        .Field("Camera", &CameraIDEntry::Camera);
    r.Behaviour<CameraBindings>("CameraBindings").Field("Cameras", &CameraBindings::Cameras);
    r.Behaviour<CameraUtilsProvider>("CameraUtilsProvider");
    r.Asset<CurrencyInstaller>("CurrencyInstaller");
    r.Asset<CurrencyProvider>("CurrencyProvider");
    r.Asset<VibroSettingsInstaller>("VibroSettingsInstaller");
    r.Behaviour<VibroSwitchButton>("VibroSwitchButton");
}

} // namespace wh::services
