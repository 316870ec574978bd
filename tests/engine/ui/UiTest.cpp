#include "engine/ui/Ui.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/serial/AssetStore.h"
#include "engine/serial/Registry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace wh::ui {
namespace {

using scene::SceneObject;

// The calls that receivers and listeners got, in order. Tests compare the whole list, so an extra
// call or a wrong order fails as well as a missing one. SetUp clears it, and tests clear it again
// between steps.
std::vector<std::string> g_calls;

// Logs each call under its tag, for example "button.down", so one list can tell several receivers
// apart. Ping is no pointer callback; it is there to be called by name from an authored event.
struct Receiver : scene::Behaviour {
    std::string Tag;
    explicit Receiver(std::string tag = "r") : Tag(std::move(tag)) {}
    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const scene::PointerEvent&) override { g_calls.push_back(Tag + ".down"); }
    void OnPointerClick(const scene::PointerEvent&) override { g_calls.push_back(Tag + ".click"); }
    void Ping() { g_calls.push_back(Tag + ".ping"); }
};

// Physics stand-in: one scene receiver hit wherever the pointer is.
struct EverywhereWorld : input::IWorldRaycaster {
    SceneObject* Target = nullptr;
    void RaycastAllFromScreen(Vector2, std::vector<input::WorldHit>& out) override {
        // With no target the ray hits nothing, so tests that leave Target null see the UI alone.
        if (Target) out.push_back({Target, {0, 0, 0}, 1});
    }
};

// Compares the corners to within a thousandth of a pixel, since anchors and scales go through
// float arithmetic.
void ExpectRect(const Rect& got, const Rect& want) {
    EXPECT_NEAR(got.Min.x, want.Min.x, 1e-3f);
    EXPECT_NEAR(got.Min.y, want.Min.y, 1e-3f);
    EXPECT_NEAR(got.Max.x, want.Max.x, 1e-3f);
    EXPECT_NEAR(got.Max.y, want.Max.y, 1e-3f);
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        // Expected coordinates in the tests rely on this size unless a test sets another. The
        // origin is the bottom-left corner and y grows upwards.
        input.SetScreenSize({1000, 2000});
        input.SetWorldRaycaster(&world);
    }

    // Makes a root canvas that can be drawn and hit. It has no CanvasScaler, so one layout unit is
    // one pixel until a test adds a scaler.
    SceneObject& MakeCanvas(const char* name, int sortOrder = 0) {
        SceneObject& o = runtime.CreateObject(name);
        o.AddComponent<RectTransform>();
        o.AddComponent<Canvas>().SortOrder = sortOrder;
        o.AddComponent<GraphicRaycaster>();
        return o;
    }
    // An element with a rect; pivot at its centre unless given.
    RectTransform& MakeRect(SceneObject& parent, const char* name, Vector2 anchorMin, Vector2 anchorMax,
                            Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
        // The fields are plain members written after the component is added. ScreenRect reflects
        // them after the next layout, so callers run UpdateLayout or a frame before they read it.
        SceneObject& o = runtime.CreateObject(name, &parent);
        auto& rt = o.AddComponent<RectTransform>();
        rt.AnchorMin = anchorMin;
        rt.AnchorMax = anchorMax;
        rt.AnchoredPosition = position;
        rt.SizeDelta = size;
        rt.Pivot = pivot;
        return rt;
    }
    // Both anchors sit at the parent's bottom-left corner, so centre is an offset from there.
    // Under a full-screen parent, {500, 500} with the default size covers x 400 to 600 and y 450
    // to 550.
    Button& MakeButton(SceneObject& parent, const char* name, Vector2 centre, Vector2 size = {200, 100}) {
        RectTransform& rt = MakeRect(parent, name, {0, 0}, {0, 0}, centre, size);
        auto& image = rt.Object().AddComponent<Image>();
        auto& button = rt.Object().AddComponent<Button>();
        // The target graphic is the one the button tints, so tests read the press look from this
        // image's Tint.
        button.TargetGraphic = &image;
        return button;
    }
    // Runs a whole frame after the push, so the press is dispatched and the button looks are up to
    // date when this returns.
    void Press(Vector2 at) {
        input.PushPointer(input::PointerAction::Down, at);
        engine.Frame(1.0f / 60);
    }
    void Release(Vector2 at) {
        input.PushPointer(input::PointerAction::Up, at);
        engine.Frame(1.0f / 60);
    }
    // Press and release fall in separate frames, as with a real finger, so the pressed state
    // exists for one frame in between.
    void Tap(Vector2 at) {
        Press(at);
        Release(at);
    }

    // Members are initialised in the order they are declared. The engine has to come first,
    // because the three Install calls below put their services into it.
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    input::Input& input = input::Input::Install(engine);
    UiSystem& ui = UiSystem::Install(engine);
    EverywhereWorld world;
};

// ---- layout -----------------------------------------------------------------------------------------------

TEST_F(UiTest, RectTransformLayoutAtSeveralScreenSizes) {
    // The anchors pick a span of the parent, and Size is added to that span's length. The pivot is
    // the point of the element placed at Position from the same fraction of the span. For "stretch
    // with padding" the width is 1000 - 20 = 980 around x 500, which gives 10 to 990.
    struct Case {
        const char* Name;
        Vector2 Screen, AnchorMin, AnchorMax, Pivot, Position, Size;
        Rect Expected;
    };
    // "split anchors" mixes both kinds of axis. In x the anchors span 250 to 750 and the size adds
    // 0. In y both anchors are at 1000, the offset moves the centre to 1100, and the height of 50
    // gives 1075 to 1125.
    const std::vector<Case> cases = {
        {"centre pin",
         {1000, 2000},
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {{450, 975}, {550, 1025}}},
        {"centre pin, small screen",
         {500, 800},
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {{200, 375}, {300, 425}}},
        {"bottom-left corner",
         {1000, 2000},
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {{10, 20}, {110, 70}}},
        {"bottom-left, other screen",
         {640, 480},
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {{10, 20}, {110, 70}}},
        {"top-right corner",
         {1000, 2000},
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {{890, 1940}, {990, 1990}}},
        {"top-right, wide screen",
         {2000, 1000},
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -10},
         {100, 50},
         {{1890, 940}, {1990, 990}}},
        {"stretch with padding",
         {1000, 2000},
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -40},
         {{10, 20}, {990, 1980}}},
        {"stretch, small screen",
         {500, 800},
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -40},
         {{10, 20}, {490, 780}}},
        {"bottom bar", {1000, 2000}, {0, 0}, {1, 0}, {.5f, 0}, {0, 0}, {0, 100}, {{0, 0}, {1000, 100}}},
        {"stretch, moved",
         {1000, 2000},
         {0, 0},
         {1, 1},
         {0, 0},
         {30, -40},
         {0, 0},
         {{30, -40}, {1030, 1960}}},
        {"top-left pivot at centre",
         {1000, 2000},
         {.5f, .5f},
         {.5f, .5f},
         {0, 1},
         {0, 0},
         {100, 50},
         {{500, 950}, {600, 1000}}},
        {"split anchors",
         {1000, 2000},
         {.25f, .5f},
         {.75f, .5f},
         {.5f, .5f},
         {0, 100},
         {0, 50},
         {{250, 1075}, {750, 1125}}},
    };
    SceneObject& canvas = MakeCanvas("canvas");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The same canvas is reused, so each case also checks that layout follows a change of
        // screen size.
        input.SetScreenSize(c.Screen);
        RectTransform& rt = MakeRect(canvas, c.Name, c.AnchorMin, c.AnchorMax, c.Position, c.Size, c.Pivot);
        ui.UpdateLayout();
        ExpectRect(rt.ScreenRect(), c.Expected);
        // Destroyed at once, because no frame runs in this loop to carry out a delayed Destroy.
        runtime.DestroyImmediate(rt.Object());
    }
}

TEST_F(UiTest, NestedRectsLayOutInsideTheirParent) {
    SceneObject& canvas = MakeCanvas("canvas");
    // A panel inset 100 px from every edge, and a badge at the panel's top-right corner.
    RectTransform& panel = MakeRect(canvas, "panel", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // Offsets are the distances from the anchors to the element's corners. With stretched anchors,
    // {100, 100} and {-100, -100} inset the panel by 100 px on each side.
    panel.SetOffsetMin({100, 100});
    panel.SetOffsetMax({-100, -100});
    RectTransform& badge = MakeRect(panel.Object(), "badge", {1, 1}, {1, 1}, {-5, -5}, {40, 40}, {1, 1});
    ui.UpdateLayout();
    ExpectRect(panel.ScreenRect(), {{100, 100}, {900, 1900}});
    // The badge's top-right pivot sits 5 px inside the panel's corner at (900, 1900). That puts
    // its maximum at (895, 1895) and, being 40 px square, its minimum at (855, 1855).
    ExpectRect(badge.ScreenRect(), {{855, 1855}, {895, 1895}});
    // Reading both offsets back shows that setting the maximum corner left the minimum corner
    // where it was.
    EXPECT_EQ(panel.OffsetMin(), Vector2(100, 100));
    EXPECT_EQ(panel.OffsetMax(), Vector2(-100, -100));

    input.SetScreenSize({600, 600});
    ui.UpdateLayout();
    // The insets stay at 100 px while the panel shrinks with the screen: 600 - 200 leaves 400 px.
    // The badge follows the new corner at (500, 500).
    ExpectRect(panel.ScreenRect(), {{100, 100}, {500, 500}});
    ExpectRect(badge.ScreenRect(), {{455, 455}, {495, 495}});

    // Scaling an element scales its children about its pivot.
    panel.GetTransform().SetLocalScale({0.5f, 0.5f, 1});
    // The panel was 400 px wide around its centre at 300. At half scale it is 200 px wide around
    // the same point, so 200 to 400. Layout has to leave the scale set on the transform alone.
    ui.UpdateLayout();
    ExpectRect(panel.ScreenRect(), {{200, 200}, {400, 400}});
}

TEST_F(UiTest, CanvasScalerMapsTheReferenceResolutionToTheScreen) {
    struct Case {
        ScaleMode Mode;
        float Match, Constant;
        Vector2 Screen;
        float Scale;
    };
    // The width ratio is Screen.x / 1080 and the height ratio Screen.y / 1920. Match 0 takes the
    // width and 1 takes the height: 2160 x 960 gives 2 by width and 0.5 by height.
    // ConstantPixelSize ignores the screen and uses the constant 2, where the ratios would give
    // 0.5.
    const std::vector<Case> cases = {
        {ScaleMode::ScaleWithScreenSize, 0, 1, {540, 960}, 0.5f},
        {ScaleMode::ScaleWithScreenSize, 0, 1, {2160, 960}, 2.0f},
        {ScaleMode::ScaleWithScreenSize, 1, 1, {2160, 960}, 0.5f},
        {ScaleMode::ScaleWithScreenSize, 0.5f, 1, {2160, 960}, 1.0f}, // geometric mean of 2 and 0.5
        {ScaleMode::ConstantPixelSize, 0, 2, {540, 960}, 2.0f},
        {ScaleMode::ScaleWithScreenSize, 0, 1, {0, 0}, 1.0f}, // no screen yet: no division by zero
    };
    SceneObject& canvas = MakeCanvas("canvas");
    auto& scaler = canvas.AddComponent<CanvasScaler>();
    scaler.ReferenceResolution = {1080, 1920};
    RectTransform& box = MakeRect(canvas, "box", {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scale);
        scaler.Mode = c.Mode;
        scaler.MatchWidthOrHeight = c.Match;
        scaler.ScaleFactor = c.Constant;
        input.SetScreenSize(c.Screen);
        ui.UpdateLayout();
        // The canvas's scale factor is a result of layout, so it is read after UpdateLayout.
        EXPECT_NEAR(canvas.GetComponent<Canvas>()->ScaleFactor(), c.Scale, 1e-4f);
        const Rect r = box.ScreenRect();
        EXPECT_NEAR(r.Width(), 200 * c.Scale, 1e-3f);
        // Scaling must not move a centred element: its middle stays at half the screen width in
        // each case, even on the empty screen.
        EXPECT_NEAR(r.Center().x, c.Screen.x / 2, 1e-3f);
    }
}

// An element can be moved through its transform or through its layout fields. A move of the
// transform is taken over into AnchoredPosition at the next layout, and a later write to the field
// moves the transform in turn.
TEST_F(UiTest, PositionMovedByOtherCodeIsKeptAndFieldWritesWin) {
    SceneObject& canvas = MakeCanvas("canvas");
    RectTransform& screen = MakeRect(canvas, "screen", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    ui.UpdateLayout();
    ExpectRect(screen.ScreenRect(), {{0, 0}, {1000, 2000}});

    // A screen transition slides the panel by its world position.
    screen.GetTransform().SetPosition({500 + 1000, 1000, 0});
    ui.UpdateLayout();
    // At rest the centre of the panel is at x 500. It now stands at 1500, so the field takes up
    // the difference of 1000.
    EXPECT_EQ(screen.AnchoredPosition, Vector2(1000, 0));
    ExpectRect(screen.ScreenRect(), {{1000, 0}, {2000, 2000}});
    // It stays off by the same amount when the screen changes size.
    input.SetScreenSize({400, 800});
    ui.UpdateLayout();
    // On the 400 px screen the resting centre is 200. Adding the kept offset gives 1200, and half
    // the width to each side gives 1000 to 1400.
    ExpectRect(screen.ScreenRect(), {{1000, 0}, {1400, 800}});

    // The transform still stands where the slide left it, but the field was written since the last
    // layout, so the field decides.
    screen.AnchoredPosition = {0, 0};
    ui.UpdateLayout();
    ExpectRect(screen.ScreenRect(), {{0, 0}, {400, 800}});
}

TEST_F(UiTest, SafeAreaFitterFollowsTheSafeArea) {
    struct Case {
        Vector2 Screen;
        Rect Safe;
        float Scale;
    };
    // The safe area is given in screen pixels and the canvas works in scaled units. Scales of 0.5
    // and 2 check that the fitter converts between them, so that the panel matches the safe area
    // exactly at any scale.
    const std::vector<Case> cases = {
        {{1000, 2000}, {{0, 80}, {1000, 1900}}, 1},
        {{1000, 2000}, {{40, 0}, {960, 2000}}, 0.5f},
        {{2000, 1000}, {{100, 30}, {1900, 1000}}, 2},
    };
    SceneObject& canvas = MakeCanvas("canvas");
    auto& scaler = canvas.AddComponent<CanvasScaler>();
    // The panel's own 50 px square, away from the centre, looks nothing like a safe area, so a
    // match below can come from nowhere but the fitter.
    RectTransform& panel = MakeRect(canvas, "panel", {.5f, .5f}, {.5f, .5f}, {10, 10}, {50, 50});
    panel.Object().AddComponent<SafeAreaFitter>();
    RectTransform& child = MakeRect(panel.Object(), "child", {0, 1}, {1, 1}, {0, 0}, {0, 100}, {.5f, 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Scale);
        scaler.ScaleFactor = c.Scale;
        input.SetScreenSize(c.Screen);
        input.SetSafeArea(c.Safe);
        ui.UpdateLayout();
        ExpectRect(panel.ScreenRect(), c.Safe);
        // Children lay out inside the safe area: a bar along its top edge.
        ExpectRect(child.ScreenRect(), {{c.Safe.Min.x, c.Safe.Max.y - 100 * c.Scale}, c.Safe.Max});
    }

    // An axis left alone keeps the element's own layout on it.
    scaler.ScaleFactor = 1;
    input.SetScreenSize({1000, 2000});
    input.SetSafeArea({{0, 80}, {1000, 1900}});
    auto* fitter = panel.Object().GetComponent<SafeAreaFitter>();
    fitter->ConformX = false;
    // All the x fields are set again, so the result does not depend on what the earlier cases left
    // in them. Centre 500 with width 300 gives 350 to 650, while y still follows the safe area
    // from 80 to 1900.
    panel.AnchorMin.x = panel.AnchorMax.x = 0.5f;
    panel.SizeDelta.x = 300;
    panel.AnchoredPosition.x = 0;
    ui.UpdateLayout();
    ExpectRect(panel.ScreenRect(), {{350, 80}, {650, 1900}});
}

// ---- draw list --------------------------------------------------------------------------------------------

TEST_F(UiTest, DrawListFollowsSortOrderHierarchyAndGroups) {
    // The canvases are created out of sort order, so the order in the draw list has to come from
    // SortOrder. The label canvas keeps its default order and is expected between -1 and 5.
    SceneObject& top = MakeCanvas("top", 5);
    SceneObject& bottom = MakeCanvas("bottom", -1);
    SceneObject& label = runtime.CreateObject("label");
    label.AddComponent<Canvas>().Mode = RenderMode::WorldSpace;
    // A world-space canvas measures in world units: this label is 2 wide and 1 high, centred at y
    // 3.
    label.AddComponent<RectTransform>().SizeDelta = {2, 1};
    label.GetTransform().SetPosition({0, 3, 0});
    auto& name = label.AddComponent<TextLabel>();
    name.Text = "Ana";

    RectTransform& a = MakeRect(top, "a", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    a.Object().AddComponent<Image>().Color = {1, 0, 0, 1};
    auto& group = a.Object().AddComponent<CanvasGroup>();
    // Group alpha multiplies into each element below and on the group's own object. It turns a's 1
    // into 0.5 and a1's 0.8 into 0.4.
    group.Alpha = 0.5f;
    RectTransform& a1 = MakeRect(a.Object(), "a1", {.5f, .5f}, {.5f, .5f}, {0, 0}, {10, 10});
    auto& a1Image = a1.Object().AddComponent<Image>();
    a1Image.Color = {1, 1, 1, 0.8f};
    // Color and Tint multiply channel by channel, so white times 0.5 grey is drawn as 0.5 grey.
    a1Image.Tint = {0.5f, 0.5f, 0.5f, 1};
    RectTransform& hidden = MakeRect(a.Object(), "hidden", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    hidden.Object().AddComponent<Image>();
    // An inactive object adds no item, which is why four items are expected below and not five.
    hidden.Object().SetActive(false);
    RectTransform& b = MakeRect(bottom, "b", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    b.Object().AddComponent<Image>();

    ui.UpdateLayout();
    const auto& canvases = ui.Canvases();
    // An assertion, because the lines below index into the list.
    ASSERT_EQ(canvases.size(), 3u);
    EXPECT_EQ(canvases[0].Root, bottom.GetComponent<Canvas>());
    EXPECT_EQ(canvases[1].Root, label.GetComponent<Canvas>());
    EXPECT_TRUE(canvases[1].WorldSpace);
    EXPECT_EQ(canvases[2].Root, top.GetComponent<Canvas>());
    const auto& items = ui.Items();
    ASSERT_EQ(items.size(), 4u);
    // All canvases share one flat item list in draw order, with parents before children: b, the
    // text, a, a1. A canvas finds its own part through FirstItem and ItemCount, so the top canvas
    // starts at 2 and has 2 items.
    EXPECT_EQ(items[0].Object, &b.Object());
    EXPECT_EQ(items[1].Element, &name);
    EXPECT_NEAR(items[1].Corners[1].y, 3.5f, 1e-5f); // world-space label: top edge half a unit above
    EXPECT_EQ(items[2].Object, &a.Object());
    EXPECT_EQ(items[2].Color, (wh::Color{1, 0, 0, 0.5f}));
    EXPECT_EQ(items[3].Object, &a1.Object());
    EXPECT_EQ(items[3].Color, (wh::Color{0.5f, 0.5f, 0.5f, 0.4f}));
    EXPECT_EQ(canvases[2].FirstItem, 2u);
    EXPECT_EQ(canvases[2].ItemCount, 2u);

    // A disabled root canvas draws nothing.
    top.GetComponent<Canvas>()->SetEnabled(false);
    ui.UpdateLayout();
    // The canvases left are bottom and label, with one item each.
    EXPECT_EQ(ui.Canvases().size(), 2u);
    EXPECT_EQ(ui.Items().size(), 2u);

    // Destroyed canvases and elements leave the lists with the frame that destroys them.
    runtime.Destroy(bottom);
    // This destroys the text component and not its object, so the label canvas stays in the list
    // with no items.
    runtime.Destroy(name);
    engine.Frame(1.0f / 60);
    ASSERT_EQ(ui.Canvases().size(), 1u);
    EXPECT_EQ(ui.Canvases()[0].Root, label.GetComponent<Canvas>());
    EXPECT_EQ(ui.Canvases()[0].ItemCount, 0u);
    runtime.DestroyImmediate(label);
    // No layout or frame is run after the destruction, so the hit test itself has to cope with the
    // canvas being gone.
    EXPECT_EQ(ui.FindUiReceiver({1, 1}), nullptr);
    EXPECT_TRUE(ui.Canvases().empty());
}

// The estimate takes half the font size per glyph and 1.2 times the font size per line. At size
// 20, the longest line of "abcd\nab" is 4 x 10 = 40 wide and its two lines are 2 x 24 = 48 high.
TEST_F(UiTest, TextMeasurementUsesTheRenderersHookOrAnEstimate) {
    SceneObject& o = runtime.CreateObject("t");
    auto& label = o.AddComponent<TextLabel>();
    label.Text = "abcd\nab";
    label.FontSize = 20;
    EXPECT_EQ(label.PreferredSize(), Vector2(40, 48));
    // Two glyphs fit into 20 px, so the text becomes "ab", "cd" and "ab": three lines of 24 make
    // 72.
    EXPECT_EQ(label.PreferredSize(20), Vector2(20, 72)); // the 4-glyph line wraps once
    // Once a measurer is set, its answer replaces the estimate. This one returns the number of
    // characters, 7 with the line break, which the estimate could never give.
    ui.SetTextMeasurer(
        [](const TextLabel& l, float) { return Vector2(static_cast<float>(l.Text.size()), 1); });
    EXPECT_EQ(label.PreferredSize(), Vector2(7, 1));
}

// ---- hit testing and dispatch -----------------------------------------------------------------------------

TEST_F(UiTest, UiAboveASceneReceiverGetsThePressAndElsewhereTheSceneDoes) {
    SceneObject& cube = runtime.CreateObject("cube");
    cube.AddComponent<Receiver>("scene");
    // The cube is hit wherever the pointer is, so it gets each press that the UI does not take.
    world.Target = &cube;
    SceneObject& canvas = MakeCanvas("canvas");
    Button& button = MakeButton(canvas, "play", {500, 500});
    // The receiver sits beside the Button on one object, and both are told of the press.
    button.Object().AddComponent<Receiver>("button");
    // A decorative image without receivers does not swallow presses.
    RectTransform& deco = MakeRect(canvas, "deco", {0, 0}, {0, 0}, {500, 1500}, {400, 400});
    deco.Object().AddComponent<Image>();

    Tap({500, 500});
    // Comparing the whole list also shows that the cube under the button heard nothing.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"button.down", "button.click"}));
    g_calls.clear();
    Tap({500, 1000});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"scene.down", "scene.click"}));
    g_calls.clear();
    // This point lies on the decorative image. Neither the image nor its canvas receives pointers,
    // so the press goes on to the scene.
    Tap({500, 1500});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"scene.down", "scene.click"}));
}

TEST_F(UiTest, TopmostReceiverWinsBySortOrderThenSiblingOrder) {
    SceneObject& high = MakeCanvas("high", 10);
    SceneObject& low = MakeCanvas("low", 0); // enabled later, but sorted below
    // Gives each element the same rect, x and y from 350 to 650, so nothing but the drawing order
    // can decide who wins.
    auto add = [&](SceneObject& canvas, const char* tag) {
        RectTransform& rt = MakeRect(canvas, tag, {0, 0}, {0, 0}, {500, 500}, {300, 300});
        rt.Object().AddComponent<Image>();
        rt.Object().AddComponent<Receiver>(tag);
        return &rt.Object();
    };
    add(low, "low");
    SceneObject* first = add(high, "first");
    SceneObject* second = add(high, "second");
    // No layout has run since these elements were made, so FindUiReceiver has to bring the rects
    // up to date itself. Of two siblings the later one is drawn on top and is hit first.
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), second);
    second->SetActive(false);
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), first);
    high.GetComponent<GraphicRaycaster>()->SetEnabled(false); // still drawn, no longer hit
    EXPECT_EQ(ui.FindUiReceiver({500, 500})->Name(), "low");
    // This point is outside all three rects. A miss returns null and not the canvas.
    EXPECT_EQ(ui.FindUiReceiver({900, 900}), nullptr);
}

TEST_F(UiTest, HitsBubbleToAncestorsAndRespectTargetsGroupsAndNestedCanvases) {
    SceneObject& canvas = MakeCanvas("canvas");
    Button& button = MakeButton(canvas, "button", {500, 500});
    // The caption covers the whole button and has no receiver of its own. A hit on it has to climb
    // to the nearest ancestor that receives pointers.
    RectTransform& caption = MakeRect(button.Object(), "caption", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& text = caption.Object().AddComponent<TextLabel>();
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), &button.Object()); // the caption is hit; the button receives

    text.RaycastTarget = false;
    // RaycastTarget is set per graphic. With both switched off there is nothing left to hit at
    // this point, although the button is still a receiver.
    button.Object().GetComponent<Image>()->RaycastTarget = false;
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), nullptr);
    button.Object().GetComponent<Image>()->RaycastTarget = true;

    auto& group = button.Object().AddComponent<CanvasGroup>();
    // The group takes its whole subtree out of hit testing, even though the button's image is a
    // raycast target again.
    group.BlocksRaycasts = false;
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), nullptr);
    group.BlocksRaycasts = true;

    // A nested canvas needs its own hit tester, and disabling it hides its subtree.
    RectTransform& sub = MakeRect(canvas, "sub", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto& nested = sub.Object().AddComponent<Canvas>();
    Button& inner = MakeButton(sub.Object(), "inner", {500, 500});
    // The inner button is drawn above the outer one, but its own canvas has no GraphicRaycaster
    // yet. It is passed over, and the button behind it is found.
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), &button.Object());
    auto& subRaycaster = sub.Object().AddComponent<GraphicRaycaster>();
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), &inner.Object());
    nested.SetEnabled(false);
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), &button.Object());
    nested.SetEnabled(true);
    // With this raycaster off, the outer button is again what a press would reach, and the blocker
    // below has to cover exactly that.
    subRaycaster.SetEnabled(false);

    // A blocker on a panel above catches presses that would reach the button.
    RectTransform& modal = MakeRect(canvas, "modal", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    modal.Object().AddComponent<Image>();
    // An image alone lets presses through when nothing above it receives them. The blocker makes
    // the panel itself the receiver.
    modal.Object().AddComponent<PointerBlocker>();
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), &modal.Object());
}

// Input must never dispatch to a UI system that has ended; the engine's own takes over at its next layout.
TEST_F(UiTest, AUiSystemThatEndsStopsBeingTheInputsRaycaster) {
    EXPECT_EQ(input.UiRaycaster(), &ui);
    {
        // Made directly and not through Install, so it can exist beside the engine's own system.
        // It ends at the closing brace while the input still points at it, so its end has to clear
        // that pointer.
        UiSystem tool;
        input.SetUiRaycaster(&tool);
    }
    EXPECT_EQ(input.UiRaycaster(), nullptr);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(input.UiRaycaster(), &ui);
}

TEST_F(UiTest, RotatedElementsAreHitInsideTheirShape) {
    SceneObject& canvas = MakeCanvas("canvas");
    Button& button = MakeButton(canvas, "bar", {500, 500}, {400, 40});
    // The 400 x 40 bar turned by 90 degrees covers x 480 to 520 and y 300 to 700. The point (500,
    // 680) is inside it now, and (680, 500) was inside before the turn. A hit test against the
    // unrotated rect would get both wrong.
    button.GetTransform().SetLocalRotation(math::FromEuler({0, 0, 90}));
    EXPECT_EQ(ui.FindUiReceiver({500, 680}), &button.Object());
    EXPECT_EQ(ui.FindUiReceiver({680, 500}), nullptr);
}

// The UI system is a service of its engine: an engine made later (a tool, a test) has none of its own.
TEST(UiSystemDeathTest, BelongsToItsEngineAlone) {
    Engine engine;
    UiSystem& ui = UiSystem::Install(engine);
    EXPECT_EQ(&Engine::CurrentService<UiSystem>(), &ui);
    {
        Engine other;
        EXPECT_EQ(Engine::FindCurrentService<UiSystem>(), nullptr);
        // The newest engine is the current one, and it has no UI system. FindCurrentService
        // answers null where CurrentService ends the process. EXPECT_DEATH runs its statement in a
        // child process, so this test goes on.
        EXPECT_DEATH(Engine::CurrentService<UiSystem>(), "engine service not installed: wh::ui::UiSystem");
    }
    // When the inner engine ends, the outer one is current again with the same UI system.
    EXPECT_EQ(&Engine::CurrentService<UiSystem>(), &ui);
    EXPECT_DEATH(UiSystem::Install(engine), "one UI system per engine");
}

// ---- buttons ----------------------------------------------------------------------------------------------

TEST(UiEvent, ListenersMayAddAndRemoveListenersWhileItRuns) {
    UiEvent event;
    std::string seen;
    int added = 0;
    // The listener needs its own id, which is known only once AddListener returns. It captures
    // this variable by reference and reads it when it runs.
    int self = 0;
    // A one-shot listener that removes itself and adds others; its captured text must outlive its call.
    const std::string tag = "one-shot listener with a capture long enough for the heap";
    self = event.AddListener([&, tag] {
        event.RemoveListener(self);
        // Adding 32 listeners is enough to make a growing array move its storage while one of its
        // listeners is still running.
        for (int i = 0; i < 32; ++i) event.AddListener([&] { ++added; });
        // Reads the captured text after the listener has removed itself, so the event has to keep
        // a removed listener alive until its call returns.
        seen += tag.substr(0, 3);
    });
    const int later = event.AddListener([&] { seen += "!"; });
    event.AddListener([&] { event.RemoveListener(later); }); // removes one that already ran
    event.Invoke();
    EXPECT_EQ(seen, "one!");
    EXPECT_EQ(added, 0) << "listeners added during an invocation wait for the next one";
    // Of the three listeners the one-shot and the "!" one are gone. The third stays, and with the
    // 32 new ones that makes 33.
    EXPECT_EQ(event.ListenerCount(), 33u);
    // The third listener runs again and removes an id that is already gone, which must do nothing.
    event.Invoke();
    EXPECT_EQ(seen, "one!") << "the one-shot listener and the removed one are gone";
    EXPECT_EQ(added, 32);
}

TEST_F(UiTest, ButtonClickListenersAndPressLooks) {
    SceneObject& canvas = MakeCanvas("canvas");
    Button& button = MakeButton(canvas, "ok", {500, 500});
    int clicks = 0;
    const int id = button.OnClick.AddListener([&] { ++clicks; });
    std::vector<ButtonState> states;
    // StateChanged reports changes and not every frame. The list can therefore be compared
    // exactly: one press and release gives Pressed and then Normal, with nothing for the initial
    // state.
    button.StateChanged.push_back([&](ButtonState s) { states.push_back(s); });
    Image& image = *button.Object().GetComponent<Image>();

    Press({500, 500});
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(image.Tint, button.PressedColor);
    EXPECT_EQ(clicks, 0);
    // The pointer moved 10 px in each direction but is still on the button, so the release counts
    // as a click.
    Release({510, 510});
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(image.Tint, button.NormalColor);
    EXPECT_EQ(states, (std::vector<ButtonState>{ButtonState::Pressed, ButtonState::Normal}));

    // Released off the button: no click, and the press look ends.
    Press({500, 500});
    Release({900, 1500});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image.Tint, button.NormalColor);

    // Not interactable, by its flag or by a group above it: no click, disabled look.
    button.Interactable = false;
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(image.Tint, button.DisabledColor);
    button.Interactable = true;
    auto& group = canvas.AddComponent<CanvasGroup>();
    group.Interactable = false;
    // The flag of the group on the canvas reaches the button below it. Both ways to click are
    // tried, a tap and a direct call to Click, and neither may run the listeners.
    Tap({500, 500});
    button.Click();
    EXPECT_EQ(clicks, 1);
    group.Interactable = true;
    Tap({500, 500});
    EXPECT_EQ(clicks, 2);

    button.OnClick.RemoveListener(id);
    Tap({500, 500});
    EXPECT_EQ(clicks, 2);
}

// The press look follows what the button allows now: a press on a button that takes no input never shows
// as pressed (not even once it becomes interactable while still held), and a held button that stops being
// interactable shows as disabled.
TEST_F(UiTest, ButtonShowsItsPressedLookOnlyWhileInteractable) {
    SceneObject& canvas = MakeCanvas("canvas");
    Button& button = MakeButton(canvas, "ok", {500, 500});
    Image& image = *button.Object().GetComponent<Image>();
    std::vector<ButtonState> states;
    button.StateChanged.push_back([&](ButtonState s) { states.push_back(s); });
    auto& group = canvas.AddComponent<CanvasGroup>();
    for (bool byGroup : {false, true}) {
        SCOPED_TRACE(byGroup ? "a group forbids" : "its own flag forbids");
        // Both rounds use the same button, so the states recorded in the first must not count in
        // the second.
        states.clear();
        (byGroup ? group.Interactable : button.Interactable) = false;
        Press({500, 500});
        EXPECT_FALSE(button.IsPressed());
        EXPECT_EQ(button.State(), ButtonState::Disabled);
        EXPECT_EQ(image.Tint, button.DisabledColor);
        (byGroup ? group.Interactable : button.Interactable) = true;
        // Interactable is a plain field, so the button's look catches up with it during a frame.
        engine.Frame(1.0f / 60); // still held
        // The pointer is still down, but this press began while the button took no input. The
        // button must show Normal and not take the press up late.
        EXPECT_EQ(button.State(), ButtonState::Normal);
        EXPECT_EQ(image.Tint, button.NormalColor);
        Release({500, 500});
        // The release adds no entry, because the button was never in the pressed state.
        EXPECT_EQ(states, (std::vector<ButtonState>{ButtonState::Disabled, ButtonState::Normal}));
    }

    Press({500, 500});
    EXPECT_EQ(image.Tint, button.PressedColor);
    button.Interactable = false;
    // The other direction: the press was accepted, and the flag is cleared while the button is
    // held. The next frame has to show the disabled look without waiting for the release.
    engine.Frame(1.0f / 60);
    EXPECT_EQ(image.Tint, button.DisabledColor);
    Release({500, 500});
    EXPECT_FALSE(button.IsPressed());
}

// A group with IgnoreParentGroups starts afresh: the alpha, interaction and raycast blocking of every group
// above it, however far up, no longer apply below it.
TEST_F(UiTest, IgnoreParentGroupsCutsOffEveryGroupAbove) {
    SceneObject& canvas = MakeCanvas("canvas");
    RectTransform& outer = MakeRect(canvas, "outer", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform& middle = MakeRect(outer.Object(), "middle", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    RectTransform& inner = MakeRect(middle.Object(), "inner", {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Button& button = MakeButton(inner.Object(), "button", {500, 500});
    Image& image = *button.Object().GetComponent<Image>();
    auto& outerGroup = outer.Object().AddComponent<CanvasGroup>();
    outerGroup.Alpha = 0.5f;
    outerGroup.Interactable = false;
    outerGroup.BlocksRaycasts = false;
    // This nearest group above carries only an alpha, while the two flags are on the outer one.
    // Cutting off just the nearest group would leave the flags in force and fail the checks below.
    middle.Object().AddComponent<CanvasGroup>().Alpha = 0.5f;
    auto& innerGroup = inner.Object().AddComponent<CanvasGroup>();
    innerGroup.Alpha = 0.8f;
    // Lays out and returns the alpha with which the button's image is drawn. It returns -1 if the
    // image has no draw item, which cannot be mistaken for an alpha.
    auto itemAlpha = [&] {
        ui.UpdateLayout();
        for (const DrawItem& item : ui.Items())
            if (item.Element == &image) return item.Color.A;
        return -1.0f;
    };

    // Without it, every group above counts.
    EXPECT_NEAR(itemAlpha(), 0.5f * 0.5f * 0.8f, 1e-6f);
    // The outer group forbids interaction three levels above the button, and the groups in between
    // do not lift that.
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), nullptr);

    innerGroup.IgnoreParentGroups = true;
    // The alphas of 0.5 above the inner group no longer multiply in, so its own 0.8 is left.
    EXPECT_NEAR(itemAlpha(), 0.8f, 1e-6f);
    EXPECT_TRUE(button.IsInteractable());
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), &button.Object());

    // Its own settings still apply, and so do groups below it.
    innerGroup.Interactable = false;
    EXPECT_FALSE(button.IsInteractable());
    innerGroup.Interactable = true;
    auto& own = button.Object().AddComponent<CanvasGroup>();
    own.Alpha = 0.5f;
    own.BlocksRaycasts = false;
    // 0.8 of the inner group times 0.5 of the button's own group.
    EXPECT_NEAR(itemAlpha(), 0.4f, 1e-6f);
    EXPECT_EQ(ui.FindUiReceiver({500, 500}), nullptr);
}

TEST_F(UiTest, AuthoredCallsRunRegisteredMethods) {
    serial::Registry registry;
    RegisterTypes(registry); // also makes Button's "Click" callable
    // Authored calls name their method as text, so a method can be called this way once it is
    // registered under that name for its component type.
    RegisterEventMethod<Receiver>("Ping", &Receiver::Ping);
    SceneObject& canvas = MakeCanvas("canvas");
    Button& button = MakeButton(canvas, "ok", {500, 500});
    SceneObject& other = runtime.CreateObject("other");
    auto& target = other.AddComponent<Receiver>("target");
    button.OnClick.Calls.push_back({&target, "Ping"});
    // This name is not registered. The call has to be logged and skipped without stopping the
    // listener that comes after it.
    button.OnClick.Calls.push_back({&target, "Pong"});
    button.OnClick.AddListener([] { g_calls.push_back("listener"); });

    LogCapture log;
    Tap({500, 500});
    // Authored calls run before the listeners added in code.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"target.ping", "listener"}));
    EXPECT_TRUE(log.Contains("on object \"other\" has no event method \"Pong\""));

    // An event that ends up invoking itself is stopped, not run until the stack overflows.
    g_calls.clear();
    // The button now clicks itself from its own OnClick. The inner invocation is refused and
    // logged, while the outer one goes on, so the ping and the listener each run once.
    button.OnClick.Calls.push_back({&button, "Click"});
    Tap({500, 500});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"target.ping", "listener"}));
    EXPECT_TRUE(log.Contains("invoked again while it runs"));
    // Takes the self-call off again, leaving Ping and Pong for the checks below.
    button.OnClick.Calls.pop_back();

    // A copy (as templates make) keeps the authored calls only.
    UiEvent copy = button.OnClick;
    // The calls are copied and not moved, so both events have two. Listeners stay behind, because
    // they belong to the code that added them to the original.
    EXPECT_EQ(copy.Calls.size(), 2u);
    EXPECT_EQ(button.OnClick.Calls.size(), 2u);
    EXPECT_EQ(copy.ListenerCount(), 0u);

    // A call whose target is gone is skipped quietly.
    g_calls.clear();
    log.Clear();
    // Both remaining calls target a component of this object, so after this neither has anything
    // to run on.
    runtime.DestroyImmediate(other);
    button.OnClick.Invoke();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"listener"}));
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// ---- sliders ----------------------------------------------------------------------------------------------

TEST_F(UiTest, SliderClampsAndDrivesItsFill) {
    SceneObject& o = runtime.CreateObject("slider");
    auto& slider = o.AddComponent<Slider>();
    struct Case {
        float Min, Max;
        bool Whole;
        float Set, Expected, Normalized;
    };
    // Out-of-range values go to the nearer end, and NaN goes to the minimum. In whole numbers 14.6
    // rounds to 15, which is (15 - 10) / (20 - 10) = 0.5 of the range. The empty range from 5 to 5
    // reports 0 instead of dividing by zero.
    const std::vector<Case> cases = {
        {0, 1, false, 0.25f, 0.25f, 0.25f},
        {0, 1, false, 1.5f, 1, 1},
        {0, 1, false, -2, 0, 0},
        {0, 1, false, NAN, 0, 0},
        {10, 20, true, 14.6f, 15, 0.5f},
        {5, 5, false, 9, 5, 0},
        {1, 0, false, 3, 1, 0}, // a reversed range still clamps; 1 is its minimum end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Set);
        // The limits are plain fields, so it is the SetValue call below that applies them to the
        // value.
        slider.MinValue = c.Min;
        slider.MaxValue = c.Max;
        slider.WholeNumbers = c.Whole;
        slider.SetValue(c.Set);
        EXPECT_EQ(slider.Value(), c.Expected);
        EXPECT_NEAR(slider.NormalizedValue(), c.Normalized, 1e-6f);
    }

    slider.MinValue = 0;
    slider.MaxValue = 1;
    slider.WholeNumbers = false;
    SceneObject& fillObject = runtime.CreateObject("fill", &o);
    auto& fill = fillObject.AddComponent<RectTransform>();
    slider.FillRect = &fill;
    std::vector<float> changes;
    slider.ValueChanged.push_back([&](float v) { changes.push_back(v); });
    // The last case left the value at 1, so the first 0.3 is a change and is reported. The second
    // 0.3 changes nothing, and 0.9 is set without notice. That leaves 0.3 and 0.75 in the list.
    slider.SetValue(0.3f);
    slider.SetValue(0.3f);
    slider.SetValueWithoutNotify(0.9f);
    slider.SetNormalizedValue(0.75f);
    EXPECT_EQ(changes, (std::vector<float>{0.3f, 0.75f}));
    EXPECT_EQ(fill.AnchorMin, Vector2(0, 0));
    // The fill is driven by its anchors, so three quarters of the slider stay filled at any size
    // and no pixel width has to be updated.
    EXPECT_EQ(fill.AnchorMax, Vector2(0.75f, 1));
    // Changing the direction does not move the fill by itself; UpdateVisuals applies it. From the
    // top down, a fill of 0.75 reaches from 1 - 0.75 = 0.25 up to 1.
    slider.Direction = SliderDirection::TopToBottom;
    slider.UpdateVisuals();
    EXPECT_EQ(fill.AnchorMin, Vector2(0, 0.25f));
    EXPECT_EQ(fill.AnchorMax, Vector2(1, 1));
}

// ---- files ------------------------------------------------------------------------------------------------

TEST_F(UiTest, ScreensAreReadFromFiles) {
    serial::Registry registry;
    input::RegisterTypes(registry);
    RegisterTypes(registry);
    // The process id in the name keeps test processes that run at the same time out of each
    // other's directory.
    const auto root = std::filesystem::temp_directory_path() / ("wh_ui_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "ui");
    // The stream is a temporary that is closed at the end of this statement, so the whole text is
    // on disk before the store reads it. Several references point to objects further down in the
    // file, such as the Play button's call to object 6.
    std::ofstream(root / "ui" / "Hud.json") << R"({"objects": [
  {"id": 1, "name": "Hud", "parent": null, "components": [
    {"type": "RectTransform"}, {"type": "Canvas", "SortOrder": 3}, {"type": "GraphicRaycaster"},
    {"type": "CanvasScaler", "Mode": "ScaleWithScreenSize", "ReferenceResolution": [500, 1000]}]},
  {"id": 2, "name": "Play", "parent": 1, "components": [
    {"type": "RectTransform", "AnchorMin": [0.5, 0], "AnchorMax": [0.5, 0], "Pivot": [0.5, 0],
     "AnchoredPosition": [0, 50], "SizeDelta": [200, 80]},
    {"type": "Image", "Color": "#ff0000", "Sprite": "button"},
    {"type": "Button", "TargetGraphic": {"ref": 2, "component": "Image"},
     "OnClick": {"Calls": [{"Target": {"ref": 6, "component": "Button"}, "Method": "Click"}]}}]},
  {"id": 3, "name": "Caption", "parent": 2, "components": [
    {"type": "RectTransform", "AnchorMin": [0, 0], "AnchorMax": [1, 1], "SizeDelta": [0, 0]},
    {"type": "TextLabel", "Text": "Play", "FontSize": 24, "Alignment": "MiddleCenter"}]},
  {"id": 4, "name": "Bar", "parent": 1, "components": [
    {"type": "RectTransform"}, {"type": "Slider", "Value": 7, "FillRect": {"ref": 5, "component": "RectTransform"}},
    {"type": "SafeAreaFitter", "ConformX": false}]},
  {"id": 5, "name": "Fill", "parent": 4, "components": [{"type": "RectTransform"}, {"type": "Image"}]},
  {"id": 6, "name": "Other", "parent": null, "components": [{"type": "Button"}]}
]})";
    serial::AssetStore store(root.string(), registry);
    scene::Scene& scene = runtime.CreateScene("Hud", -1);
    std::string error;
    ASSERT_TRUE(store.ReadScene("ui/Hud.json", scene, error)) << error;
    // The scene is already built in memory, and nothing below reads the file again.
    std::filesystem::remove_all(root);

    SceneObject* hud = scene.Find("Hud");
    SceneObject* play = scene.Find("Play");
    ASSERT_TRUE(hud && play);
    EXPECT_EQ(hud->GetComponent<Canvas>()->SortOrder, 3);
    auto* button = play->GetComponent<Button>();
    ASSERT_NE(button, nullptr);
    // The reference names object 2, the button's own object, so it has to resolve to the Image
    // beside it.
    EXPECT_EQ(button->TargetGraphic.Get(), play->GetComponent<Image>());
    EXPECT_EQ(play->GetComponent<Image>()->Sprite, "button");
    EXPECT_EQ(scene.Find("Caption")->GetComponent<TextLabel>()->Text, "Play");
    auto* slider = scene.Find("Bar")->GetComponent<Slider>();
    // The file asks for 7 and gives no limits, so the slider's default range ends at 1.
    EXPECT_EQ(slider->Value(), 1.0f); // clamped into its range when created
    EXPECT_EQ(slider->FillRect.Get(), scene.Find("Fill")->GetComponent<RectTransform>());

    // Screen of 1000 x 2000 against a 500 x 1000 reference: everything doubles.
    ui.UpdateLayout();
    // Play is 200 x 80 units and so 400 x 160 px. Its bottom centre is anchored at x 500, and 50
    // units up are 100 px, which gives x 300 to 700 and y 100 to 260.
    ExpectRect(play->GetComponent<RectTransform>()->ScreenRect(), {{300, 100}, {700, 260}});
    int clicks = 0, otherClicks = 0;
    button->OnClick.AddListener([&] { ++clicks; });
    scene.Find("Other")->GetComponent<Button>()->OnClick.AddListener([&] { ++otherClicks; });
    // Pressing the caption clicks the button, whose authored call clicks the other button.
    Tap({500, 180});
    // The point (500, 180) is the middle of Play, which the caption covers completely. The hit has
    // to climb from the caption to the button.
    EXPECT_EQ(clicks, 1);
    // Other is under no canvas and has no graphic, so no pointer can reach it. Its click can come
    // only from the call authored in the file.
    EXPECT_EQ(otherClicks, 1);
}

} // namespace
} // namespace wh::ui
