// A glyph atlas baked from a TrueType font with stb_truetype: one alpha bitmap and the quads to draw text.
#pragma once

#include "engine/core/Math.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wh::render {

struct GlyphQuad {
    float X0, Y0, X1, Y1; // pixels, y down from the pen's baseline
    float U0, V0, U1, V1;
};

class FontAtlas {
public:
    // Bakes printable ASCII and Latin-1 at `pixelHeight`. Logs and returns false for a missing or bad font.
    bool LoadFile(const std::string& path, float pixelHeight = 40, int atlasSize = 512);
    bool LoadMemory(std::vector<uint8_t> ttf, float pixelHeight = 40, int atlasSize = 512);
    bool Loaded() const { return !_bitmap.empty(); }

    int AtlasSize() const { return _size; }
    const std::vector<uint8_t>& Bitmap() const { return _bitmap; } // AtlasSize() squared, row 0 at the top
    float PixelHeight() const { return _pixelHeight; }
    float Ascent() const { return _ascent; }   // pixels above the baseline at PixelHeight
    float Descent() const { return _descent; } // pixels below the baseline (positive)

    // The quad of one code point at the pen position, advancing the pen; unknown code points draw '?'.
    bool Glyph(uint32_t codePoint, float& penX, float penY, GlyphQuad& out) const;
    // Width in pixels of a line of UTF-8 text drawn at `pixelHeight`.
    float MeasureWidth(std::string_view utf8, float pixelHeight) const;

    // Decodes one UTF-8 code point at `i`, advancing it; malformed bytes read as U+FFFD.
    static uint32_t NextCodePoint(std::string_view text, size_t& i);
    // Horizontal advance of one code point at `pixelHeight`.
    float Advance(uint32_t codePoint, float pixelHeight) const;

    // The font every build lays text out with (so that headless, desktop and web measure alike): the first
    // that loads of `path`, assets/fonts/DejaVuSans.ttf, the web build's /fonts/DejaVuSans.ttf and Debian's
    // /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf. Loaded on first use; empty when none exists.
    static const FontAtlas& Default();
    static bool LoadDefault(const std::string& path = {}, float pixelHeight = 40);

private:
    struct Packed {
        uint16_t X0, Y0, X1, Y1;
        float XOff, YOff, XAdvance, XOff2, YOff2;
    };
    const Packed* Find(uint32_t codePoint) const;
    bool Bake(const std::vector<uint8_t>& ttf, float pixelHeight, int atlasSize, bool& complete);

    std::vector<uint8_t> _bitmap;
    std::vector<Packed> _ascii;  // 32..126
    std::vector<Packed> _latin1; // 160..255
    int _size = 0;
    float _pixelHeight = 0, _ascent = 0, _descent = 0;
};

} // namespace wh::render
