/*
 * Checks small helpers on plain values, with the stress on edges: components left out, values
 * beyond a range, items not found and null arguments.
 */
#include "game/core/Extensions.h"

#include <gtest/gtest.h>

#include <string>

namespace wh::game {
namespace {

TEST(Extensions, WhereReplacesOnlyTheGivenComponents) {
    const Vector3 v{1, 2, 3};
    // Empty braces leave a component alone, while a given zero is a real value and replaces the 2.
    EXPECT_EQ(Extensions::Where(v, {}, 0.0f), Vector3(1, 0, 3));
    EXPECT_EQ(Extensions::Where(v), v);
    EXPECT_EQ(Extensions::Where(v, 7.0f, {}, 9.0f), Vector3(7, 2, 9));
    EXPECT_EQ(Extensions::Where(Vector2{4, 5}, {}, -1.0f), Vector2(4, -1));
}

TEST(Extensions, RemapDoesNotClamp) {
    struct Case {
        float Value, From1, To1, From2, To2, Expected;
    };
    // The second case gives 15 / 10 = 1.5, beyond the target range. The last has a falling target:
    // (2 - 1) / 2 = 0.5, and 10 + 0.5 * (0 - 10) = 5.
    const Case cases[] = {
        {5, 0, 10, 0, 1, 0.5f}, {15, 0, 10, 0, 1, 1.5f}, {-5, 0, 10, 100, 200, 50}, {2, 1, 3, 10, 0, 5}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Extensions::Remap(c.Value, c.From1, c.To1, c.From2, c.To2), c.Expected);
}

TEST(Extensions, FindIndexAndIndexOf) {
    const std::vector<int> items{4, 8, 15, 16, 8};
    EXPECT_EQ(Extensions::FindIndex(items, [](const int& x) { return x > 10; }), 2);
    EXPECT_EQ(Extensions::FindIndex(items, [](const int& x) { return x > 100; }), -1);
    EXPECT_EQ(Extensions::FindIndex(std::vector<int>{}, [](const int&) { return true; }), -1);
    // The 8 occurs twice and the first place wins.
    EXPECT_EQ(Extensions::IndexOf(items, 8), 1);
    EXPECT_EQ(Extensions::IndexOf(items, 23), -1);
}

TEST(Extensions, AbsentArgumentsAreNamed) {
    const std::vector<int> items{1};
    auto param = [](auto&& call) {
        try {
            call();
        } catch (const ArgumentError& e) {
            return e.Param;
        }
        return std::string("none");
    };
    EXPECT_EQ(param([] { Extensions::FindIndex<int>(nullptr, [](const int&) { return true; }); }), "items");
    EXPECT_EQ(param([&] { Extensions::FindIndex<int>(&items, nullptr); }), "predicate");
    // With both arguments null the items are named, so they must be checked first.
    EXPECT_EQ(param([] { Extensions::FindIndex<int>(nullptr, nullptr); }), "items");
    EXPECT_EQ(param([] { Extensions::IndexOf<int>(nullptr, 1); }), "items");
}

} // namespace
} // namespace wh::game
