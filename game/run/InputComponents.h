// What the primary pointer did, as short-lived records in the world. Positions are pixels (x right,
// y up, z 0); displacements are screen fractions (pixels divided by the screen width or height).
#pragma once

#include "engine/core/Math.h"

namespace wh::game::run {

// On its own entity from the press frame until TapTrackerSystem's next run.
struct OnScreenTapDown {};
// On its own entity from the release frame until TapTrackerSystem's next run.
struct OnScreenTapUp {};

// On its own entity while the primary button is held.
struct OnScreenHold {
    float XDisplacement = 0; // pointer movement since the previous frame
    float YDisplacement = 0;
    bool DragStarted = false; // the pointer moved far enough from the press point; stays true
};

// On the hold entity in the frame its drag was recognised. One-frame.
struct OnDragStarted {};

// A short press was released. One-frame, on its own entity.
struct OnScreenClick {
    Vector3 ScreenClickPos{0, 0, 0};
};

// A long press without a drag was released. One-frame, on its own entity.
struct OnScreenLongClick {
    Vector3 ScreenClickPos{0, 0, 0};
};

// On a pointer listener's entity when the pointer went down on its object. One-frame.
struct PointerDown {};
// Removed at the end of each frame like PointerDown; nothing adds them yet.
struct PointerUp {};
struct PointerClick {};

} // namespace wh::game::run
