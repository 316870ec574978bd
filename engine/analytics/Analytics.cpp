#include "engine/analytics/Analytics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace wh::analytics {

namespace {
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

ISink::~ISink() {
    if (!g_stateGone) std::erase_if(S().sinks, [this](const auto& p) { return p.second == this; });
}

const Value* Event::Find(const std::string& name) const {
    for (const Parameter& p : Parameters)
        if (p.Name == name) return &p.Val;
    return nullptr;
}

std::string ToJsonLine(const Event& event) {
    nlohmann::json params = nlohmann::json::object();
    for (const Parameter& p : event.Parameters) params[p.Name] = ToJson(p.Val);
    nlohmann::json j = {{"event", event.Name}, {"frame", event.Frame}, {"params", std::move(params)}};
    // Replace invalid UTF-8 instead of throwing: a bad name must not take the game down.
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void LogSink::Send(const Event& event) {
    Log::Info("analytics: " + ToJsonLine(event));
}

JsonLinesSink::JsonLinesSink(const std::string& path) : _path(path), _out(path, std::ios::app) {
    if (!_out.is_open()) {
        Log::Error(Format("analytics: cannot open %s for writing; events are not saved there", path.c_str()));
        _reported = true;
    }
}

void JsonLinesSink::Send(const Event& event) {
    if (!_out.is_open()) return;
    _out << ToJsonLine(event) << '\n';
    _out.flush();
    if (!_out.good() && !_reported) {
        Log::Error(Format("analytics: writing %s failed", _path.c_str()));
        _reported = true;
    }
}

void Analytics::Send(std::string name, std::vector<Parameter> parameters) {
    State& s = S();
    Event e;
    e.Name = std::move(name);
    e.Parameters = std::move(parameters);
    e.Frame = Engine::HasCurrent() ? Engine::Current().Time().FrameCount : 0;
    for (size_t i = 0; i < s.sinks.size(); ++i) s.sinks[i].second->Send(e);
    if (s.sent.size() >= RecordLimit)
        s.sent.erase(s.sent.begin(), s.sent.begin() + static_cast<std::ptrdiff_t>(RecordLimit / 2));
    s.sent.push_back(std::move(e));
}

int Analytics::AddSink(ISink& sink) {
    State& s = S();
    s.sinks.emplace_back(s.nextId, &sink);
    return s.nextId++;
}

void Analytics::RemoveSink(int id) {
    std::erase_if(S().sinks, [id](const auto& p) { return p.first == id; });
}

const std::vector<Event>& Analytics::Sent() {
    return S().sent;
}

void Analytics::ClearSent() {
    S().sent.clear();
}

} // namespace wh::analytics
