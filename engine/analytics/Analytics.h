// Analytics events: a name and named parameters, sent to every registered sink and recorded.
//
// Sinks: the log (one line per event) and a JSON-lines file (one object per line, handed to the system in
// one write per event, so a crash loses nothing already sent and never leaves half a line that the next
// line would run into). The publisher's SDK would be one more sink.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace wh::analytics {

using Value = std::variant<int64_t, double, bool, std::string>;

struct Parameter {
    std::string Name;
    Value Val;
};

struct Event {
    std::string Name;
    // What the event happened in (the sender's context, such as the level being played), written beside
    // the name rather than among the fields.
    std::vector<Parameter> Context;
    std::vector<Parameter> Parameters;
    uint64_t Frame = 0;
    double Time = 0; // the engine's time since start, in seconds
    // The parameter of that name, or null.
    const Value* Find(const std::string& name) const;
};

// {"event":"level_started","level":3,"time":12.25,"frame":735,"fields":{"try":2}}: the name, the context's
// values in their order, the time (seconds, to the millisecond), the frame, then the parameters.
std::string ToJsonLine(const Event& event);

// A sink that goes away unregisters itself, so one its owner forgot to remove is never called.
class ISink {
public:
    virtual ~ISink();
    virtual void Send(const Event& event) = 0;
};

class LogSink : public ISink {
public:
    void Send(const Event& event) override;
};

class JsonLinesSink : public ISink {
public:
    // Appends to the file, creating it. A file whose last line was cut short (a machine that stopped
    // mid-write) gets the line ended first, so every later object stands on a line of its own. A file that
    // cannot be opened is reported once in the log and ignored.
    explicit JsonLinesSink(const std::string& path);
    ~JsonLinesSink() override;
    JsonLinesSink(const JsonLinesSink&) = delete;
    JsonLinesSink& operator=(const JsonLinesSink&) = delete;
    bool IsOpen() const { return _fd >= 0 && !_failed; }
    const std::string& Path() const { return _path; }
    void Send(const Event& event) override;

private:
    bool WriteAll(const std::string& bytes);

    std::string _path;
    int _fd = -1;
    bool _failed = false;
};

class Analytics {
public:
    static void Send(std::string name, std::vector<Parameter> parameters = {},
                     std::vector<Parameter> context = {});

    // Sinks stay owned by the caller. Returns an id for RemoveSink.
    static int AddSink(ISink& sink);
    static void RemoveSink(int id);

    // Every event sent, oldest first (at most RecordLimit of the latest).
    static const std::vector<Event>& Sent();
    static void ClearSent();
    static constexpr size_t RecordLimit = 1024;
};

} // namespace wh::analytics
