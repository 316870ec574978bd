// Drawn UI elements: images and text labels. The renderer reads them through UiSystem's draw list.
#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiComponent.h"

#include <cstdint>
#include <string>

namespace wh::ui {

class Graphic : public UiComponent {
public:
    UiKind Kind() const override { return UiKind::Graphic; }

    wh::Color Color{1, 1, 1, 1};
    // Whether the pointer can hit it (and so reach a receiver on it or its ancestors).
    bool RaycastTarget = true;
    // Multiplied into the colour when drawn; set by controls for press and disabled looks, never saved.
    wh::Color Tint{1, 1, 1, 1};
};

class Image : public Graphic {
public:
    std::string_view TypeName() const override { return "Image"; }
    // The sprite's name in the renderer's atlas; empty draws a plain rectangle.
    std::string Sprite;
};

enum class TextAlignment : uint8_t {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

class TextLabel : public Graphic {
public:
    std::string_view TypeName() const override { return "TextLabel"; }

    std::string Text;
    float FontSize = 36;
    TextAlignment Alignment = TextAlignment::MiddleCenter;
    std::string Font; // empty: the renderer's default font
    bool Wrap = true;

    // The size the text needs, in canvas units, wrapped at `maxWidth` when Wrap is set: measured by the
    // renderer's text measurer when one is registered with UiSystem, otherwise estimated.
    Vector2 PreferredSize(float maxWidth = 1e30f) const;
};

} // namespace wh::ui
