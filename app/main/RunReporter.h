// Tells what the game did after each frame: a line per event on a stream, the same as JSON lines in the
// trace, and the run's values on the platform's read-out (the page's `window.whState.game`). The headless
// loop calls it after every frame; a window or the page runs it from a frame hook (InstallAfterFrame).
#pragma once

#include "app/main/Trace.h"
#include "game/GameReport.h"

#include <cstdint>
#include <cstdio>

namespace wh {
class Engine;
}

namespace wh::app {

// The read-out's keys, `window.whState.game[key]` on the page.
struct ReadoutKeys {
    static constexpr const char* OffsetX = "offsetX";             // the player's sideways offset, world units
    static constexpr const char* Money = "money";                 // money carried
    static constexpr const char* Diamonds = "diamonds";           // diamonds collected on this level
    static constexpr const char* DiamondsTotal = "diamondsTotal"; // the persisted count
    static constexpr const char* Wealth = "wealth";               // wealth level 0..4, -1 before the first
    static constexpr const char* State = "state";                 // game::ReportedState as a number
    static constexpr const char* Lost = "lost";                   // 1 once the run is lost
    static constexpr const char* Injecting = "injecting";         // 1 while an injection lasts
    static constexpr const char* Player = "player";               // 1 while a player exists
};

class RunReporter {
public:
    // `out` may be null (nothing printed); `trace` may be closed (nothing traced).
    RunReporter(std::FILE* out, Trace& trace);
    ~RunReporter();
    RunReporter(const RunReporter&) = delete;
    RunReporter& operator=(const RunReporter&) = delete;

    void AfterFrame(uint64_t frame);
    // Runs AfterFrame at the end of each of the engine's frames (after drawing) until this is destroyed.
    void InstallAfterFrame(Engine& engine);
    // One line and one trace event with the run's values as they stand: the offset, money, diamonds, wealth
    // level and state.
    void TellReadout(uint64_t frame);

    const game::RunSnapshot& Snapshot() const { return _report.Snapshot(); }

private:
    void Tell(const game::GameEvent& e);
    void Publish();

    std::FILE* _out;
    Trace& _trace;
    game::GameReport _report;
    game::RunSnapshot _published;
    bool _publishedOnce = false;
    float _tracedOffsetX = 0;
    Engine* _hookEngine = nullptr;
    int _hook = 0;
};

} // namespace wh::app
