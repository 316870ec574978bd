/*
 * Turns a TrueType font into one alpha bitmap plus placement tables, then answers layout questions
 * from those tables. Font bytes go through LoadMemory, which bakes at growing atlas sizes until
 * the glyphs fit. Drawing and measuring share one lookup and one fallback to '?', so their
 * advances agree. A non-empty bitmap is the sign that a font is loaded. One shared atlas, filled
 * on first use, serves as the default font.
 */
#include "engine/render/FontAtlas.h"

#include "engine/core/Log.h"
#include "engine/core/RegularFile.h"

#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

namespace wh::render {

bool FontAtlas::LoadFile(const std::string& path, float pixelHeight, int atlasSize) {
    std::string text, why;
    if (!RegularFile::Read(path, text, why)) {
        Log::Error(Format("render: cannot open font %s: it %s", path.c_str(), why.c_str()));
        return false;
    }
    std::vector<uint8_t> data(text.begin(), text.end());
    if (!LoadMemory(std::move(data), pixelHeight, atlasSize)) {
        Log::Error(Format("render: %s is not a usable TrueType font", path.c_str()));
        return false;
    }
    return true;
}

bool FontAtlas::LoadMemory(std::vector<uint8_t> ttf, float pixelHeight, int atlasSize) {
    // Doubles the atlas until every glyph fits (up to 4096 square).
    for (;; atlasSize *= 2) {
        bool complete = false;
        if (!Bake(ttf, pixelHeight, atlasSize, complete)) return false;
        // An incomplete bake at the cap still counts as success, with some glyphs blank. Starting
        // from 512 that is at most four bakes: 512, 1024, 2048 and 4096.
        if (complete || atlasSize >= 4096) return true;
    }
}

// Clears the bitmap first, so a failed bake leaves the atlas unloaded even if it held a font
// before. The return value tells whether the font could be used, while complete tells separately
// whether the glyphs all fitted.
bool FontAtlas::Bake(const std::vector<uint8_t>& ttf, float pixelHeight, int atlasSize, bool& complete) {
    _bitmap.clear();
    stbtt_fontinfo info;
    // stb_truetype is given no buffer length, so data shorter than the 12-byte font header is
    // turned away before parsing.
    if (ttf.size() < 12 || stbtt_GetFontOffsetForIndex(ttf.data(), 0) < 0 ||
        !stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        return false;

    std::vector<uint8_t> bitmap(static_cast<size_t>(atlasSize) * atlasSize);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, bitmap.data(), atlasSize, atlasSize, 0, 1, nullptr)) return false;
    // Glyphs are rasterised at twice the resolution both ways; only the atlas rectangles grow,
    // while offsets and advances stay in pixels at pixelHeight.
    stbtt_PackSetOversampling(&pc, 2, 2);
    std::vector<stbtt_packedchar> ascii(95), latin(96);
    stbtt_pack_range ranges[2] = {};
    ranges[0].font_size = pixelHeight;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    ranges[0].chardata_for_range = ascii.data();
    ranges[1].font_size = pixelHeight;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = latin.data();
    complete = stbtt_PackFontRanges(&pc, ttf.data(), 0, ranges, 2) != 0;
    stbtt_PackEnd(&pc);
    if (!complete && atlasSize >= 4096)
        Log::Warning(Format("render: font atlas too small for %.0f px glyphs; some are missing",
                            static_cast<double>(pixelHeight)));

    auto convert = [](const std::vector<stbtt_packedchar>& in, std::vector<Packed>& out) {
        out.clear();
        for (const auto& c : in)
            out.push_back({c.x0, c.y0, c.x1, c.y1, c.xoff, c.yoff, c.xadvance, c.xoff2, c.yoff2});
    };
    convert(ascii, _ascii);
    convert(latin, _latin1);

    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelHeight);
    _ascent = static_cast<float>(ascent) * scale;
    _descent = -static_cast<float>(descent) * scale;
    _pixelHeight = pixelHeight;
    _size = atlasSize;
    // Set after the tables and metrics, because Loaded() looks at the bitmap alone.
    _bitmap = std::move(bitmap);
    return true;
}

// Code points 127 to 159 and those above 255 give null. 'A' (65) is _ascii[33]. '?' lies in the
// first table, so the callers' fallback finds an entry once a font is loaded.
const FontAtlas::Packed* FontAtlas::Find(uint32_t cp) const {
    if (cp >= 32 && cp < 127 && !_ascii.empty()) return &_ascii[cp - 32];
    if (cp >= 160 && cp < 256 && !_latin1.empty()) return &_latin1[cp - 160];
    return nullptr;
}

// Positions are in pixels of the baked height, so drawing at another size needs scaling by the
// caller. For a space the quad is filled and the pen moves although the result is false; without a
// font neither changes.
bool FontAtlas::Glyph(uint32_t codePoint, float& penX, float penY, GlyphQuad& out) const {
    if (!Loaded()) return false;
    const Packed* p = Find(codePoint);
    if (!p) p = Find('?');
    const float inv = 1.0f / static_cast<float>(_size);
    out = {penX + p->XOff, penY + p->YOff, penX + p->XOff2, penY + p->YOff2,
           p->X0 * inv,    p->Y0 * inv,    p->X1 * inv,     p->Y1 * inv};
    penX += p->XAdvance;
    return p->X1 > p->X0 && codePoint != ' ' && codePoint != 0xA0; // spaces have nothing to draw
}

float FontAtlas::MeasureWidth(std::string_view utf8, float pixelHeight) const {
    if (!Loaded()) return 0;
    float width = 0;
    for (size_t i = 0; i < utf8.size();) {
        const Packed* p = Find(NextCodePoint(utf8, i));
        if (!p) p = Find('?');
        width += p->XAdvance;
    }
    // The sum is in baked pixels and is scaled once: 200 at a baked height of 40 becomes 100 at
    // 20.
    return width * pixelHeight / _pixelHeight;
}

float FontAtlas::Advance(uint32_t codePoint, float pixelHeight) const {
    if (!Loaded()) return 0;
    const Packed* p = Find(codePoint);
    if (!p) p = Find('?');
    return p->XAdvance * pixelHeight / _pixelHeight;
}

namespace {
FontAtlas& DefaultAtlas() {
    static FontAtlas font;
    return font;
}
// Set before the candidates are tried, so Default() does not search again after a failure.
bool g_defaultTried = false;
} // namespace

bool FontAtlas::LoadDefault(const std::string& path, float pixelHeight) {
    g_defaultTried = true;
    std::vector<std::string> candidates;
    if (!path.empty()) candidates.push_back(path);
    candidates.insert(candidates.end(), {"assets/fonts/DejaVuSans.ttf", "/fonts/DejaVuSans.ttf",
                                         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"});
    for (const auto& c : candidates) {
        // The fallbacks are tried quietly; a font asked for by name says why it cannot be used.
        std::string why;
        if (c != path && RegularFile::Check(c, why) != RegularFile::Kind::Regular) continue;
        if (DefaultAtlas().LoadFile(c, pixelHeight)) return true;
    }
    Log::Warning("render: no font found (fonts-dejavu-core); text is not drawn or measured");
    return false;
}

const FontAtlas& FontAtlas::Default() {
    if (!g_defaultTried) LoadDefault();
    return DefaultAtlas();
}

// The caller must keep i below the length. Bytes C3 A9 give 3 from the lead byte, then 3 * 64 + 41
// = 233, which is 'é'.
uint32_t FontAtlas::NextCodePoint(std::string_view s, size_t& i) {
    const auto c = static_cast<uint8_t>(s[i++]);
    if (c < 0x80) return c;
    const int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC2 ? 1 : -1;
    if (extra < 0) return 0xFFFD;
    uint32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra; ++k) {
        // The offending byte is not consumed, so a character after a cut-off sequence is still
        // decoded.
        if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
        cp = (cp << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
    }
    return cp;
}

} // namespace wh::render
