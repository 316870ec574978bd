/*
 * Checks how money on hand, as a share of the level's money, is turned into a wealth stage, and
 * how a stage then picks a speed factor from a table. The first part runs tables of amounts
 * against chosen thresholds, including zero, huge and not-a-number input; the last covers stages
 * outside the factor table.
 */
#include "game/core/WealthLevel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace wh::game {
namespace {

constexpr int32_t IntMax = std::numeric_limits<int32_t>::max();

// The tables fill this by position, so the order of the fields matters.
struct Thresholds {
    float Carriage, Crutches, Lame, Gown;
};

void SetThresholds(GameConfig& c, Thresholds t) {
    c.DisabledCarriagePercent = t.Carriage;
    c.CrutchesPercent = t.Crutches;
    c.LamePercent = t.Lame;
    c.HospitalGownPercent = t.Gown;
}

struct WealthCase {
    int32_t Money;
    int32_t MoneyOnLevel;
    int32_t Level;
};

// The stage of each money share: r < carriage is 0, then one stage per threshold reached, in order.
TEST(GetWealthLevel, EachThresholdStartsTheNextStage) {
    struct Table {
        const char* Name;
        Thresholds T;
        std::vector<WealthCase> Cases;
    };
    // At 44 of 100 the share 0.44 passes 0.3 but not 0.45, giving stage 1. Zero of zero has no
    // share and gives NoWealthLevel, while any money on an empty level counts as the top stage.
    // With a NaN threshold, 0.5 is past 0.3 but compares false with NaN, so no stage matches.
    const std::vector<Table> tables = {
        {"rising thresholds 0.3/0.45/0.6/0.8",
         {0.3f, 0.45f, 0.6f, 0.8f},
         {{0, 100, 0},
          {29, 100, 0},
          {30, 100, 1},
          {44, 100, 1},
          {45, 100, 2},
          {59, 100, 2},
          {60, 100, 3},
          {79, 100, 3},
          {80, 100, 4},
          {100, 100, 4},
          {150, 100, 4},
          // The same shares of a larger level.
          {89, 300, 0},
          {90, 300, 1},
          {135, 300, 2},
          {180, 300, 3},
          {240, 300, 4}}},
        {"the defaults, where lame and gown coincide: stage 3 is never reached",
         {0.3f, 0.45f, 0.6f, 0.6f},
         {{29, 100, 0}, {30, 100, 1}, {44, 100, 1}, {45, 100, 2}, {59, 100, 2}, {60, 100, 4}, {150, 100, 4}}},
        {"no money on the level",
         {0.3f, 0.45f, 0.6f, 0.8f},
         {{0, 0, NoWealthLevel}, {1, 0, 4}, {IntMax, 0, 4}}},
        {"the largest amounts",
         {0.3f, 0.45f, 0.6f, 0.8f},
         {{IntMax, IntMax, 4}, {IntMax / 2, IntMax, 2}, {0, IntMax, 0}, {IntMax, 1, 4}}},
        {"a threshold that is not a number matches no stage past it",
         {0.3f, std::numeric_limits<float>::quiet_NaN(), 0.6f, 0.8f},
         {{10, 100, 0}, {50, 100, NoWealthLevel}}},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.Name);
        GameConfig config;
        SetThresholds(config, table.T);
        for (const WealthCase& c : table.Cases) {
            SCOPED_TRACE(testing::Message() << c.Money << " of " << c.MoneyOnLevel);
            EXPECT_EQ(GetWealthLevel(c.Money, c.MoneyOnLevel, config), c.Level);
        }
    }
}

TEST(GetWealthLevel, WithTheConfigsDefaultsAShareAtAThresholdReachesIt) {
    const GameConfig config;
    // Holds in float arithmetic, where 30/100 rounds to exactly 0.3f. In double the share would be
    // slightly below 0.3f and fall to stage 0.
    EXPECT_EQ(GetWealthLevel(30, 100, config), 1) << "a share exactly at a threshold reaches it";
    EXPECT_EQ(GetWealthLevel(45, 100, config), 2);
    EXPECT_EQ(GetWealthLevel(60, 100, config), 4);
}

TEST(WealthFactor, NoStageReadsTheFirstAndAStagePastTheTableReadsTheLast) {
    const std::vector<float> factors = {0.6f, 0.75f, 0.9f, 1.0f, 1.15f};
    struct Case {
        int32_t Level;
        float Factor;
    };
    // Five factors cover stages 0 to 4, so 7 is held to the last one, 1.15.
    for (const Case& c :
         std::vector<Case>{{NoWealthLevel, 0.6f}, {0, 0.6f}, {2, 0.9f}, {4, 1.15f}, {7, 1.15f}}) {
        SCOPED_TRACE(c.Level);
        EXPECT_EQ(WealthFactor(factors, c.Level), c.Factor);
    }
    EXPECT_EQ(WealthFactor({}, 2), 1.0f) << "no table: speeds are not scaled";
}

} // namespace
} // namespace wh::game
