// The screen framework's components: a request to show a screen, the record of a created screen, and the
// tags that tell UI systems a screen was shown or the UI should refresh.
#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>

namespace wh::uicore {

class ECSUIScreen;

// The ID of a request that shows no screen: every active screen of the layer is hidden.
inline constexpr int32_t NoScreenID = -100;

// A request to show screen ID of layer Layer, on an entity of its own; destroyed once handled.
struct ShowScreenTag {
    int32_t Layer = 0;
    int32_t ID = 0;
};

// One per created screen, on the screen's entity. Active: the screen was last shown (not hidden).
struct UIScreen {
    int32_t Layer = 0;
    int32_t ID = 0;
    bool Active = false;
    scene::Ref<ECSUIScreen> Screen;

    // Destroys the screen's object and clears the record. Not the storage's reset routine: the game
    // never resets screens, which live as long as the world.
    static void CustomReset(UIScreen& c);
};

// On a screen's entity in the frame it was shown; removed at the start of the next run of "UICore".
struct ScreenUpdateTag {};

// On an entity of its own, one per handled request; removed at the end of the frame.
struct UIUpdate {};

} // namespace wh::uicore
