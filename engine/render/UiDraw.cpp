// Turns the UI's draw list into screen-space quads: images as (optionally rounded) rectangles, text labels
// as glyph quads laid out in their rectangles. World-space canvases (labels above characters) are
// projected through the camera.
#include "engine/core/Engine.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace wh::render {
namespace {

// Corner radius in pixels for the built-in sprite names; plain rectangles for the rest.
float SpriteRadius(const std::string& sprite, float w, float h) {
    if (sprite.empty()) return 0;
    const float shortSide = std::min(w, h);
    if (sprite == "Circle" || sprite == "circle" || sprite == "Pill" || sprite == "pill")
        return shortSide * 0.5f;
    // A quarter of the short side, at most 24 pixels: 200 by 60 gives 15, 200 by 120 gives 24
    // rather than 30.
    if (sprite == "Rounded" || sprite == "rounded" || sprite == "Button" || sprite == "button")
        return std::min(shortSide * 0.25f, 24.0f);
    return 0;
}

} // namespace

// Lays text out in the rectangle in two passes over the same line breaker: the first counts lines,
// because the start of a middle or bottom aligned block depends on its height, and the second
// draws. Both passes need identical arguments or the block would be misplaced.
void Renderer::AddUiText(std::string_view text, float x0, float y0, float x1, float y1, float size,
                         int alignment, bool wrap, const wh::Color& color) {
    const FontAtlas& font = FontAtlas::Default();
    if (!font.Loaded() || text.empty() || size <= 0) return;
    // Alignment counts row by row from the top left, so 7 is row 2, column 1: bottom centre.
    const int row = alignment / 3, column = alignment % 3;
    const float maxWidth = wrap ? x1 - x0 : 0;
    int lines = 0;
    ForEachLine(font, text, size, maxWidth, [&](const TextLine&) { ++lines; });
    const float lineHeight = size * LineSpacing;
    const float block = static_cast<float>(lines) * lineHeight;
    // With y up, lines go downwards from here. For a rectangle from 0 to 100 and two lines of size
    // 20, the block is 48 high and a middle row starts at 74.
    float top = row == 0 ? y1 : row == 1 ? (y0 + y1) * 0.5f + block * 0.5f : y0 + block;
    // The baseline sits at the ascent below the line's top, centred in the line's extra spacing.
    const float ascent = font.Ascent() * size / font.PixelHeight();
    // Descent counts as a positive distance below the baseline, since it is added to the ascent to
    // get the glyph height.
    const float descent = font.Descent() * size / font.PixelHeight();
    const float pad = (lineHeight - (ascent + descent)) * 0.5f;
    ForEachLine(font, text, size, maxWidth, [&](const TextLine& line) {
        const float x = column == 0   ? x0
                        : column == 1 ? (x0 + x1) * 0.5f - line.Width * 0.5f
                                      : x1 - line.Width;
        AddText(line.Text, x, top - pad - ascent, size, color, 0);
        top -= lineHeight;
    });
}

// Walks the canvases in order and adds a quad or text for each visible item, so the UI system's
// order is kept. Without a UI system nothing is added.
void Renderer::CollectUi() {
    if (!Engine::FindCurrentService<ui::UiSystem>()) return;
    const ui::UiSystem& system = Engine::CurrentService<ui::UiSystem>();
    const auto& items = system.Items();
    for (const ui::DrawCanvas& canvas : system.Canvases()) {
        for (uint32_t i = canvas.FirstItem; i < canvas.FirstItem + canvas.ItemCount && i < items.size();
             ++i) {
            const ui::DrawItem& item = items[i];
            if (!item.Element || item.Color.A <= 0) continue;
            // Starts inverted so that the first corner sets all four bounds. The item is drawn as
            // the upright box around its corners.
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            bool visible = true;
            for (const Vector3& c : item.Corners) {
                Vector2 p(c.x, c.y);
                if (canvas.WorldSpace) {
                    const Vector4 clip = _viewProjection * Vector4(c, 1);
                    // A point at or behind the camera plane has no usable projection, as dividing
                    // by its w would mirror it or blow up. One such corner drops the whole item.
                    if (clip.w <= 1e-4f) {
                        visible = false;
                        break;
                    }
                    // Maps -1..1 to pixels: at a width of 1280, a projected x of 0.5 lands on 960.
                    p = {(clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(_width),
                         (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(_height)};
                }
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
            if (!visible || x1 <= x0 || y1 <= y0) continue;
            // Only items wholly outside the framebuffer are skipped; partly visible ones are kept
            // whole.
            if (x1 < 0 || y1 < 0 || x0 > static_cast<float>(_width) || y0 > static_cast<float>(_height))
                continue;

            if (const auto* label = dynamic_cast<const ui::TextLabel*>(item.Element)) {
                const float localHeight = item.LocalRect.Height();
                // Scales the font with the drawn rectangle, so world-space labels shrink with
                // distance: a label 50 units high covering 25 pixels turns font size 20 into 10. A
                // flat rectangle has no ratio and uses the canvas scale.
                const float pixelsPerUnit =
                    localHeight > 1e-6f ? (y1 - y0) / localHeight : canvas.ScaleFactor;
                AddUiText(label->Text, x0, y0, x1, y1, label->FontSize * pixelsPerUnit,
                          static_cast<int>(label->Alignment), label->Wrap, item.Color);
            } else if (const auto* image = dynamic_cast<const ui::Image*>(item.Element)) {
                UiQuad q;
                q.X = x0;
                q.Y = y0;
                q.Width = x1 - x0;
                q.Height = y1 - y0;
                q.Tint = item.Color;
                q.CornerRadius = SpriteRadius(image->Sprite, q.Width, q.Height);
                AddUiQuad(q);
            }
        }
    }
}

} // namespace wh::render
