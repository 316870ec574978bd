// A script of pointer and key events by frame, for the headless backend, tests and replays.
//
// One JSON object per line; blank lines and lines starting with '#' are skipped. Every entry has
// "frame" (the engine's frame count in which it is applied; the first frame is 1, earlier numbers play
// in the first frame) and one action:
//   {"frame": 30, "down": [100, 200]}              press the primary pointer at a pixel (y up)
//   {"frame": 31, "move": [120, 200]}              move it
//   {"frame": 40, "up": [120, 200]}                release it
//   {"frame": 40, "cancel": [120, 200]}            release it without a click (a cancelled touch)
//   {"frame": 50, "tap": [540, 960], "hold": 3}     down now, up "hold" frames later (default 1)
//   {"frame": 60, "drag": {"from": [540, 400], "to": [800, 400], "frames": 10, "hold": 1}}
//                                                  down at "from", a move in each of the next "frames"
//                                                  frames along the line to "to", then up at "to"
//                                                  "hold" frames after the last move (default 1)
//   {"frame": 5, "key": "Right", "pressed": true}   key down (false: key up)
//   {"frame": 1, "screen": [1080, 1920]}            screen size in pixels
//   {"frame": 1, "safeArea": [0, 80, 1080, 1760]}   safe area: x, y, width, height
// An optional "pointer" (integer id, default 0) goes with pointer actions. Entries may come in any frame
// order; events of one frame keep their order in the file, and expanded helpers interleave by frame.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Key.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wh::input {

struct ScriptEvent {
    enum class Kind : uint8_t { Down, Move, Up, Key, Screen, SafeArea, Cancel };
    uint64_t Frame = 0;
    Kind Type = Kind::Down;
    Vector2 Pixel{0, 0}; // pointer position, or screen size, or safe-area origin
    Vector2 Size{0, 0};  // safe-area size
    int PointerId = 0;
    Key KeyCode = Key::Space;
    bool Pressed = false;
};

struct InputScript {
    // Sorted by frame; events of one frame in file order.
    std::vector<ScriptEvent> Events;

    // Parses script text. On a bad line, returns false and sets `error` to
    // "<source>:<line>: <what was expected>"; `out` is left untouched.
    static bool Parse(std::string_view text, std::string_view source, InputScript& out, std::string& error);
    static bool LoadFile(const std::string& path, InputScript& out, std::string& error);
};

} // namespace wh::input
