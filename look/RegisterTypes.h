// The game's looks: how its figures, roads, pickups and barriers are dressed and moved for the eye.
#pragma once

namespace wh::serial {
class Registry;
}

namespace wh::look {

// FigureRig, FigurePoses (with its FigureMotion enum and FigureMotionEntry record), RoadLook, HingeRig
// and Spin, under the names content files use. Registering twice is harmless.
void RegisterTypes(serial::Registry& r);

} // namespace wh::look
