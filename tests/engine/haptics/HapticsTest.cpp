#include "engine/haptics/Haptics.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::haptics {
namespace {

struct FakeBackend : IHapticsBackend {
    std::vector<std::string> calls;
    void Play(HapticPattern p) override { calls.push_back(ToString(p)); }
    void Vibrate(int ms) override { calls.push_back("vibrate " + std::to_string(ms)); }
};

class HapticsTest : public ::testing::Test {
protected:
    void SetUp() override { Haptics::ClearRecords(); }
    void TearDown() override { Haptics::SetBackend(nullptr); }
};

TEST_F(HapticsTest, PlaysAreRecordedLoggedAndHeard) {
    Engine engine;
    engine.Frame(0.1f);
    LogCapture log;
    std::vector<HapticRecord> heard;
    const int id = Haptics::AddListener([&](const HapticRecord& r) { heard.push_back(r); });
    Haptics::Play(HapticPattern::MediumImpact);
    Haptics::Play(HapticPattern::Failure);
    Haptics::Vibrate();
    Haptics::RemoveListener(id);
    Haptics::Play(HapticPattern::Success);
    const std::vector<HapticRecord> expected = {{true, HapticPattern::MediumImpact, 0, 0},
                                                {true, HapticPattern::Failure, 0, 0},
                                                {false, HapticPattern::Success, 400, 0},
                                                {true, HapticPattern::Success, 0, 0}};
    EXPECT_EQ(Haptics::Records(), expected);
    EXPECT_EQ(Haptics::Records().front().Frame, 1u);
    EXPECT_EQ(heard.size(), 3u);
    EXPECT_TRUE(log.Contains("haptic: medium impact"));
    EXPECT_TRUE(log.Contains("haptic: vibrate 400 ms"));
}

// A listener that removes itself and adds another while it is being called: the running one finishes
// intact, the removed one hears nothing more, the added one hears from the next play on.
TEST_F(HapticsTest, ListenersMayRemoveAndAddListenersWhileHearingAPlay) {
    FakeBackend quiet;
    Haptics::SetBackend(&quiet);
    std::vector<std::string> heard;
    int added = 0;
    int self = 0;
    const std::string name(64, 'x'); // a capture too large to sit inside the function object
    self = Haptics::AddListener([&, name](const HapticRecord&) {
        Haptics::RemoveListener(self);
        added = Haptics::AddListener([&](const HapticRecord&) { heard.push_back("added"); });
        heard.push_back(name.substr(0, 4));
    });
    const int other = Haptics::AddListener([&](const HapticRecord&) { heard.push_back("other"); });
    Haptics::Play(HapticPattern::Success);
    Haptics::Play(HapticPattern::Failure);
    Haptics::RemoveListener(added);
    Haptics::RemoveListener(other);
    EXPECT_EQ(heard, (std::vector<std::string>{"xxxx", "other", "other", "added"}));
}

TEST_F(HapticsTest, BackendReceivesEveryPlay) {
    FakeBackend backend;
    Haptics::SetBackend(&backend);
    Haptics::Play(HapticPattern::HeavyImpact);
    Haptics::Vibrate(-5);
    EXPECT_EQ(backend.calls, (std::vector<std::string>{"heavy impact", "vibrate 0"}));
    for (HapticPattern p : {HapticPattern::Success, HapticPattern::Failure, HapticPattern::MediumImpact,
                            HapticPattern::HeavyImpact})
        EXPECT_FALSE(PatternTimings(p).empty()) << ToString(p);
}

TEST_F(HapticsTest, DestroyedBackendFallsBackToTheLog) {
    LogCapture log;
    {
        FakeBackend scoped;
        Haptics::SetBackend(&scoped);
        Haptics::Play(HapticPattern::Success);
        EXPECT_EQ(scoped.calls.size(), 1u);
    }
    Haptics::Play(HapticPattern::HeavyImpact);
    EXPECT_TRUE(log.Contains("haptic: heavy impact"));
}

TEST_F(HapticsTest, RecordStaysBounded) {
    FakeBackend quiet;
    Haptics::SetBackend(&quiet);
    for (size_t i = 0; i < Haptics::RecordLimit + 10; ++i) Haptics::Vibrate(int(i));
    EXPECT_LE(Haptics::Records().size(), Haptics::RecordLimit);
    EXPECT_EQ(Haptics::Records().back().Milliseconds, int(Haptics::RecordLimit + 9));
}

} // namespace
} // namespace wh::haptics
