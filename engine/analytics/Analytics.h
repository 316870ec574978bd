// Analytics events: a name and named parameters, sent to every registered sink and recorded.
//
// Sinks: the log (one line per event) and a JSON-lines file (one object per line, flushed per event so a
// crash loses nothing already sent). The publisher's SDK would be one more sink.
#pragma once

#include <cstdint>
#include <fstream>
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
    std::vector<Parameter> Parameters;
    uint64_t Frame = 0;
    // The parameter of that name, or null.
    const Value* Find(const std::string& name) const;
};

// {"event":"level_start","frame":12,"params":{"level":3}}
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
    // Appends to the file; a file that cannot be opened is reported once in the log and ignored.
    explicit JsonLinesSink(const std::string& path);
    bool IsOpen() const { return _out.is_open() && _out.good(); }
    void Send(const Event& event) override;

private:
    std::string _path;
    std::ofstream _out;
    bool _reported = false;
};

class Analytics {
public:
    static void Send(std::string name, std::vector<Parameter> parameters = {});

    // Sinks stay owned by the caller. Returns an id for RemoveSink.
    static int AddSink(ISink& sink);
    static void RemoveSink(int id);

    // Every event sent, oldest first (at most RecordLimit of the latest).
    static const std::vector<Event>& Sent();
    static void ClearSent();
    static constexpr size_t RecordLimit = 1024;
};

} // namespace wh::analytics
