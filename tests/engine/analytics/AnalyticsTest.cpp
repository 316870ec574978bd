/*
 * Sends events through the static analytics hub and checks what comes out at the far end: a
 * collecting sink, the kept list of sent events, a JSON Lines file or the log. A sink takes part
 * from AddSink, which returns an id, until RemoveSink is given that id. The hub outlives a single
 * test, so the fixture empties its record first, and the tests take their sinks out again so that
 * later ones start without them. The file tests close the sink before they read its file back line
 * by line.
 */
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

// Keeps just the event names, in order of arrival, which is enough to see which sends reached this
// sink.
struct Collect : ISink {
    std::vector<std::string> names;
    void Send(const Event& e) override { names.push_back(e.Name); }
};

class AnalyticsTest : public ::testing::Test {
protected:
    // Without this the exact sizes expected of Sent() would also count the events of earlier tests
    // in the same process.
    void SetUp() override { Analytics::ClearSent(); }
};

TEST_F(AnalyticsTest, EventsReachSinksAndTheRecord) {
    Collect a, b;
    const int ia = Analytics::AddSink(a);
    const int ib = Analytics::AddSink(b);
    Analytics::Send("main_menu_loaded");
    Analytics::Send("level_started", {{"level", int64_t(3)}});
    // From here b is out while a stays, so three sends leave three names in a, two in b and three
    // in the record.
    Analytics::RemoveSink(ib);
    Analytics::Send("level_failed");
    Analytics::RemoveSink(ia);
    EXPECT_EQ(a.names, (std::vector<std::string>{"main_menu_loaded", "level_started", "level_failed"}));
    EXPECT_EQ(b.names.size(), 2u);
    ASSERT_EQ(Analytics::Sent().size(), 3u);
    const Value* level = Analytics::Sent()[1].Find("level");
    ASSERT_NE(level, nullptr);
    // std::get throws if the variant holds another alternative, so this also checks that the value
    // kept its integer type.
    EXPECT_EQ(std::get<int64_t>(*level), 3);
}

TEST_F(AnalyticsTest, SinkDestroyedWithoutRemovalIsNeverCalled) {
    Collect kept;
    const int id = Analytics::AddSink(kept);
    // Held on the heap so that it can die while still registered. The id from AddSink is dropped
    // on purpose: the hub has to notice the end of the sink by itself.
    auto gone = std::make_unique<Collect>();
    Analytics::AddSink(*gone);
    gone.reset(); // its owner forgot RemoveSink
    Analytics::Send("after");
    Analytics::RemoveSink(id);
    EXPECT_EQ(kept.names, (std::vector<std::string>{"after"}));
}

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The name, the context in its order, the time and frame, then the fields in the order given.
TEST_F(AnalyticsTest, JsonLinesFileGetsOneObjectPerEvent) {
    const auto path = std::filesystem::temp_directory_path() / "wh_analytics_test.jsonl";
    // The sink appends, so a file left by an interrupted run would add its lines to the two
    // expected here.
    std::filesystem::remove(path);
    {
        // The block ends the sink's life before ReadLines opens the same file.
        JsonLinesSink sink(path.string());
        ASSERT_TRUE(sink.IsOpen());
        const int id = Analytics::AddSink(sink);
        Analytics::Send(
            "level_started",
            {{"name", std::string("say \"hi\"")}, {"ratio", 0.5}, {"first", true}, {"count", int64_t(2)}},
            {{"level", int64_t(3)}});
        Analytics::Send("level_completed");
        Analytics::RemoveSink(id);
    }
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 2u);
    // The third argument of Send lands beside the event name, the second inside "fields". Quotes
    // in a value are escaped, and an event without fields still writes an empty object.
    EXPECT_EQ(
        lines[0],
        R"({"event":"level_started","level":3,"time":0.0,"frame":0,"fields":{"name":"say \"hi\"","ratio":0.5,"first":true,"count":2}})");
    EXPECT_EQ(lines[1], R"({"event":"level_completed","time":0.0,"frame":0,"fields":{}})");
    std::filesystem::remove(path);
}

// A file is appended to; one whose last line was cut short has it ended first, so the damage stays on
// that line and every object sent later reads whole.
TEST_F(AnalyticsTest, JsonLinesFileIsAppendedAndACutLineStaysApart) {
    const auto path = std::filesystem::temp_directory_path() / "wh_analytics_cut.jsonl";
    std::filesystem::remove(path);
    {
        std::ofstream out(path);
        // The second line gets no newline. Joined to it, the next event would be unreadable too;
        // the sink ends it first, which gives three lines instead of two.
        out << R"({"event":"old","time":0.0,"frame":0,"fields":{}})" << '\n' << R"({"event":"cut","ti)";
    }
    {
        JsonLinesSink sink(path.string());
        const int id = Analytics::AddSink(sink);
        Analytics::Send("after_restart");
        Analytics::RemoveSink(id);
    }
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"event":"old","time":0.0,"frame":0,"fields":{}})");
    EXPECT_EQ(lines[1], R"({"event":"cut","ti)");
    EXPECT_EQ(lines[2], R"({"event":"after_restart","time":0.0,"frame":0,"fields":{}})");
    std::filesystem::remove(path);
}

TEST_F(AnalyticsTest, AFolderIsNotOpenedAsTheFile) {
    LogCapture log;
    JsonLinesSink sink(std::filesystem::temp_directory_path().string());
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_TRUE(log.Contains("cannot open"));
}

TEST_F(AnalyticsTest, UnwritableFileIsReportedNotFatal) {
    LogCapture log;
    JsonLinesSink sink("/nonexistent-folder/events.jsonl");
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_TRUE(log.Contains("cannot open"));
    // A sink that could not open its file may still be registered: the send passes through it and
    // reaches the record.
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
