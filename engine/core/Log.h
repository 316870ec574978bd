// Logging with levels and pluggable sinks; tests capture lines with LogCapture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace wh {

enum class LogLevel : uint8_t { Debug, Info, Warning, Error };
const char* ToString(LogLevel level);

struct LogLine {
    LogLevel Level = LogLevel::Info;
    std::string Text;
};

class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void Write(LogLevel level, std::string_view text);
    static void Debug(std::string_view text) { Write(LogLevel::Debug, text); }
    static void Info(std::string_view text) { Write(LogLevel::Info, text); }
    static void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
    static void Error(std::string_view text) { Write(LogLevel::Error, text); }

    // Sinks receive every line at or above the minimum level. Returns an id for RemoveSink.
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
    static void SetMinimumLevel(LogLevel level);
    // The default sink writes to stderr; quiet runs (benchmarks, the bot) turn it off.
    static void SetConsoleEnabled(bool enabled);
};

// printf-style formatting into a std::string (std::format is missing on both of our compilers).
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Collects every line written while it lives; for tests.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogLine>& Lines() const { return _lines; }
    bool Contains(std::string_view fragment) const;
    int Count(LogLevel level) const;
    void Clear() { _lines.clear(); }

private:
    std::vector<LogLine> _lines;
    int _sinkId;
};

} // namespace wh
