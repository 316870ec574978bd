/*
 * Checks that a LogCapture records the lines logged during its lifetime, with level and formatted
 * text, and that captures can nest. The minimum level is global state, so the test that raises it
 * sets Debug again before moving on.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace wh {
namespace {

TEST(Log, CaptureSeesLinesWithTheirLevels) {
    LogCapture capture;
    Log::Warning("first");
    Log::Error(Format("second %d", 2));
    ASSERT_EQ(capture.Lines().size(), 2u);
    EXPECT_EQ(capture.Lines()[0].Level, LogLevel::Warning);
    EXPECT_EQ(capture.Lines()[1].Text, "second 2");
    EXPECT_TRUE(capture.Contains("cond"));
    EXPECT_EQ(capture.Count(LogLevel::Error), 1);
}

TEST(Log, MinimumLevelFiltersAndCaptureEndsWithItsScope) {
    LogCapture outer;
    {
        LogCapture inner;
        Log::SetMinimumLevel(LogLevel::Warning);
        Log::Info("hidden");
        Log::Warning("shown");
        Log::SetMinimumLevel(LogLevel::Debug);
        EXPECT_EQ(inner.Lines().size(), 1u);
    }
    Log::Info("after");
    // Outer holds "shown" and "after": an inner capture does not take lines away from it.
    EXPECT_EQ(outer.Lines().size(), 2u);
}

TEST(Log, FormatHandlesLongText) {
    const std::string long_text(5000, 'x');
    EXPECT_EQ(Format("%s!", long_text.c_str()).size(), 5001u);
    EXPECT_EQ(Format("plain"), "plain");
}

} // namespace
} // namespace wh
