// Line breaking and measuring of UI text with a font atlas; shared by the renderer and the UI's layout so
// that every build measures text alike. No allocation.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"

#include <string_view>

namespace wh::ui {
class UiSystem;
}

namespace wh::render {

struct TextLine {
    std::string_view Text;
    float Width = 0;
};

// Line height as a multiple of the font size.
inline constexpr float LineSpacing = 1.2f;

// Calls `fn(TextLine)` for each line of `text` at `size`: lines end at '\n' and, when `maxWidth` > 0, at the
// last space that keeps them within it (a word longer than the line is cut between letters).
template <class Fn>
void ForEachLine(const FontAtlas& font, std::string_view text, float size, float maxWidth, Fn&& fn) {
    size_t pos = 0;
    const size_t n = text.size();
    while (pos <= n) {
        const size_t start = pos;
        size_t lastSpace = std::string_view::npos;
        float width = 0, widthAtSpace = 0;
        size_t i = start;
        bool emitted = false;
        while (i < n) {
            size_t next = i;
            const uint32_t cp = FontAtlas::NextCodePoint(text, next);
            if (cp == '\n') {
                fn(TextLine{text.substr(start, i - start), width});
                pos = next;
                emitted = true;
                break;
            }
            const float w = font.Advance(cp, size);
            if (maxWidth > 0 && width + w > maxWidth && i > start && cp != ' ') {
                if (lastSpace != std::string_view::npos) {
                    fn(TextLine{text.substr(start, lastSpace - start), widthAtSpace});
                    pos = lastSpace + 1;
                } else {
                    fn(TextLine{text.substr(start, i - start), width});
                    pos = i;
                }
                emitted = true;
                break;
            }
            if (cp == ' ') {
                lastSpace = i;
                widthAtSpace = width;
            }
            width += w;
            i = next;
        }
        if (!emitted) {
            fn(TextLine{text.substr(start), width});
            return;
        }
    }
}

// Width of the widest line and the height of all lines.
Vector2 MeasureText(const FontAtlas& font, std::string_view text, float size, float maxWidth);

// Makes the UI measure text labels with the default font (call once after UiSystem::Install, in every
// build, so that headless and windowed layouts agree).
void InstallTextMeasurer(ui::UiSystem& ui);

} // namespace wh::render
