// Every UI field read from a small file lands in the member it names.
#include "engine/input/Input.h"
#include "engine/ui/Ui.h"
#include "tests/support/RegistrationFixture.h"

#include <gtest/gtest.h>

namespace wh::ui {
namespace {

using testsupport::ExpectColor;
using testsupport::ExpectVec;
using testsupport::PeerComponent;

// Registers the input types as well as the UI types before each test. The unqualified
// RegisterTypes is the one in wh::ui, because this class lives in that namespace.
class UiTypes : public testsupport::RegistrationFixture {
protected:
    UiTypes() {
        RegisterTwice(input::RegisterTypes);
        RegisterTwice(RegisterTypes);
    }
};

// The layout and canvas types.
TEST_F(UiTypes, EveryLayoutFieldLandsInItsMember) {
    // Each entry gives an object name, the JSON that describes the object, and a check that runs
    // on the object read from it. The JSON values differ from field to field, so a value that
    // lands in a neighbouring member fails the check.
    ExpectEveryComponentLands({
        {"RectTransform",
         R"({"id": 1, "name": "RectTransform", "active": false, "components": [{"type": "RectTransform",
             "AnchorMin": [0.1, 0.2], "AnchorMax": [0.3, 0.4], "Pivot": [0.6, 0.7],
             "AnchoredPosition": [15, 25], "SizeDelta": [120, 130]}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<RectTransform>();
             // ASSERT_NE returns from this lambda alone, which is enough to keep the lines below
             // from dereferencing a null component.
             ASSERT_NE(c, nullptr);
             // All ten numbers of this object are different, so swapped axes, swapped anchors or a
             // position read as a size each give a mismatch.
             ExpectVec(c->AnchorMin, 0.1f, 0.2f, "AnchorMin");
             ExpectVec(c->AnchorMax, 0.3f, 0.4f, "AnchorMax");
             ExpectVec(c->Pivot, 0.6f, 0.7f, "Pivot");
             ExpectVec(c->AnchoredPosition, 15, 25, "AnchoredPosition");
             ExpectVec(c->SizeDelta, 120, 130, "SizeDelta");
         }},
        {"Canvas",
         R"({"id": 2, "name": "Canvas", "active": false,
             "components": [{"type": "Canvas", "Mode": "WorldSpace", "SortOrder": 9}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<Canvas>();
             ASSERT_NE(c, nullptr);
             // The file holds the enumerator's name as text, so this also covers the conversion
             // from name to value.
             EXPECT_EQ(c->Mode, RenderMode::WorldSpace);
             EXPECT_EQ(c->SortOrder, 9);
         }},
        {"CanvasScaler",
         R"({"id": 3, "name": "CanvasScaler", "active": false, "components": [{"type": "CanvasScaler",
             "Mode": "ScaleWithScreenSize", "ScaleFactor": 2.5, "ReferenceResolution": [640, 1136],
             "MatchWidthOrHeight": 0.75}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<CanvasScaler>();
             ASSERT_NE(c, nullptr);
             EXPECT_EQ(c->Mode, ScaleMode::ScaleWithScreenSize);
             // ScaleFactor 2.5 and MatchWidthOrHeight 0.75 are both plain floats; different values
             // show which one was read into which member.
             EXPECT_FLOAT_EQ(c->ScaleFactor, 2.5f);
             ExpectVec(c->ReferenceResolution, 640, 1136, "ReferenceResolution");
             EXPECT_FLOAT_EQ(c->MatchWidthOrHeight, 0.75f);
         }},
        {"CanvasGroup",
         R"({"id": 4, "name": "CanvasGroup", "active": false, "components": [{"type": "CanvasGroup",
             "Alpha": 0.35, "Interactable": false, "BlocksRaycasts": true, "IgnoreParentGroups": true}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<CanvasGroup>();
             ASSERT_NE(c, nullptr);
             EXPECT_FLOAT_EQ(c->Alpha, 0.35f);
             // Interactable and BlocksRaycasts have opposite values here, and the next entry flips
             // both. Whatever a flag's default is, one of the two entries fails if the flag is not
             // read, and swapping the two flags fails in both.
             EXPECT_FALSE(c->Interactable);
             EXPECT_TRUE(c->BlocksRaycasts);
             EXPECT_TRUE(c->IgnoreParentGroups);
         }},
        {"CanvasGroup 2",
         R"({"id": 5, "name": "CanvasGroup 2", "active": false, "components": [{"type": "CanvasGroup",
             "Interactable": true, "BlocksRaycasts": false, "IgnoreParentGroups": true}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<CanvasGroup>();
             ASSERT_NE(c, nullptr);
             // This is the flipped half of the pair. Alpha is left out of this JSON, so nothing is
             // expected of it.
             EXPECT_TRUE(c->Interactable);
             EXPECT_FALSE(c->BlocksRaycasts);
             EXPECT_TRUE(c->IgnoreParentGroups);
         }},
        {"SafeAreaFitter",
         R"({"id": 6, "name": "SafeAreaFitter", "active": false,
             "components": [{"type": "SafeAreaFitter", "ConformX": false, "ConformY": true}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<SafeAreaFitter>();
             ASSERT_NE(c, nullptr);
             // One axis is on and the other off, so mixing up the two flags cannot pass. The next
             // entry reverses them, which rules out a pass by default value.
             EXPECT_FALSE(c->ConformX);
             EXPECT_TRUE(c->ConformY);
         }},
        {"SafeAreaFitter 2",
         R"({"id": 7, "name": "SafeAreaFitter 2", "active": false,
             "components": [{"type": "SafeAreaFitter", "ConformX": true, "ConformY": false}]})",
         [](scene::SceneObject& o) {
             auto* c = o.GetComponent<SafeAreaFitter>();
             ASSERT_NE(c, nullptr);
             // Reversed from the entry before: a ConformX that ignored the file and stayed false
             // would pass there and fail here.
             EXPECT_TRUE(c->ConformX);
             EXPECT_FALSE(c->ConformY);
         }},
        {"GraphicRaycaster",
         R"({"id": 8, "name": "GraphicRaycaster", "active": false, "components": [{"type": "GraphicRaycaster"}]})",
         [](scene::SceneObject& o) { EXPECT_NE(o.GetComponent<GraphicRaycaster>(), nullptr); }},
        {"PointerBlocker",
         R"({"id": 9, "name": "PointerBlocker", "active": false, "components": [{"type": "PointerBlocker"}]})",
         [](scene::SceneObject& o) { EXPECT_NE(o.GetComponent<PointerBlocker>(), nullptr); }},
    });
}

// The graphics and the controls, which refer to each other.
TEST_F(UiTypes, EveryGraphicAndControlFieldLandsInItsMember) {
    // These objects refer to each other by id, so they are checked as one group. The Button (id 4)
    // points back to the Image (id 1) and forward to the Slider (id 5), which means references
    // have to resolve whatever the order of the objects. The second argument adds objects 6 and 7,
    // which exist just to be referred to.
    ExpectEveryComponentLands(
        {
            {"Image",
             R"({"id": 1, "name": "Image", "active": false, "components": [{"type": "Image",
             "Color": [0.1, 0.2, 0.3, 0.4], "RaycastTarget": false, "Sprite": "coin"}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<Image>();
                 ASSERT_NE(c, nullptr);
                 // Four different channel values catch a colour read in the wrong channel order.
                 ExpectColor(c->Color, 0.1f, 0.2f, 0.3f, 0.4f, "Color");
                 EXPECT_FALSE(c->RaycastTarget);
                 EXPECT_EQ(c->Sprite, "coin");
             }},
            {"TextLabel",
             R"({"id": 2, "name": "TextLabel", "active": false, "components": [{"type": "TextLabel",
             "Color": [0.5, 0.6, 0.7, 0.8], "RaycastTarget": false, "Text": "Play", "FontSize": 27,
             "Alignment": "LowerRight", "Font": "fonts/Title", "Wrap": true}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<TextLabel>();
                 ASSERT_NE(c, nullptr);
                 ExpectColor(c->Color, 0.5f, 0.6f, 0.7f, 0.8f, "Color");
                 // RaycastTarget is false and Wrap is true here; the second TextLabel entry has
                 // them the other way round, so neither flag can pass on its default.
                 EXPECT_FALSE(c->RaycastTarget);
                 EXPECT_EQ(c->Text, "Play");
                 EXPECT_FLOAT_EQ(c->FontSize, 27);
                 EXPECT_EQ(c->Alignment, TextAlignment::LowerRight);
                 EXPECT_EQ(c->Font, "fonts/Title");
                 EXPECT_TRUE(c->Wrap);
             }},
            {"TextLabel 2",
             R"({"id": 3, "name": "TextLabel 2", "active": false, "components": [{"type": "TextLabel",
             "RaycastTarget": true, "Wrap": false}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<TextLabel>();
                 ASSERT_NE(c, nullptr);
                 // The flipped pair of flags. Text, font and alignment were covered by the first
                 // TextLabel, so this JSON leaves them out.
                 EXPECT_TRUE(c->RaycastTarget);
                 EXPECT_FALSE(c->Wrap);
             }},
            {"Button",
             R"({"id": 4, "name": "Button", "active": false, "components": [{"type": "Button",
             "Interactable": false, "TargetGraphic": {"ref": 1, "component": "Image"}, "Transition": "None",
             "NormalColor": [0.11, 0.12, 0.13, 0.14], "PressedColor": [0.21, 0.22, 0.23, 0.24],
             "DisabledColor": [0.31, 0.32, 0.33, 0.34],
             "OnClick": {"Calls": [{"Target": {"ref": 5, "component": "Slider"}, "Method": "Refresh"}]}}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<Button>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_FALSE(c->Interactable);
                 // A reference is right when it yields the very component on the object named
                 // "Image", so pointers are compared, not contents.
                 EXPECT_EQ(c->TargetGraphic.Get(), PeerComponent<Image>(o, "Image"));
                 EXPECT_EQ(c->Transition, ButtonTransition::None);
                 // The three colours use 0.11 to 0.14, 0.21 to 0.24 and 0.31 to 0.34. No number
                 // repeats, so a failure shows which colour and which channel was mixed up.
                 ExpectColor(c->NormalColor, 0.11f, 0.12f, 0.13f, 0.14f, "NormalColor");
                 ExpectColor(c->PressedColor, 0.21f, 0.22f, 0.23f, 0.24f, "PressedColor");
                 ExpectColor(c->DisabledColor, 0.31f, 0.32f, 0.33f, 0.34f, "DisabledColor");
                 // An assertion, because the lines below index Calls[0] and must not run on an
                 // empty list.
                 ASSERT_EQ(c->OnClick.Calls.size(), 1u);
                 EXPECT_EQ(c->OnClick.Calls[0].Target.Get(), PeerComponent<Slider>(o, "Slider"));
                 // The method is compared as text and is not invoked, so "Refresh" need not be a
                 // method that Slider offers.
                 EXPECT_EQ(c->OnClick.Calls[0].Method, "Refresh");
             }},
            {"Slider",
             R"({"id": 5, "name": "Slider", "active": false, "components": [{"type": "Slider",
             "MinValue": -2, "MaxValue": 3, "WholeNumbers": true, "Direction": "BottomToTop",
             "FillRect": {"ref": 6, "component": "RectTransform"},
             "HandleRect": {"ref": 7, "component": "RectTransform"}, "Value": 0.5}]})",
             [](scene::SceneObject& o) {
                 auto* c = o.GetComponent<Slider>();
                 ASSERT_NE(c, nullptr);
                 EXPECT_FLOAT_EQ(c->MinValue, -2);
                 EXPECT_FLOAT_EQ(c->MaxValue, 3);
                 EXPECT_TRUE(c->WholeNumbers);
                 EXPECT_EQ(c->Direction, SliderDirection::BottomToTop);
                 // Fill and Handle come from the extra objects below, ids 6 and 7. Two separate
                 // targets show that the two references are not swapped.
                 EXPECT_EQ(c->FillRect.Get(), PeerComponent<RectTransform>(o, "Fill"));
                 EXPECT_EQ(c->HandleRect.Get(), PeerComponent<RectTransform>(o, "Handle"));
                 // WholeNumbers is on, yet the fraction 0.5 is expected back. Reading the field on
                 // an inactive object therefore has to keep the number as written, where SetValue
                 // would round it.
                 EXPECT_FLOAT_EQ(c->Value(), 0.5f);
             }},
        },
        R"({"id": 6, "name": "Fill", "active": false, "components": [{"type": "RectTransform"}]},
                                 {"id": 7, "name": "Handle", "active": false, "components": [{"type": "RectTransform"}]})");
}

// Pairs each spelling used in files with its enumerator. Saved files contain these names, so
// renaming one here means that files using the old name no longer match.
TEST_F(UiTypes, EnumNamesMapToTheirValues) {
    ExpectEnumNames<RenderMode>("RenderMode", {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                                               {"WorldSpace", RenderMode::WorldSpace}});
    ExpectEnumNames<ScaleMode>("ScaleMode", {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                                             {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
    // The nine names combine three rows (Upper, Middle, Lower) with three columns (Left, Center,
    // Right). Listing every pair catches a name tied to the wrong row or column, such as
    // UpperRight read as LowerLeft.
    ExpectEnumNames<TextAlignment>("TextAlignment", {{"UpperLeft", TextAlignment::UpperLeft},
                                                     {"UpperCenter", TextAlignment::UpperCenter},
                                                     {"UpperRight", TextAlignment::UpperRight},
                                                     {"MiddleLeft", TextAlignment::MiddleLeft},
                                                     {"MiddleCenter", TextAlignment::MiddleCenter},
                                                     {"MiddleRight", TextAlignment::MiddleRight},
                                                     {"LowerLeft", TextAlignment::LowerLeft},
                                                     {"LowerCenter", TextAlignment::LowerCenter},
                                                     {"LowerRight", TextAlignment::LowerRight}});
    ExpectEnumNames<ButtonTransition>(
        "ButtonTransition", {{"None", ButtonTransition::None}, {"ColorTint", ButtonTransition::ColorTint}});
    // The direction names which end a slider starts from, so two swapped names would still load
    // and would show up as a bar that fills from the wrong side.
    ExpectEnumNames<SliderDirection>("SliderDirection", {{"LeftToRight", SliderDirection::LeftToRight},
                                                         {"RightToLeft", SliderDirection::RightToLeft},
                                                         {"BottomToTop", SliderDirection::BottomToTop},
                                                         {"TopToBottom", SliderDirection::TopToBottom}});
}

} // namespace
} // namespace wh::ui
