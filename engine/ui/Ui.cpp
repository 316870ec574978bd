#include "engine/ui/Ui.h"

#include "engine/serial/Registry.h"

namespace wh::ui {
namespace {
template <class T> void GraphicFields(serial::TypeInfo<T>& t) {
    t.template Field<wh::Color>("Color", &T::Color).template Field<bool>("RaycastTarget", &T::RaycastTarget);
}
} // namespace

void RegisterTypes(serial::Registry& r) {
    r.Enum<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                      {"WorldSpace", RenderMode::WorldSpace}});
    r.Enum<ScaleMode>("ScaleMode", {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                    {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
    r.Enum<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                            {"UpperCenter", TextAlignment::UpperCenter},
                                            {"UpperRight", TextAlignment::UpperRight},
                                            {"MiddleLeft", TextAlignment::MiddleLeft},
                                            {"MiddleCenter", TextAlignment::MiddleCenter},
                                            {"MiddleRight", TextAlignment::MiddleRight},
                                            {"LowerLeft", TextAlignment::LowerLeft},
                                            {"LowerCenter", TextAlignment::LowerCenter},
                                            {"LowerRight", TextAlignment::LowerRight}});
    r.Enum<ButtonTransition>("ButtonTransition",
                             {{"None", ButtonTransition::None}, {"ColorTint", ButtonTransition::ColorTint}});
    r.Enum<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                {"RightToLeft", SliderDirection::RightToLeft},
                                                {"BottomToTop", SliderDirection::BottomToTop},
                                                {"TopToBottom", SliderDirection::TopToBottom}});

    r.Record<PersistentCall>("PersistentCall")
        .Field("Target", &PersistentCall::Target)
        .Field("Method", &PersistentCall::Method);
    r.Record<UiEvent>("UiEvent").Field("Calls", &UiEvent::Calls);

    r.Behaviour<RectTransform>("RectTransform")
        .Field("AnchorMin", &RectTransform::AnchorMin)
        .Field("AnchorMax", &RectTransform::AnchorMax)
        .Field("Pivot", &RectTransform::Pivot)
        .Field("AnchoredPosition", &RectTransform::AnchoredPosition)
        .Field("SizeDelta", &RectTransform::SizeDelta);
    r.Behaviour<Canvas>("Canvas").Field("Mode", &Canvas::Mode).Field("SortOrder", &Canvas::SortOrder);
    r.Behaviour<CanvasScaler>("CanvasScaler")
        .Field("Mode", &CanvasScaler::Mode)
        .Field("ScaleFactor", &CanvasScaler::ScaleFactor)
        .Field("ReferenceResolution", &CanvasScaler::ReferenceResolution)
        .Field("MatchWidthOrHeight", &CanvasScaler::MatchWidthOrHeight);
    r.Behaviour<CanvasGroup>("CanvasGroup")
        .Field("Alpha", &CanvasGroup::Alpha)
        .Field("Interactable", &CanvasGroup::Interactable)
        .Field("BlocksRaycasts", &CanvasGroup::BlocksRaycasts)
        .Field("IgnoreParentGroups", &CanvasGroup::IgnoreParentGroups);
    r.Behaviour<GraphicRaycaster>("GraphicRaycaster");
    r.Behaviour<SafeAreaFitter>("SafeAreaFitter")
        .Field("ConformX", &SafeAreaFitter::ConformX)
        .Field("ConformY", &SafeAreaFitter::ConformY);
    r.Behaviour<PointerBlocker>("PointerBlocker");

    auto& image = r.Behaviour<Image>("Image");
    GraphicFields(image);
    image.Field("Sprite", &Image::Sprite);
    auto& text = r.Behaviour<TextLabel>("TextLabel");
    GraphicFields(text);
    text.Field("Text", &TextLabel::Text)
        .Field("FontSize", &TextLabel::FontSize, serial::NumberRange{0, 1000, "a font size"})
        .Field("Alignment", &TextLabel::Alignment)
        .Field("Font", &TextLabel::Font)
        .Field("Wrap", &TextLabel::Wrap);

    r.Behaviour<Button>("Button")
        .Field("Interactable", &Button::Interactable)
        .Field("TargetGraphic", &Button::TargetGraphic)
        .Field("Transition", &Button::Transition)
        .Field("NormalColor", &Button::NormalColor)
        .Field("PressedColor", &Button::PressedColor)
        .Field("DisabledColor", &Button::DisabledColor)
        .Field("OnClick", &Button::OnClick);
    r.Behaviour<Slider>("Slider")
        .Field("MinValue", &Slider::MinValue)
        .Field("MaxValue", &Slider::MaxValue)
        .Field("WholeNumbers", &Slider::WholeNumbers)
        .Field("Direction", &Slider::Direction)
        .Field("FillRect", &Slider::FillRect)
        .Field("HandleRect", &Slider::HandleRect);

    RegisterEventMethod<Button>("Click", &Button::Click);
}

} // namespace wh::ui
