#include "engine/ui/UiSystem.h"

#include "engine/core/Assert.h"
#include "engine/core/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>

namespace wh::ui {
namespace {
// The UI components of one object, found in one walk over its behaviours.
struct Parts {
    RectTransform* Rect = nullptr;
    Canvas* CanvasPart = nullptr;
    CanvasGroup* Group = nullptr;
    GraphicRaycaster* Raycaster = nullptr;
    SafeAreaFitter* Fitter = nullptr;
    bool HasGraphic = false;
};

Parts FindParts(const scene::SceneObject& object) {
    Parts p;
    for (const auto& b : object.Behaviours()) {
        if (b->GetFamily() != scene::Behaviour::Family::Ui) continue;
        auto* c = static_cast<UiComponent*>(b.get());
        if (c->IsDestroyed()) continue;
        switch (c->Kind()) {
        case UiKind::RectTransform:
            if (!p.Rect) p.Rect = static_cast<RectTransform*>(c);
            break;
        case UiKind::Canvas:
            if (!p.CanvasPart) p.CanvasPart = static_cast<Canvas*>(c);
            break;
        case UiKind::CanvasGroup:
            if (!p.Group && c->IsActiveAndEnabled()) p.Group = static_cast<CanvasGroup*>(c);
            break;
        case UiKind::Raycaster:
            if (!p.Raycaster && c->IsActiveAndEnabled()) p.Raycaster = static_cast<GraphicRaycaster*>(c);
            break;
        case UiKind::SafeAreaFitter:
            if (!p.Fitter && c->IsActiveAndEnabled()) p.Fitter = static_cast<SafeAreaFitter*>(c);
            break;
        case UiKind::Graphic:
            p.HasGraphic = true;
            break;
        default:
            break;
        }
    }
    return p;
}

bool HasReceiver(const scene::SceneObject& object) {
    for (const auto& b : object.Behaviours())
        if (b->IsActiveAndEnabled() && !b->IsDestroyed() && b->ReceivesPointer()) return true;
    return false;
}

wh::Color Multiply(const wh::Color& a, const wh::Color& b) {
    return {a.R * b.R, a.G * b.G, a.B * b.B, a.A * b.A};
}
} // namespace

UiSystem::UiSystem() {
    _registered.reserve(16);
    _roots.reserve(16);
    _canvases.reserve(16);
    _items.reserve(256);
    _hitScratch.reserve(32);
}

UiSystem::~UiSystem() {
    if (Engine::FindCurrentService<input::Input>() != nullptr &&
        Engine::CurrentService<input::Input>().UiRaycaster() == this)
        Engine::CurrentService<input::Input>().SetUiRaycaster(nullptr);
}

UiSystem& UiSystem::Install(Engine& engine) {
    WH_ASSERT(engine.FindService<UiSystem>() == nullptr, "one UI system per engine");
    UiSystem& ui = engine.AddService<UiSystem>();
    if (input::Input* in = engine.FindService<input::Input>()) in->SetUiRaycaster(&ui);
    engine.AddHook(FrameOrder::UiLayout, [&ui] { ui.UpdateLayout(); });
    return ui;
}

Vector2 UiSystem::ScreenSize() const {
    return (Engine::FindCurrentService<input::Input>() != nullptr)
               ? Engine::CurrentService<input::Input>().ScreenSize()
               : _screenSize;
}

Rect UiSystem::SafeArea() const {
    if (Engine::FindCurrentService<input::Input>() != nullptr)
        return Engine::CurrentService<input::Input>().SafeArea();
    const Rect screen{{0, 0}, _screenSize};
    if (!_safeAreaSet) return screen;
    Rect r;
    r.Min = glm::clamp(_safeArea.Min, screen.Min, screen.Max);
    r.Max = glm::clamp(_safeArea.Max, r.Min, screen.Max);
    return r;
}

void UiSystem::AddCanvas(Canvas& canvas) {
    if (std::find(_registered.begin(), _registered.end(), &canvas) != _registered.end()) return;
    canvas._enableOrder = ++_enableCounter;
    _registered.push_back(&canvas);
}

void UiSystem::RemoveCanvas(Canvas& canvas) {
    std::erase(_registered, &canvas);
}

// ---- layout -----------------------------------------------------------------------------------------------

void UiSystem::UpdateLayout() {
    // Input installed after the UI still dispatches to it.
    if (Engine::FindCurrentService<input::Input>() != nullptr &&
        Engine::CurrentService<input::Input>().UiRaycaster() == nullptr)
        Engine::CurrentService<input::Input>().SetUiRaycaster(this);
    _items.clear();
    _canvases.clear();
    _roots.clear();
    for (Canvas* c : _registered)
        if (c->IsActiveAndEnabled() && !c->IsDestroyed() && c->IsRoot()) _roots.push_back(c);
    std::sort(_roots.begin(), _roots.end(), [](const Canvas* a, const Canvas* b) {
        return a->SortOrder != b->SortOrder ? a->SortOrder < b->SortOrder : a->_enableOrder < b->_enableOrder;
    });
    for (Canvas* c : _roots) LayoutRoot(*c);
}

void UiSystem::LayoutRoot(Canvas& canvas) {
    scene::SceneObject& object = canvas.Object();
    const Parts parts = FindParts(object);
    const bool overlay = canvas.Mode == RenderMode::ScreenSpaceOverlay;
    Rect rect;
    if (overlay) {
        const Vector2 screen = ScreenSize();
        auto* scaler = object.GetComponent<CanvasScaler>();
        const float scale = scaler && scaler->IsActiveAndEnabled() ? scaler->Compute(screen) : 1.0f;
        canvas._scaleFactor = scale;
        const Vector2 size = screen / scale;
        // The root's world space is the screen in pixels: every element's world corners are its pixels.
        scene::Transform& t = object.GetTransform();
        const Vector3 centre(screen.x * 0.5f, screen.y * 0.5f, 0);
        if (t.Position() != centre) t.SetPosition(centre);
        if (t.LocalRotation() != math::Identity()) t.SetRotation(math::Identity());
        if (t.LocalScale() != Vector3(scale, scale, 1)) t.SetLocalScale({scale, scale, 1});
        rect = {-size * 0.5f, size * 0.5f};
        if (RectTransform* rt = parts.Rect) {
            rt->AnchorMin = rt->AnchorMax = rt->Pivot = {0.5f, 0.5f};
            rt->SizeDelta = size;
            rt->_rect = rect;
            rt->_laidOut = true;
            rt->_lastAnchored = rt->AnchoredPosition;
            rt->_written = Vector2(t.LocalPosition());
        }
    } else {
        canvas._scaleFactor = 1;
        if (RectTransform* rt = parts.Rect) {
            const Vector2 size = rt->SizeDelta;
            rect = {-rt->Pivot * size, (Vector2(1, 1) - rt->Pivot) * size};
            rt->_rect = rect;
            rt->_laidOut = true;
        } else {
            rect = {{-50, -50}, {50, 50}};
        }
    }

    DrawCanvas dc;
    dc.Root = &canvas;
    dc.WorldSpace = !overlay;
    dc.SortOrder = canvas.SortOrder;
    dc.ScaleFactor = canvas._scaleFactor;
    dc.FirstItem = static_cast<uint32_t>(_items.size());
    Walk walk;
    walk.Overlay = overlay;
    Visit(object, rect, walk);
    dc.ItemCount = static_cast<uint32_t>(_items.size()) - dc.FirstItem;
    _canvases.push_back(dc);
}

Rect UiSystem::LayoutChild(scene::SceneObject& child, const scene::SceneObject& parent,
                           const Rect& parentRect, bool overlay) {
    const Parts parts = FindParts(child);
    RectTransform* rt = parts.Rect;
    if (!rt) {
        // A plain object passes its parent's rectangle on, seen from where it stands.
        const Vector3 p = child.GetTransform().LocalPosition();
        return {parentRect.Min - Vector2(p.x, p.y), parentRect.Max - Vector2(p.x, p.y)};
    }
    if (parts.Fitter && overlay) {
        // The safe area in the parent's local space, as offsets from a full stretch.
        const Rect safe = SafeArea();
        const Matrix4 toParent = parent.GetTransform().WorldToLocal();
        const Vector2 low(toParent * Vector4(safe.Min.x, safe.Min.y, 0, 1));
        const Vector2 high(toParent * Vector4(safe.Max.x, safe.Max.y, 0, 1));
        const Vector2 offsetMin = glm::min(low, high) - parentRect.Min;
        const Vector2 offsetMax = glm::max(low, high) - parentRect.Max;
        for (int axis = 0; axis < 2; ++axis) {
            if (axis == 0 ? !parts.Fitter->ConformX : !parts.Fitter->ConformY) continue;
            rt->AnchorMin[axis] = 0;
            rt->AnchorMax[axis] = 1;
            Vector2 lo = rt->OffsetMin(), hi = rt->OffsetMax();
            lo[axis] = offsetMin[axis];
            hi[axis] = offsetMax[axis];
            rt->SetOffsetMin(lo);
            rt->SetOffsetMax(hi);
        }
    }
    rt->Layout(parentRect);
    return rt->LocalRect();
}

void UiSystem::Visit(scene::SceneObject& object, const Rect& rect, Walk walk) {
    const Parts parts = FindParts(object);
    if (parts.CanvasPart) {
        // A disabled canvas hides its subtree; a nested one brings its own hit tester.
        if (!parts.CanvasPart->Enabled()) return;
        walk.RaycasterOn = parts.Raycaster != nullptr;
    }
    if (const CanvasGroup* g = parts.Group) {
        walk.Alpha = g->IgnoreParentGroups ? g->Alpha : walk.Alpha * g->Alpha;
        walk.Blocks = g->IgnoreParentGroups ? g->BlocksRaycasts : walk.Blocks && g->BlocksRaycasts;
    }
    if (parts.HasGraphic) {
        for (const auto& b : object.Behaviours()) {
            if (b->GetFamily() != scene::Behaviour::Family::Ui) continue;
            auto* c = static_cast<UiComponent*>(b.get());
            if (c->Kind() != UiKind::Graphic || !c->IsActiveAndEnabled()) continue;
            const auto* g = static_cast<const Graphic*>(c);
            DrawItem item;
            item.Element = g;
            item.Object = &object;
            item.LocalRect = rect;
            CornersOf(object.GetTransform(), rect, item.Corners);
            item.Color = Multiply(g->Color, g->Tint);
            item.Color.A *= walk.Alpha;
            item.Hittable = walk.Overlay && walk.RaycasterOn && walk.Blocks && g->RaycastTarget;
            _items.push_back(item);
        }
    }
    for (scene::SceneObject* child : object.Children()) {
        if (!child->ActiveInHierarchy() || child->IsDestroyed()) continue;
        const Rect childRect = LayoutChild(*child, object, rect, walk.Overlay);
        Visit(*child, childRect, walk);
    }
}

// ---- hit testing ------------------------------------------------------------------------------------------

void UiSystem::RaycastAll(Vector2 pixel, std::vector<const DrawItem*>& out) {
    UpdateLayout();
    for (auto c = _canvases.rbegin(); c != _canvases.rend(); ++c) {
        if (c->WorldSpace) continue;
        for (uint32_t i = c->ItemCount; i-- > 0;) {
            const DrawItem& item = _items[c->FirstItem + i];
            if (!item.Hittable) continue;
            const Vector4 local =
                item.Object->GetTransform().WorldToLocal() * Vector4(pixel.x, pixel.y, 0, 1);
            if (item.LocalRect.Contains({local.x, local.y})) out.push_back(&item);
        }
    }
}

scene::SceneObject* UiSystem::FindUiReceiver(Vector2 pixel) {
    _hitScratch.clear();
    RaycastAll(pixel, _hitScratch);
    for (const DrawItem* hit : _hitScratch) {
        for (auto* o = const_cast<scene::SceneObject*>(hit->Object); o; o = o->Parent())
            if (HasReceiver(*o)) return o;
    }
    return nullptr;
}

} // namespace wh::ui
