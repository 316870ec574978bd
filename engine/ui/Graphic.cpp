/*
 * Measures label text with the measurer registered in the UI system, or with a rough per-character
 * estimate when either is absent.
 */
#include "engine/ui/Graphic.h"
#include "engine/core/Engine.h"

#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace wh::ui {

namespace {
// Without a renderer (headless, tools): an average glyph is half the font size wide, a line 1.2 high.
Vector2 Estimate(const TextLabel& label, float maxWidth) {
    const float glyph = label.FontSize * 0.5f;
    const float lineHeight = label.FontSize * 1.2f;
    float widest = 0;
    int lines = 0;
    size_t start = 0;
    // The <= counts empty text as one line, and a trailing newline as one more empty line.
    while (start <= label.Text.size()) {
        size_t end = label.Text.find('\n', start);
        if (end == std::string::npos) end = label.Text.size();
        float width = static_cast<float>(end - start) * glyph;
        ++lines;
        if (label.Wrap && maxWidth > 0 && width > maxWidth && glyph > 0) {
            // At least one character per line, so a width below one glyph cannot cause a division
            // by zero.
            const int perLine = std::max(1, static_cast<int>(maxWidth / glyph));
            const int count = static_cast<int>(end - start);
            // With font size 36 a glyph is 18 wide, so a width of 100 fits 5; 12 characters add 11
            // / 5 = 2 lines, making 3.
            lines += (count - 1) / perLine;
            width = static_cast<float>(std::min(count, perLine)) * glyph;
        }
        widest = std::max(widest, width);
        start = end + 1;
    }
    return {widest, static_cast<float>(lines) * lineHeight};
}
} // namespace

Vector2 TextLabel::PreferredSize(float maxWidth) const {
    if (Engine::FindCurrentService<UiSystem>() != nullptr)
        return Engine::CurrentService<UiSystem>().MeasureText(*this, maxWidth);
    return Estimate(*this, maxWidth);
}

Vector2 UiSystem::MeasureText(const TextLabel& label, float maxWidth) const {
    return _measurer ? _measurer(label, maxWidth) : Estimate(label, maxWidth);
}

} // namespace wh::ui
