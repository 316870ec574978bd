// The UI service: tracks the canvases, lays out their rectangles, builds the draw list the renderer reads
// and finds the UI receiver under the pointer for input dispatch.
//
// Layout runs before every pointer hit test and in the Render step (before the renderer's hooks). It
// walks each root canvas depth first, in sibling order: the order of that walk is the draw order inside
// a canvas, and root canvases follow one another by SortOrder. The topmost element under a pixel is the
// last one drawn; a hit bubbles from the element up through its ancestors to the first object with a
// pointer receiver, and a hit without a receiver lets the press through to what lies below.
#pragma once

#include "engine/core/Math.h"
#include "engine/input/Input.h"
#include "engine/ui/RectTransform.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace wh {
class Engine;
}
namespace wh::scene {
class SceneObject;
}

namespace wh::ui {

class Canvas;
class Graphic;
class TextLabel;

// One drawn element, in draw order.
struct DrawItem {
    const Graphic* Element = nullptr; // an Image or a TextLabel (dynamic_cast to tell)
    const scene::SceneObject* Object = nullptr;
    Rect LocalRect;        // in the object's local space
    Vector3 Corners[4];    // bottom-left, top-left, top-right, bottom-right; world space
                           // (pixels, z ignored, for screen-overlay canvases)
    wh::Color Color;       // colour x tint, alpha x the canvas groups' alpha
    bool Hittable = false; // raycast target, not blocked by a group, raycaster enabled
};

// One root canvas and its run of items.
struct DrawCanvas {
    const Canvas* Root = nullptr;
    bool WorldSpace = false;
    int32_t SortOrder = 0;
    float ScaleFactor = 1; // pixels per canvas unit (overlay)
    uint32_t FirstItem = 0;
    uint32_t ItemCount = 0;
};

class UiSystem : public input::IUiRaycaster {
public:
    UiSystem();
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // Adds the service and its Render-step layout hook, and becomes the input service's UI raycaster when
    // input is installed (install input first).
    static UiSystem& Install(Engine& engine);

    // The screen comes from the input service; without one (tools, tests) from SetScreenSize/SetSafeArea.
    void SetScreenSize(Vector2 pixels) { _screenSize = pixels; }
    void SetSafeArea(const Rect& pixels) {
        _safeArea = pixels;
        _safeAreaSet = true;
    }
    Vector2 ScreenSize() const;
    Rect SafeArea() const;

    void UpdateLayout();

    // Root canvases in draw order (by SortOrder; world-space ones are listed too, flagged) and their items.
    const std::vector<DrawCanvas>& Canvases() const { return _canvases; }
    const std::vector<DrawItem>& Items() const { return _items; }

    // Items under `pixel` that the pointer can hit, topmost first (lays out first).
    void RaycastAll(Vector2 pixel, std::vector<const DrawItem*>& out);
    scene::SceneObject* FindUiReceiver(Vector2 pixel) override;

    // The renderer's text measurer: the size of a label's text in canvas units, wrapped at maxWidth.
    using TextMeasurer = std::function<Vector2(const TextLabel& label, float maxWidth)>;
    void SetTextMeasurer(TextMeasurer measurer) { _measurer = std::move(measurer); }
    Vector2 MeasureText(const TextLabel& label, float maxWidth) const;

    // Called by canvases as they are enabled and disabled.
    void AddCanvas(Canvas& canvas);
    void RemoveCanvas(Canvas& canvas);

private:
    struct Walk {
        float Alpha = 1;
        bool Blocks = true;
        bool RaycasterOn = false;
        bool Overlay = true;
    };
    void LayoutRoot(Canvas& canvas);
    void Visit(scene::SceneObject& object, const Rect& rect, Walk walk);
    Rect LayoutChild(scene::SceneObject& child, const scene::SceneObject& parent, const Rect& parentRect,
                     bool overlay);

    std::vector<Canvas*> _registered;
    std::vector<Canvas*> _roots;
    std::vector<DrawCanvas> _canvases;
    std::vector<DrawItem> _items;
    std::vector<const DrawItem*> _hitScratch;
    uint64_t _enableCounter = 0;
    Vector2 _screenSize{0, 0};
    Rect _safeArea;
    bool _safeAreaSet = false;
    TextMeasurer _measurer;
};

} // namespace wh::ui
