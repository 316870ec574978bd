#include "engine/haptics/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string_view>
#include <utility>

namespace wh::haptics {

namespace {
bool g_stateGone = false; // set as the state ends at exit: backends destroyed later find nothing to leave

struct State {
    // Room for every record kept, so that a pulse in play never allocates.
    State() { records.reserve(Haptics::RecordLimit); }
    ~State() { g_stateGone = true; }
    LogHapticsBackend logBackend;
    IHapticsBackend* backend = nullptr;
    std::vector<HapticRecord> records;
    // A deque, and removals as tombstones (id 0) while a play is being heard: a listener may add or remove
    // listeners, itself included, without moving or destroying the function that is running.
    std::deque<std::pair<int, Haptics::Listener>> listeners;
    int nextListener = 1;
    int publishing = 0;
    bool tombstones = false;
};
State& S() {
    static State s;
    return s;
}

void Publish(HapticRecord r) {
    State& s = S();
    r.Frame = Engine::HasCurrent() ? Engine::Current().Time().FrameCount : 0;
    if (s.records.size() >= Haptics::RecordLimit)
        s.records.erase(s.records.begin(),
                        s.records.begin() + static_cast<std::ptrdiff_t>(Haptics::RecordLimit / 2));
    s.records.push_back(r);
    ++s.publishing;
    // Listeners added meanwhile hear from the next play on.
    for (size_t i = 0, n = s.listeners.size(); i < n; ++i)
        if (s.listeners[i].first != 0) s.listeners[i].second(r);
    if (--s.publishing == 0 && s.tombstones) {
        std::erase_if(s.listeners, [](const auto& l) { return l.first == 0; });
        s.tombstones = false;
    }
}

IHapticsBackend& Backend() {
    State& s = S();
    return s.backend ? *s.backend : s.logBackend;
}
} // namespace

IHapticsBackend::~IHapticsBackend() {
    if (!g_stateGone && S().backend == this) S().backend = nullptr;
}

const char* ToString(HapticPattern pattern) {
    switch (pattern) {
    case HapticPattern::Success:
        return "success";
    case HapticPattern::Failure:
        return "failure";
    case HapticPattern::LightImpact:
        return "light impact";
    case HapticPattern::MediumImpact:
        return "medium impact";
    case HapticPattern::HeavyImpact:
        return "heavy impact";
    }
    return "?";
}

std::span<const int> PatternTimings(HapticPattern pattern) {
    static const int success[] = {40, 60, 40};
    static const int failure[] = {80, 60, 80, 60, 120};
    static const int light[] = {15};
    static const int medium[] = {30};
    static const int heavy[] = {60};
    switch (pattern) {
    case HapticPattern::Success:
        return success;
    case HapticPattern::Failure:
        return failure;
    case HapticPattern::LightImpact:
        return light;
    case HapticPattern::MediumImpact:
        return medium;
    case HapticPattern::HeavyImpact:
        return heavy;
    }
    return medium;
}

// The lines are written on the stack: a pulse in play must not allocate.
void LogHapticsBackend::Play(HapticPattern pattern) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "haptic: %s", ToString(pattern));
    Log::Info(std::string_view(line, static_cast<size_t>(std::clamp(n, 0, int(sizeof line) - 1))));
}

void LogHapticsBackend::Vibrate(int milliseconds) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "haptic: vibrate %d ms", milliseconds);
    Log::Info(std::string_view(line, static_cast<size_t>(std::clamp(n, 0, int(sizeof line) - 1))));
}

void Haptics::Play(HapticPattern pattern) {
    Backend().Play(pattern);
    Publish(HapticRecord{true, pattern, 0, 0});
}

void Haptics::Vibrate(int milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    Backend().Vibrate(milliseconds);
    Publish(HapticRecord{false, HapticPattern::Success, milliseconds, 0});
}

void Haptics::SetBackend(IHapticsBackend* backend) {
    S().backend = backend;
}

int Haptics::AddListener(Listener listener) {
    State& s = S();
    s.listeners.emplace_back(s.nextListener, std::move(listener));
    return s.nextListener++;
}

void Haptics::RemoveListener(int id) {
    State& s = S();
    if (id == 0) return;
    if (s.publishing == 0) {
        std::erase_if(s.listeners, [id](const auto& l) { return l.first == id; });
        return;
    }
    for (auto& l : s.listeners)
        if (l.first == id) {
            l.first = 0;
            s.tombstones = true;
        }
}

const std::vector<HapticRecord>& Haptics::Records() {
    return S().records;
}

void Haptics::ClearRecords() {
    S().records.clear();
}

} // namespace wh::haptics
