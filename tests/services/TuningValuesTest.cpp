/*
 * Pins down the number formats and growth rules behind the tuning values. Texts are parsed into
 * floats and lists first, and UpgradableValue and UpgradableVector fill themselves from such texts
 * or from lists set directly. Past the end of a list they grow the last entry by a rate.
 * MappingRange instead picks one of its sorted entries and interpolates inside it. Failed parses
 * are checked for two things: the error text and the old values being kept.
 */
#include "services/MappingRange.h"
#include "services/NumberText.h"
#include "services/UpgradableValue.h"
#include "services/UpgradableVector.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace wh::services {
namespace {

// Value counts only when Ok is true; failing cases hold a filler 0.
struct NumberCase {
    const char* Text;
    bool Ok;
    float Value;
};

TEST(NumberText, ReadsCommaAsTheDecimalAndDotAsTheGroupSeparator) {
    // A dot is dropped as a group separator, so "0.5" reads as 05, which is 5, and "1.000" as
    // 1000. A dot may not lead the number or follow the comma, so ".5" and "1,000.5" fail while
    // ",5" is accepted. "1e400" fails because it is beyond the range of a float.
    const NumberCase cases[] = {
        {"0,5", true, 0.5f},   {"1,25", true, 1.25f}, {"0.5", true, 5.0f},     {"1.000", true, 1000.0f},
        {"-2,5", true, -2.5f}, {"+3", true, 3.0f},    {"1,5e2", true, 150.0f}, {"2E-1", true, 0.2f},
        {",5", true, 0.5f},    {"7,", true, 7.0f},    {"", false, 0},          {"abc", false, 0},
        {".5", false, 0},      {"1,2,3", false, 0},   {"1e", false, 0},        {"1e400", false, 0},
        {"-", false, 0},       {"1,000.5", false, 0}, {"0x10", false, 0},      {"1 ", false, 0},
    };
    for (const NumberCase& c : cases) {
        // No case expects -99, so finding it afterwards proves that a failed parse wrote nothing.
        float value = -99;
        EXPECT_EQ(ParseDesignerFloat(c.Text, value), c.Ok) << '"' << c.Text << '"';
        if (c.Ok)
            EXPECT_FLOAT_EQ(value, c.Value) << '"' << c.Text << '"';
        else
            EXPECT_EQ(value, -99) << "a failed parse leaves the output alone: \"" << c.Text << '"';
    }
}

TEST(NumberText, ListSplitsAtEveryWhiteSpaceAndNamesTheBadItem) {
    std::vector<float> values{42};
    NumberTextError error;
    ASSERT_TRUE(ParseNumberList("0,5\t1,25\n3", values, error));
    // The 42 is gone: a successful parse replaces the list and does not append to it.
    EXPECT_EQ(values, (std::vector<float>{0.5f, 1.25f, 3.0f}));

    values = {42};
    EXPECT_FALSE(ParseNumberList("1  2", values, error)) << "two spaces in a row give an empty item";
    // Item counts from zero while the message counts from one. "1  2" splits into "1", "" and "2",
    // so the bad item has index 1 and is reported as item 2.
    EXPECT_EQ(error.Item, 1u);
    EXPECT_EQ(error.Text, "item 2 (\"\") is not a number");
    EXPECT_EQ(values, std::vector<float>{42}) << "kept as it was";

    // The escape character ends up as a question mark in the message, and the printable rest "[2J"
    // stays.
    EXPECT_FALSE(ParseNumberList("1 x\x1b[2J", values, error));
    EXPECT_EQ(error.Text, "item 2 (\"x?[2J\") is not a number") << "control characters never reach the log";
}

TEST(UpgradableValue, ListedValuesThenGeometricGrowth) {
    UpgradableValue doubling;
    doubling.SetValues({1});
    doubling.SetValueIncreaseRate(2);
    EXPECT_FLOAT_EQ(doubling.Value(0), 1);
    EXPECT_FLOAT_EQ(doubling.Value(1), 2);
    EXPECT_FLOAT_EQ(doubling.Value(2), 4);
    // Past the list, the last value is multiplied by the rate once per step: index 3 is three
    // steps past index 0, so 1 * 2 * 2 * 2 = 8.
    EXPECT_FLOAT_EQ(doubling.Value(3), 8);

    UpgradableValue listed;
    listed.SetValues({10, 20});
    listed.SetValueIncreaseRate(1.5f);
    EXPECT_FLOAT_EQ(listed.Value(1), 20);
    // Growth starts from the last listed value and not from the first: 20 * 1.5 = 30, then 30 *
    // 1.5 = 45.
    EXPECT_FLOAT_EQ(listed.Value(2), 30);
    EXPECT_FLOAT_EQ(listed.Value(3), 45);
    EXPECT_THROW((void)listed.Value(-1), std::out_of_range);
    // An empty list has no last value to grow from, so even index 0 throws.
    EXPECT_THROW((void)UpgradableValue().Value(0), std::out_of_range);
}

TEST(UpgradableValue, EditingAndTheDesignersText) {
    UpgradableValue value;
    value.AddValue(1);
    value.AddValue(2);
    value.AddValue(3);
    // The argument is an index and not a value, so this removes the 2.
    value.DeleteValue(1);
    EXPECT_EQ(value.Values(), (std::vector<float>{1, 3}));
    EXPECT_THROW(value.DeleteValue(2), std::out_of_range);

    NumberTextError error;
    value._valuesRange = "0,5 1.000";
    ASSERT_TRUE(value.ValuesFromString(error));
    EXPECT_EQ(value.Values(), (std::vector<float>{0.5f, 1000.0f}));
    // The first item is valid, so this would leave a lone 4 behind if values were stored while
    // parsing.
    value._valuesRange = "4 five";
    EXPECT_FALSE(value.ValuesFromString(error));
    EXPECT_EQ(value.Values(), (std::vector<float>{0.5f, 1000.0f})) << "a bad text leaves no half-filled list";
}

TEST(UpgradableVector, TextsFillTheSecondAndThirdComponentsRepeatingTheShorterOne) {
    UpgradableVector vector;
    vector._YValuesRange = "1 2 3";
    vector._ZValuesRange = "5";
    NumberTextError error;
    ASSERT_TRUE(vector.ValuesFromString(error));
    ASSERT_EQ(vector.Values().size(), 3u);
    // The first component has no text and stays 0. The single 5 is used for all three vectors
    // because the other text has three numbers.
    EXPECT_EQ(vector.Values()[0], Vector3(0, 1, 5));
    EXPECT_EQ(vector.Values()[1], Vector3(0, 2, 5));
    EXPECT_EQ(vector.Values()[2], Vector3(0, 3, 5));

    vector._ZValuesRange = "";
    EXPECT_FALSE(vector.ValuesFromString(error)) << "an empty text is an error";
    EXPECT_EQ(vector.Values().size(), 3u);
}

TEST(UpgradableVector, GrowsPerComponentBeyondTheList) {
    UpgradableVector vector;
    vector.SetValues({{1, 2, 3}});
    vector.SetValueIncreaseRate({2, 3, 1});
    EXPECT_EQ(vector.Value(0), Vector3(1, 2, 3));
    // Index 2 is two steps past the only entry, and each component grows by its own rate: 1 * 2 *
    // 2, 2 * 3 * 3 and 3 * 1 * 1.
    EXPECT_EQ(vector.Value(2), Vector3(4, 18, 3));
    EXPECT_EQ(UpgradableVector::VectorPow({2, 3, 4}, 2), Vector3(4, 9, 16));
    EXPECT_EQ(UpgradableVector::OneByOneMultiplication({1, 2, 3}, {4, 5, 6}), Vector3(4, 10, 18));
    EXPECT_THROW((void)vector.Value(-1), std::out_of_range);
}

TEST(MappingRange, PicksTheLastRangeStartingBelowTheValueAndMapsLinearly) {
    // The entries are added highest first to show that AddEntry sorts them. The numbers are the
    // input bounds followed by the output bounds.
    MappingRange range;
    range.AddEntry({"high", 10, 20, 1, 3});
    range.AddEntry({"low", 0, 10, 0, 1});
    ASSERT_EQ(range.GetEntries().front().Id, "low") << "kept sorted by Min";
    // 15 is halfway through 10 to 20, so it maps halfway between 1 and 3, which is 2. Inputs
    // outside the chosen entry are clamped: 30 gives 3 and -5 gives 0.
    const std::pair<float, float> cases[] = {{5, 0.5f}, {10, 1}, {15, 2}, {30, 3}, {-5, 0}};
    for (auto [in, out] : cases) EXPECT_FLOAT_EQ(range.GetRangedValue(in), out) << in;
    // At 10 both entries map to 1, so the table above can't tell which was used; this check can.
    EXPECT_EQ(range.GetRange(10).Id, "low") << "10 is not above the second range's Min";

    // Index 0 is the position after sorting, so "low" goes although it was added second.
    range.DeleteEntry(0);
    EXPECT_EQ(range.GetRange(0).Id, "high") << "a value below every Min gets the first entry";
    EXPECT_THROW(MappingRange().GetRange(1), std::out_of_range);
}

TEST(MappingRange, SortKeepsEqualMinsInOrderAndAnEmptyRangeGivesItsMinValue) {
    MappingRange range;
    // Writing the field directly bypasses AddEntry, so the list stays unsorted until Sort is
    // called.
    range._entries = {{"b", 5, 6, 0, 0}, {"a1", 1, 2, 0, 0}, {"c", 5, 9, 0, 0}, {"a2", 1, 3, 0, 0}};
    range.Sort();
    std::vector<std::string> ids;
    for (const MappingRangeEntry& e : range.GetEntries()) ids.push_back(e.Id);
    EXPECT_EQ(ids, (std::vector<std::string>{"a1", "a2", "b", "c"}));

    // Both input bounds are 4, so the span is zero; the result is the lower output 7 even for an
    // input far above.
    const MappingRangeEntry point{"p", 4, 4, 7, 9};
    EXPECT_FLOAT_EQ(point.GetRangedValue(100), 7) << "no division by zero";
}

} // namespace
} // namespace wh::services
