/*
 * Measures text by running the shared line breaker and keeping the widest line and the line count,
 * and plugs that into the UI's layout.
 */
#include "engine/render/TextLayout.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>

namespace wh::render {

Vector2 MeasureText(const FontAtlas& font, std::string_view text, float size, float maxWidth) {
    float width = 0;
    int lines = 0;
    ForEachLine(font, text, size, maxWidth, [&](const TextLine& line) {
        width = std::max(width, line.Width);
        ++lines;
    });
    // Empty text still counts as one line, and a trailing newline adds another.
    return {width, static_cast<float>(lines) * size * LineSpacing};
}

void InstallTextMeasurer(ui::UiSystem& ui) {
    const FontAtlas& font = FontAtlas::Default();
    if (!font.Loaded()) return; // the UI's own estimate stays
    // A limit of 0 turns wrapping off.
    ui.SetTextMeasurer([&font](const ui::TextLabel& label, float maxWidth) {
        return MeasureText(font, label.Text, label.FontSize, label.Wrap ? maxWidth : 0);
    });
}

} // namespace wh::render
