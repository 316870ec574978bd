// Application installer of the vibration switch: creates the setting (which loads it) and binds it.
#pragma once

#include "app/Installers.h"

namespace wh::services {

class VibroSettingsInstaller : public app::ASOInstaller {
public:
    void Install(app::IContainer& container) override;
};

} // namespace wh::services
