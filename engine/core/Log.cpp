/*
 * Sends log lines to stderr and to registered sinks, with all settings in one process-wide state
 * object. Write first drops lines below the minimum level, then prints, then calls the sinks in
 * the order they were added. LogCapture is a sink tied to an object's lifetime: its constructor
 * registers it and its destructor removes it.
 */
#include "engine/core/Log.h"

#include "engine/core/Assert.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace wh {
namespace {

struct SinkEntry {
    int Id;
    Log::Sink Sink;
};

struct LogState {
    std::vector<SinkEntry> Sinks;
    int NextId = 1;
    LogLevel Minimum = LogLevel::Debug;
    bool Console = true;
    bool Writing = false;
};

// Built on first use, so code that logs during static initialisation elsewhere finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

} // namespace

const char* ToString(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return "debug";
    case LogLevel::Info:
        return "info";
    case LogLevel::Warning:
        return "warning";
    case LogLevel::Error:
        return "error";
    }
    return "?";
}

void Log::Write(LogLevel level, std::string_view text) {
    LogState& state = State();
    if (level < state.Minimum) return;
    // Printing comes before the recursion check, so a line logged from inside a sink still reaches
    // stderr.
    if (state.Console) {
        std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
        std::fflush(stderr);
    }
    // A sink that logs must not recurse into itself.
    if (state.Writing) return;
    state.Writing = true;
    for (const SinkEntry& entry : state.Sinks) entry.Sink(level, text);
    state.Writing = false;
}

int Log::AddSink(Sink sink) {
    LogState& state = State();
    state.Sinks.push_back({state.NextId, std::move(sink)});
    return state.NextId++;
}

void Log::RemoveSink(int id) {
    auto& sinks = State().Sinks;
    std::erase_if(sinks, [id](const SinkEntry& e) { return e.Id == id; });
}

void Log::SetMinimumLevel(LogLevel level) {
    State().Minimum = level;
}
void Log::SetConsoleEnabled(bool enabled) {
    State().Console = enabled;
}

std::string Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // This pass only measures, and uses up its argument list, hence the copy. For "%d" with 42 it
    // returns 2, and the second pass writes 3 bytes, the last over the string's own terminator. An
    // error or an empty result gives an empty string.
    const int size = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string result(size > 0 ? static_cast<size_t>(size) : 0, '\0');
    if (size > 0) std::vsnprintf(result.data(), result.size() + 1, format, args);
    va_end(args);
    return result;
}

LogCapture::LogCapture() {
    _sinkId = Log::AddSink([this](LogLevel level, std::string_view text) {
        _lines.push_back({level, std::string(text)});
    });
}

LogCapture::~LogCapture() {
    Log::RemoveSink(_sinkId);
}

bool LogCapture::Contains(std::string_view fragment) const {
    for (const LogLine& line : _lines)
        if (line.Text.find(fragment) != std::string::npos) return true;
    return false;
}

int LogCapture::Count(LogLevel level) const {
    int n = 0;
    for (const LogLine& line : _lines) n += line.Level == level ? 1 : 0;
    return n;
}

namespace detail {
void AssertFailed(const char* expression, const char* message, const char* file, int line) {
    // With the console on, Write flushes stderr, so the message is out before the abort.
    Log::Error(Format("assertion failed: %s (%s) at %s:%d", expression, message, file, line));
    std::abort();
}
} // namespace detail

} // namespace wh
