/*
 * Checks how memory samples of a long run are scheduled, printed and turned into a growth rate per
 * 100 levels. The tests pass made-up byte counts to Add, so no result depends on the real memory
 * of the process. A count of -1 stands for a figure that could not be measured.
 */
#include "app/main/MemoryWatch.h"

#include <gtest/gtest.h>

#include <string>

namespace wh::app {
namespace {

constexpr int64_t MiB = 1024 * 1024;

TEST(MemoryWatch, SamplesEveryNthLevelEnd) {
    // The arguments are the interval and the first level count to sample. Later samples count from
    // that first one, so 10 and 205 give 205 and 215, not 210.
    MemoryWatch watch(50, 50);
    EXPECT_FALSE(watch.Due(0));
    EXPECT_FALSE(watch.Due(49));
    EXPECT_TRUE(watch.Due(50));
    EXPECT_TRUE(watch.Due(100));
    MemoryWatch warmedUp(10, 205);
    EXPECT_FALSE(warmedUp.Due(200));
    EXPECT_TRUE(warmedUp.Due(205));
    EXPECT_FALSE(warmedUp.Due(210));
    EXPECT_TRUE(warmedUp.Due(215));
    EXPECT_TRUE(MemoryWatch(0, 0).Due(1)) << "an interval below 1 samples every level";
    EXPECT_EQ(watch.Add(50, {14 * MiB, 5 * MiB / 2}),
              "soak: after 50 levels: resident 14336 KiB, heap 2560 KiB");
    EXPECT_EQ(watch.Add(100, {-1, -1}), "soak: after 100 levels: resident unknown, heap unknown");
}

TEST(MemoryWatch, GrowthIsTheSlopeFromTheFirstSampleOn) {
    MemoryWatch flat(50, 50), leaking(50, 50);
    // Levels that alternate between a small and a large one: flat overall though no two samples agree.
    for (int levels = 50; levels <= 1000; levels += 50) {
        // The first sample is low and the last is 16 KiB higher, so the end points alone would
        // give about 1.7 KiB per 100 levels, beyond the 1024-byte tolerance. A line fitted through
        // all twenty samples gives about 0.24 KiB.
        const int64_t level = (levels / 50) % 2 ? 0 : 16 * 1024;
        flat.Add(levels, {20 * MiB + level, 8 * MiB + level});
        leaking.Add(levels, {20 * MiB + level + levels * 1024, 8 * MiB + level + levels * 100});
    }
    EXPECT_NEAR(flat.ResidentGrowth(), 0, 1024) << "the alternation alone is not growth";
    EXPECT_NEAR(leaking.ResidentGrowth(), 100 * 1024, 1024);
    EXPECT_NEAR(leaking.HeapGrowth(), 100 * 100, 1024);
    EXPECT_EQ(
        leaking.Summary(1000),
        "soak: 1000 levels, resident after 50 levels 20.0 MiB, after 1000 21.0 MiB, growth 100.2 KiB per 100 "
        "levels; heap after 50 levels 8.0 MiB, after 1000 8.1 MiB, growth 10.0 KiB per 100 levels");
}

TEST(MemoryWatch, SaysWhatItCouldNotMeasure) {
    MemoryWatch none(50, 200);
    EXPECT_EQ(none.Summary(20), "soak: 20 levels, no memory sample (the first is taken after 200 levels)");
    EXPECT_EQ(none.ResidentGrowth(), 0);

    MemoryWatch one(10, 10);
    one.Add(10, {MiB, MiB});
    EXPECT_EQ(one.Summary(10),
              "soak: 10 levels, resident after 10 levels 1.0 MiB, after 10 1.0 MiB; heap after 10 "
              "levels 1.0 MiB, after 10 1.0 MiB")
        << "one sample gives no growth";

    MemoryWatch unknown(10, 10);
    unknown.Add(10, {-1, MiB});
    unknown.Add(20, {-1, 2 * MiB});
    // Two unknown readings give zero growth, while the heap half of the summary is still printed.
    EXPECT_EQ(unknown.ResidentGrowth(), 0);
    EXPECT_NE(unknown.Summary(20).find("resident after 10 levels unknown, after 20 unknown; heap"),
              std::string::npos)
        << unknown.Summary(20);
}

} // namespace
} // namespace wh::app
