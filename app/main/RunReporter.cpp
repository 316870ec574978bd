/*
 * Turns what the game report saw in a frame into printed lines, trace events and published values.
 * AfterFrame drives it: the report's events arrive through the callback set in the constructor and
 * reach Tell, then the offset is traced if it moved enough, then Publish sends the differences.
 * The report's snapshot feeds the offset trace, the read-out line and the published values, while
 * _published and _tracedOffsetX remember what was last sent. The caller runs AfterFrame itself or
 * lets InstallAfterFrame hook it into an engine.
 */
#include "app/main/RunReporter.h"

#include "engine/core/Engine.h"
#include "engine/platform/Platform.h"

#include <cmath>
#include <string>

namespace wh::app {
namespace {

// The trace tells the offset again once it moved this far (world units), so a drag shows as a few lines a
// second rather than one for every tiny step.
constexpr float OffsetTraceStep = 0.01f;

// After everything of a frame, drawing included.
constexpr FramePosition AfterDraw{FrameStep::Render, 1000};

// Zero counts as a gain, giving "+0"; a negative number brings its own minus from to_string.
std::string Signed(int64_t v) {
    return (v >= 0 ? "+" : "") + std::to_string(v);
}

// The first entry with the key wins. A key the event lacks reads as 0, so callers cannot tell it
// from a real zero.
int64_t NumberOf(const game::GameEvent& e, const char* key) {
    for (const auto& [k, v] : e.Numbers)
        if (k == key) return v;
    return 0;
}

} // namespace

RunReporter::RunReporter(std::FILE* out, Trace& trace)
    : _out(out), _trace(trace), _report([this](const game::GameEvent& e) { Tell(e); }) {}

RunReporter::~RunReporter() {
    // The hook's lambda holds this, so it must go before the reporter does; the engine still has
    // to be alive at this point.
    if (_hookEngine) _hookEngine->RemoveHook(_hook);
}

void RunReporter::InstallAfterFrame(Engine& engine) {
    // A second install moves the hook instead of adding another, so frames are not reported twice.
    if (_hookEngine) _hookEngine->RemoveHook(_hook);
    _hookEngine = &engine;
    _hook = engine.AddHook(AfterDraw, [this, &engine] { AfterFrame(engine.Time().FrameCount); });
}

void RunReporter::AfterFrame(uint64_t frame) {
    _report.AfterFrame(frame);
    const game::RunSnapshot& now = _report.Snapshot();
    // Measured from the last traced offset rather than the last frame's, so slow drift adds up:
    // steps of 0.004 from 0 are traced at the third, 0.012.
    if (now.HasPlayer && std::abs(now.OffsetX - _tracedOffsetX) >= OffsetTraceStep) {
        _tracedOffsetX = now.OffsetX;
        _trace.Write(frame, "offset", {{"x", static_cast<double>(now.OffsetX)}});
    }
    Publish();
}

void RunReporter::Tell(const game::GameEvent& e) {
    const auto frame = static_cast<unsigned long long>(e.Frame);
    std::string text = e.Detail;
    std::vector<Trace::Field> fields;
    if (e.Kind == "state_entered") {
        fields.push_back({"state", e.Detail});
    } else if (!e.Detail.empty()) {
        fields.push_back({"address", e.Detail});
    }
    for (const auto& [key, value] : e.Numbers) fields.push_back({key, value});
    // These kinds print their numbers instead of the detail: a value of 120 with a change of -30
    // reads "120 (-30)". Other kinds keep the detail as text.
    if (e.Kind == "money")
        text = std::to_string(NumberOf(e, "value")) + " (" + Signed(NumberOf(e, "change")) + ")";
    else if (e.Kind == "diamonds")
        text = std::to_string(NumberOf(e, "level")) + " (total " + std::to_string(NumberOf(e, "total")) + ")";
    else if (e.Kind == "wealth")
        text = std::to_string(NumberOf(e, "level"));
    else if (e.Kind == "race_ended")
        text = "place " + std::to_string(NumberOf(e, "place")) + (NumberOf(e, "won") ? ", won" : ", lost");
    else if (e.Kind == "screen_shown" || e.Kind == "screen_hidden")
        text = "layer " + std::to_string(NumberOf(e, "layer")) + " id " + std::to_string(NumberOf(e, "id"));
    if (_out)
        std::fprintf(_out, "wrenhollow: frame %llu: %s%s%s\n", frame, e.Kind.c_str(), text.empty() ? "" : " ",
                     text.c_str());
    _trace.Write(e.Frame, e.Kind, fields);
}

void RunReporter::TellReadout(uint64_t frame) {
    const game::RunSnapshot& s = _report.Snapshot();
    if (_out)
        std::fprintf(
            _out,
            "wrenhollow: frame %llu: readout offset %.3f, money %d, diamonds %d (total %d), wealth %d, "
            "state %s%s%s\n",
            static_cast<unsigned long long>(frame), static_cast<double>(s.OffsetX), s.Money,
            s.DiamondsOnLevel, s.DiamondsTotal, s.Wealth, game::ToString(s.State), s.Lost ? ", lost" : "",
            s.Injecting ? ", injecting" : "");
    _trace.Write(frame, "readout",
                 {{"x", static_cast<double>(s.OffsetX)},
                  {"money", int64_t{s.Money}},
                  {"diamonds", int64_t{s.DiamondsOnLevel}},
                  {"diamondsTotal", int64_t{s.DiamondsTotal}},
                  {"wealth", int64_t{s.Wealth}},
                  {"state", std::string(game::ToString(s.State))},
                  {"lost", int64_t{s.Lost ? 1 : 0}},
                  {"injecting", int64_t{s.Injecting ? 1 : 0}}});
}

// Only what changed goes out: on the page each value is a call into JavaScript.
void RunReporter::Publish() {
    const game::RunSnapshot& s = _report.Snapshot();
    const game::RunSnapshot& p = _published;
    // The first call sends everything, since a value that equals the default in _published would
    // otherwise not reach the page.
    const bool all = !_publishedOnce;
    _publishedOnce = true;
    if (all || s.OffsetX != p.OffsetX) platform::Publish(ReadoutKeys::OffsetX, s.OffsetX);
    if (all || s.Money != p.Money) platform::Publish(ReadoutKeys::Money, s.Money);
    if (all || s.DiamondsOnLevel != p.DiamondsOnLevel)
        platform::Publish(ReadoutKeys::Diamonds, s.DiamondsOnLevel);
    if (all || s.DiamondsTotal != p.DiamondsTotal)
        platform::Publish(ReadoutKeys::DiamondsTotal, s.DiamondsTotal);
    if (all || s.Wealth != p.Wealth) platform::Publish(ReadoutKeys::Wealth, s.Wealth);
    if (all || s.State != p.State) platform::Publish(ReadoutKeys::State, static_cast<double>(s.State));
    if (all || s.Lost != p.Lost) platform::Publish(ReadoutKeys::Lost, s.Lost ? 1 : 0);
    if (all || s.Injecting != p.Injecting) platform::Publish(ReadoutKeys::Injecting, s.Injecting ? 1 : 0);
    if (all || s.HasPlayer != p.HasPlayer) platform::Publish(ReadoutKeys::Player, s.HasPlayer ? 1 : 0);
    // p refers to _published, so this copy has to follow all the comparisons.
    _published = s;
}

} // namespace wh::app
