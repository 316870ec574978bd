/*
 * Stamps each analytics event with the engine's frame and time, hands it to the registered sinks
 * in order of registration, then keeps it in a bounded in-memory record. Sinks, record and id
 * counter share one static state, built on first use. The log and file sinks both write the same
 * JSON line, and a sink takes itself off the list when destroyed.
 */
#include "engine/analytics/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace wh::analytics {

namespace {
// A plain bool has no destructor, so it can still be read after the state is gone.
bool g_stateGone = false; // set as the state ends at exit: sinks destroyed later find nothing to leave

struct State {
    ~State() { g_stateGone = true; }
    std::vector<std::pair<int, ISink*>> sinks;
    std::vector<Event> sent;
    int nextId = 1;
};
State& S() {
    static State s;
    return s;
}

nlohmann::json ToJson(const Value& v) {
    return std::visit([](const auto& x) { return nlohmann::json(x); }, v);
}
} // namespace

// Matches by address, so a sink added twice loses both entries.
ISink::~ISink() {
    if (!g_stateGone) std::erase_if(S().sinks, [this](const auto& p) { return p.second == this; });
}

// Searches the parameters but not the context; the first match wins. The pointer is good only
// while the event's parameters stay unchanged.
const Value* Event::Find(const std::string& name) const {
    for (const Parameter& p : Parameters)
        if (p.Name == name) return &p.Val;
    return nullptr;
}

// A repeated name keeps its first place but takes the last value. Context shares the top level
// with the fixed keys, so a context entry named "time" is overwritten below.
std::string ToJsonLine(const Event& event) {
    nlohmann::ordered_json fields = nlohmann::ordered_json::object();
    for (const Parameter& p : event.Parameters) fields[p.Name] = ToJson(p.Val);
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["event"] = event.Name;
    for (const Parameter& p : event.Context) j[p.Name] = ToJson(p.Val);
    j["time"] = std::round(event.Time * 1000.0) / 1000.0; // to the millisecond: frame times carry float noise
    j["frame"] = event.Frame;
    j["fields"] = std::move(fields);
    // Replace invalid UTF-8 instead of throwing: a bad name must not take the game down.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LogSink::Send(const Event& event) {
    Log::Info("analytics: " + ToJsonLine(event));
}

JsonLinesSink::JsonLinesSink(const std::string& path) : _path(path) {
    _fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    struct stat info {};
    // Only regular files are accepted. errno is set after close so that the message below gives
    // this cause.
    if (_fd >= 0 && (::fstat(_fd, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(_fd);
        _fd = -1;
        errno = EINVAL;
    }
    if (_fd < 0) {
        Log::Error(Format("analytics: cannot open %s for writing (%s); events are not saved there",
                          path.c_str(), std::strerror(errno)));
        return;
    }
    // End a line that a stop mid-write left open, so the next object does not run into it.
    if (info.st_size > 0) {
        // The main descriptor is write-only, so the last byte is read through a second one. If
        // that fails, the default '\n' means nothing is added.
        const int reader = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        char last = '\n';
        if (reader >= 0) {
            if (::pread(reader, &last, 1, info.st_size - 1) != 1) last = '\n';
            ::close(reader);
        }
        if (last != '\n') WriteAll("\n");
    }
}

JsonLinesSink::~JsonLinesSink() {
    if (_fd >= 0) ::close(_fd);
}

// Continues after a partial write: if 60 of 100 bytes are taken, the next call starts at byte 60.
// Any error but EINTR is logged once and stops the sink for good.
bool JsonLinesSink::WriteAll(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(_fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (!_failed)
                Log::Error(Format("analytics: writing %s failed (%s)", _path.c_str(), std::strerror(errno)));
            _failed = true;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void JsonLinesSink::Send(const Event& event) {
    if (_fd < 0 || _failed) return;
    // One write per event: the object and its line end reach the file together or not at all.
    WriteAll(ToJsonLine(event) + '\n');
}

void Analytics::Send(std::string name, std::vector<Parameter> parameters, std::vector<Parameter> context) {
    State& s = S();
    Event e;
    e.Name = std::move(name);
    e.Context = std::move(context);
    e.Parameters = std::move(parameters);
    e.Frame = Engine::HasCurrent() ? Engine::Current().Time().FrameCount : 0;
    e.Time = Engine::HasCurrent() ? Engine::Current().Time().Time : 0.0;
    // Walks by index and rereads the size, so a sink may add another from its Send; the new one
    // gets this event too. The event is not yet in the record at this point.
    for (size_t i = 0; i < s.sinks.size(); ++i) s.sinks[i].second->Send(e);
    // At 1,024 events the oldest 512 go at once, leaving 513 after the push, so the costly shift
    // happens once per 512 events.
    if (s.sent.size() >= RecordLimit)
        s.sent.erase(s.sent.begin(), s.sent.begin() + static_cast<std::ptrdiff_t>(RecordLimit / 2));
    s.sent.push_back(std::move(e));
}

// Adding the same sink twice gives two ids and two calls per event.
int Analytics::AddSink(ISink& sink) {
    State& s = S();
    s.sinks.emplace_back(s.nextId, &sink);
    return s.nextId++;
}

void Analytics::RemoveSink(int id) {
    std::erase_if(S().sinks, [id](const auto& p) { return p.first == id; });
}

// Refers to the live record, so copy it to keep events past the next Send or ClearSent.
const std::vector<Event>& Analytics::Sent() {
    return S().sent;
}

void Analytics::ClearSent() {
    S().sent.clear();
}

} // namespace wh::analytics
