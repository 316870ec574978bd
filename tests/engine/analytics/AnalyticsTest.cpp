#include "engine/analytics/Analytics.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace wh::analytics {
namespace {

struct Collect : ISink {
    std::vector<std::string> names;
    void Send(const Event& e) override { names.push_back(e.Name); }
};

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override { Analytics::ClearSent(); }
};

TEST_F(AnalyticsTest, EventsReachSinksAndTheRecord) {
    Collect a, b;
    const int ia = Analytics::AddSink(a);
    const int ib = Analytics::AddSink(b);
    Analytics::Send("main_menu_loaded");
    Analytics::Send("level_started", {{"level", int64_t(3)}});
    Analytics::RemoveSink(ib);
    Analytics::Send("level_failed");
    Analytics::RemoveSink(ia);
    EXPECT_EQ(a.names, (std::vector<std::string>{"main_menu_loaded", "level_started", "level_failed"}));
    EXPECT_EQ(b.names.size(), 2u);
    ASSERT_EQ(Analytics::Sent().size(), 3u);
    const Value* level = Analytics::Sent()[1].Find("level");
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(std::get<int64_t>(*level), 3);
}

TEST_F(AnalyticsTest, SinkDestroyedWithoutRemovalIsNeverCalled) {
    Collect kept;
    const int id = Analytics::AddSink(kept);
    auto gone = std::make_unique<Collect>();
    Analytics::AddSink(*gone);
    gone.reset(); // its owner forgot RemoveSink
    Analytics::Send("after");
    Analytics::RemoveSink(id);
    EXPECT_EQ(kept.names, (std::vector<std::string>{"after"}));
}

TEST_F(AnalyticsTest, JsonLinesFileGetsOneObjectPerEvent) {
    const auto path = std::filesystem::temp_directory_path() / "wh_analytics_test.jsonl";
    std::filesystem::remove(path);
    {
        JsonLinesSink sink(path.string());
        ASSERT_TRUE(sink.IsOpen());
        const int id = Analytics::AddSink(sink);
        Analytics::Send(
            "level_started",
            {{"level", int64_t(2)}, {"name", std::string("say \"hi\"")}, {"ratio", 0.5}, {"first", true}});
        Analytics::Send("level_completed");
        Analytics::RemoveSink(id);
    }
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0],
        R"({"event":"level_started","frame":0,"params":{"first":true,"level":2,"name":"say \"hi\"","ratio":0.5}})");
    EXPECT_EQ(lines[1], R"({"event":"level_completed","frame":0,"params":{}})");
    std::filesystem::remove(path);
}

TEST_F(AnalyticsTest, UnwritableFileIsReportedNotFatal) {
    LogCapture log;
    JsonLinesSink sink("/nonexistent-folder/events.jsonl");
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_TRUE(log.Contains("cannot open"));
    const int id = Analytics::AddSink(sink);
    Analytics::Send("ignored_by_the_file");
    Analytics::RemoveSink(id);
    EXPECT_EQ(Analytics::Sent().size(), 1u);
}

TEST_F(AnalyticsTest, LogSinkWritesALine) {
    LogCapture log;
    LogSink sink;
    const int id = Analytics::AddSink(sink);
    Analytics::Send("gameplay_started");
    Analytics::RemoveSink(id);
    EXPECT_TRUE(log.Contains("analytics: {\"event\":\"gameplay_started\""));
}

} // namespace
} // namespace wh::analytics
