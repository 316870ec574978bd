// The arrow mini-game's signals, one-frame components of the game's world.
#pragma once

namespace wh::game::roundend {

// The stop button was pressed.
struct StopArrowSignal {};

// A mini-game's result for whoever turns it into a reward.
struct MiniGameResultSignal {
    float Angle = 0;
};

} // namespace wh::game::roundend
