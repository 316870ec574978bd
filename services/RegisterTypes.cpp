#include "services/RegisterTypes.h"

#include "services/CameraBindings.h"
#include "services/CameraSystems.h"

namespace wh::services {

void RegisterTypes(serial::Registry& r) {
    r.Record<CameraIDEntry>("CameraIDEntry")
        .Field("ID", &CameraIDEntry::ID)
        .Field("Camera", &CameraIDEntry::Camera);
    r.Behaviour<CameraBindings>("CameraBindings").Field("Cameras", &CameraBindings::Cameras);
    r.Behaviour<CameraUtilsProvider>("CameraUtilsProvider");
}

} // namespace wh::services
