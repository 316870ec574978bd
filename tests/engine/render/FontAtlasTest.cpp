/*
 * Checks loading a font, measuring text, placing glyphs and decoding UTF-8. Measuring and glyph
 * placement depend on a successful load, while decoding is static and needs no font. A failed load
 * is expected to leave an object that can still be queried and answers with zero width and no
 * glyph.
 */
#include "engine/render/FontAtlas.h"
#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace wh::render {
namespace {

// Must be installed on the machine: the tests that load it stop at their ASSERT otherwise.
const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

TEST(FontAtlas, BakesGlyphsAndMeasuresText) {
    FontAtlas font;
    ASSERT_TRUE(font.LoadFile(kFont, 32, 512));
    EXPECT_GT(font.Ascent(), 20.0f);
    int inked = 0;
    // Each comparison adds 0 or 1, so this counts the non-zero bytes of the bitmap, not their
    // brightness.
    for (uint8_t v : font.Bitmap()) inked += v > 0;
    EXPECT_GT(inked, 5000);

    const float w = font.MeasureWidth("Hello", 32);
    EXPECT_GT(w, 50.0f);
    EXPECT_LT(w, 120.0f);
    // The size asked for is independent of the baked 32, and width grows in proportion to it.
    EXPECT_FLOAT_EQ(font.MeasureWidth("Hello", 64), 2 * w);
    EXPECT_GT(font.MeasureWidth("WWW", 32), font.MeasureWidth("iii", 32));

    float pen = 0;
    GlyphQuad q;
    ASSERT_TRUE(font.Glyph('A', pen, 0, q));
    EXPECT_GT(pen, 10.0f);
    EXPECT_LT(q.Y0, 0.0f); // above the baseline (y down)
    EXPECT_GT(q.U1, q.U0);
    float spacePen = 0;
    EXPECT_FALSE(font.Glyph(' ', spacePen, 0, q)); // nothing to draw, but the pen moves
    EXPECT_GT(spacePen, 0.0f);
}

TEST(FontAtlas, UnknownCodePointsDrawAQuestionMark) {
    FontAtlas font;
    ASSERT_TRUE(font.LoadFile(kFont, 32, 512));
    EXPECT_FLOAT_EQ(font.MeasureWidth("\xE2\x82\xAC", 32), font.MeasureWidth("?", 32)); // the euro sign
    EXPECT_FLOAT_EQ(font.MeasureWidth("\xC3\xA9", 32) > 0, true);                       // e acute is baked
}

TEST(FontAtlas, DecodesUtf8AndRejectsMalformedBytes) {
    struct Case {
        std::string Text;
        std::vector<uint32_t> CodePoints;
    };
    const Case cases[] = {
        {"Ab", {'A', 'b'}},
        {"\xC3\xA9", {0xE9}},
        {"\xE2\x82\xAC", {0x20AC}},
        {"\xF0\x9F\x98\x80", {0x1F600}},
        {"\xC3", {0xFFFD}},             // truncated
        {"\x80x", {0xFFFD, 'x'}},       // stray continuation byte
        {"\xFF", {0xFFFD}},             // never valid
        {"\xC0\xAF", {0xFFFD, 0xFFFD}}, // overlong lead byte
    };
    for (const auto& c : cases) {
        std::vector<uint32_t> got;
        // NextCodePoint moves i forward itself, and must do so even on bad bytes or this loop
        // would not end. For C0 AF it consumes one byte per call, giving two replacement
        // characters.
        for (size_t i = 0; i < c.Text.size();) got.push_back(FontAtlas::NextCodePoint(c.Text, i));
        EXPECT_EQ(got, c.CodePoints) << c.Text;
    }
}

TEST(FontAtlas, MissingOrBadFontIsReportedNotFatal) {
    LogCapture log;
    FontAtlas font;
    EXPECT_FALSE(font.LoadFile("/nonexistent/font.ttf"));
    EXPECT_TRUE(log.Contains("/nonexistent/font.ttf: it does not exist"));
    // A folder (or a pipe, which would block the read) is refused with the reason.
    EXPECT_FALSE(font.LoadFile("/"));
    EXPECT_TRUE(log.Contains("cannot open font /: it is a folder, not a file"));
    // A hundred bytes of value 7 reach the parser without any file check before it.
    EXPECT_FALSE(font.LoadMemory(std::vector<uint8_t>(100, 7)));
    EXPECT_FALSE(font.Loaded());
    float pen = 0;
    GlyphQuad q;
    EXPECT_FALSE(font.Glyph('A', pen, 0, q));
    EXPECT_EQ(font.MeasureWidth("abc", 20), 0.0f);
}

} // namespace
} // namespace wh::render
