// Camera switching: the scene's virtual cameras registered under small integer ids, made live on request.
#pragma once

#include "engine/camera/Camera.h"
#include "engine/scene/Behaviour.h"
#include "engine/scene/Handle.h"
#include "engine/serial/Registry.h"

#include <cstdint>
#include <vector>

namespace wh::services {

struct CameraIDEntry {
    int32_t ID = 0; // ids need not be unique: every camera with a requested id goes live
    scene::Ref<camera::VirtualCamera> Camera;
};

// The scene's cameras, in order.
class CameraBindings : public scene::Behaviour {
public:
    std::string_view TypeName() const override { return "CameraBindings"; }
    std::vector<CameraIDEntry> Cameras;
};

// On one camera's entity.
struct VirtualCamera {
    int32_t id = 0;
    scene::Ref<camera::VirtualCamera> Camera;
};

} // namespace wh::services
