/*
 * Checks how text is cut into lines and measured with the default font atlas. Lines collects what
 * ForEachLine hands out, and the expected widths are taken from the font itself, so no glyph size
 * is written down here. A width of zero turns wrapping off.
 */
#include "engine/render/TextLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wh::render {
namespace {

std::vector<std::string> Lines(std::string_view text, float size, float maxWidth) {
    std::vector<std::string> out;
    ForEachLine(FontAtlas::Default(), text, size, maxWidth,
                [&](const TextLine& l) { out.emplace_back(l.Text); });
    return out;
}

TEST(TextLayout, BreaksAtNewlinesAndAtSpacesThatFit) {
    ASSERT_TRUE(FontAtlas::Default().Loaded());
    const float wordWidth = FontAtlas::Default().MeasureWidth("money", 20);
    struct Case {
        std::string Text;
        float MaxWidth;
        std::vector<std::string> Expected;
    };
    // Widths are set against one word: 2.2 words hold two and a space but not a third, and 0.99
    // leaves room for four of the five letters.
    const Case cases[] = {
        {"", 0, {""}},
        {"one line", 0, {"one line"}},
        {"a\nb", 0, {"a", "b"}},
        {"end\n", 0, {"end", ""}},
        {"money money money", wordWidth * 2.2f, {"money money", "money"}},
        {"money money", wordWidth * 0.99f, {"mone", "y", "mone", "y"}}, // words longer than the line are cut
        {"money money", 0, {"money money"}},                            // no wrapping without a width
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.Text, 20, c.MaxWidth), c.Expected) << c.Text;
}

TEST(TextLayout, MeasureGivesWidestLineAndAllLines) {
    const FontAtlas& font = FontAtlas::Default();
    const Vector2 one = MeasureText(font, "wide line", 30, 0);
    const Vector2 two = MeasureText(font, "wide line\nab", 30, 0);
    EXPECT_FLOAT_EQ(two.x, one.x);
    EXPECT_FLOAT_EQ(two.y, 2 * one.y);
    EXPECT_FLOAT_EQ(one.y, 30 * LineSpacing);
    // Too narrow for both words, so the space breaks the line in two.
    const Vector2 wrapped = MeasureText(font, "wide line", 30, one.x * 0.7f);
    EXPECT_LT(wrapped.x, one.x);
    EXPECT_FLOAT_EQ(wrapped.y, 2 * one.y);
}

} // namespace
} // namespace wh::render
