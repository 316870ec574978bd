// A request to make the cameras with one id live, following and looking at the given transforms. The
// camera target template sends it; services' CameraSwitchSystem handles and removes it, and the emptied
// request entity disappears with it.
#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>

namespace wh::game {

struct SwitchCameraSignal {
    scene::TransformRef LookAt; // may be empty
    scene::TransformRef Follow; // may be empty
    int32_t CameraId = 0;
};

} // namespace wh::game
