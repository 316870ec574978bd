#include "services/VibroSettingsInstaller.h"

#include "services/VibroSettings.h"

#include <memory>

namespace wh::services {

void VibroSettingsInstaller::Install(app::IContainer& container) {
    // The binding owns the setting, so it lives as long as the container.
    container.Bind<VibroSettings>(std::make_shared<VibroSettings>());
}

} // namespace wh::services
