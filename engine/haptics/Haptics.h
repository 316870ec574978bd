// Haptic feedback: preset patterns and plain vibration, played through a platform backend.
//
// The web backend calls the browser's vibration API; desktop and headless use the log backend. Every
// play is also recorded (bounded) and passed to listeners, so tests and traces can see what was felt.
// Whether the player switched vibration off is the game's business: it asks before calling Play.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace wh::haptics {

enum class HapticPattern : uint8_t { Success, Failure, LightImpact, MediumImpact, HeavyImpact };
const char* ToString(HapticPattern pattern);
// On and off durations in milliseconds, starting with "on", for backends that only vibrate.
std::span<const int> PatternTimings(HapticPattern pattern);

struct HapticRecord {
    bool IsPattern = true;
    HapticPattern Pattern = HapticPattern::Success;
    int Milliseconds = 0; // plain vibration only
    uint64_t Frame = 0;
    friend bool operator==(const HapticRecord& a, const HapticRecord& b) {
        return a.IsPattern == b.IsPattern && a.Pattern == b.Pattern && a.Milliseconds == b.Milliseconds;
    }
};

// A backend that goes away while set is replaced by the log backend.
class IHapticsBackend {
public:
    virtual ~IHapticsBackend();
    virtual void Play(HapticPattern pattern) = 0;
    virtual void Vibrate(int milliseconds) = 0;
};

// Writes one log line per play; the default backend.
class LogHapticsBackend : public IHapticsBackend {
public:
    void Play(HapticPattern pattern) override;
    void Vibrate(int milliseconds) override;
};

class Haptics {
public:
    using Listener = std::function<void(const HapticRecord&)>;

    static void Play(HapticPattern pattern);
    static void Vibrate(int milliseconds = 400);

    // The backend stays owned by the caller; null restores the log backend.
    static void SetBackend(IHapticsBackend* backend);
    static int AddListener(Listener listener);
    static void RemoveListener(int id);

    // The most recent plays, oldest first (at most RecordLimit).
    static const std::vector<HapticRecord>& Records();
    static void ClearRecords();
    static constexpr size_t RecordLimit = 1024;
};

} // namespace wh::haptics
