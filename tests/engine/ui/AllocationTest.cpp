// Steady-state frames of input and UI allocate nothing: pointer moves, taps on a button with a listener,
// a held steering key, layout and hit tests.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include "tests/support/CountAllocations.h"

#include <vector>

namespace wh::ui {
namespace {

// Physics stand-in: a few objects under every pixel, farthest first.
struct FakeWorld : input::IWorldRaycaster {
    std::vector<scene::SceneObject*> Objects;
    void RaycastAllFromScreen(Vector2, std::vector<input::WorldHit>& out) override {
        // Distance is the size minus the index, so the four props are reported at 4, 3, 2 and 1.
        // Hits are appended to out, which is never cleared here.
        for (size_t i = 0; i < Objects.size(); ++i)
            out.push_back({Objects[i], {0, 0, 0}, static_cast<float>(Objects.size() - i)});
    }
};

// Counts the scene presses. It sits on Objects[0], the farthest prop, so a press gets to it past
// three nearer props that have no receiver.
struct SceneReceiver : scene::Behaviour {
    int Downs = 0;
    bool ReceivesPointer() const override { return true; }
    void OnPointerDown(const scene::PointerEvent&) override { ++Downs; }
};

TEST(UiAllocation, SteadyFramesAllocateNothing) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    input::Input& input = input::Input::Install(engine);
    UiSystem& ui = UiSystem::Install(engine);
    input.SetScreenSize({1080, 1920});

    scene::SceneObject& canvas = runtime.CreateObject("canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();
    canvas.AddComponent<GraphicRaycaster>();
    canvas.AddComponent<CanvasScaler>().Mode = ScaleMode::ScaleWithScreenSize;
    for (int i = 0; i < 30; ++i) {
        scene::SceneObject& o = runtime.CreateObject("item", &canvas);
        auto& rt = o.AddComponent<RectTransform>();
        rt.AnchoredPosition = {static_cast<float>(i * 10), 0};
        o.AddComponent<Image>();
        auto& label = runtime.CreateObject("label", &o).AddComponent<TextLabel>();
        // The text is longer than the usual in-place buffer of std::string, so a per-frame copy of
        // it would show up as an allocation.
        label.Text = "a label long enough to live on the heap";
    }
    scene::SceneObject& buttonObject = runtime.CreateObject("button", &canvas);
    buttonObject.AddComponent<RectTransform>().SizeDelta = {400, 400};
    auto& image = buttonObject.AddComponent<Image>();
    auto& button = buttonObject.AddComponent<Button>();
    button.TargetGraphic = &image;
    int clicks = 0;
    button.OnClick.AddListener([&clicks] { ++clicks; });

    FakeWorld world;
    for (int i = 0; i < 4; ++i) world.Objects.push_back(&runtime.CreateObject("prop"));
    auto& receiver = world.Objects[0]->AddComponent<SceneReceiver>();
    input.SetWorldRaycaster(&world);

    // One cycle is six frames: press, drag by 5 px, release, then a steering key held for two
    // frames while the corner is pressed and released. Each cycle gives one button click and one
    // scene press.
    auto frame = [&](int i) {
        const Vector2 centre(540, 960);
        switch (i % 6) {
        case 0:
            input.PushPointer(input::PointerAction::Down, centre);
            break;
        case 1:
            input.PushPointer(input::PointerAction::Move, centre + Vector2(5, 0));
            break;
        case 2:
            // The release is 5 px from the press but still on the 400 px button, so it has to
            // count as a click.
            input.PushPointer(input::PointerAction::Up, centre + Vector2(5, 0));
            break;
        case 3:
            input.PushKey(input::Key::Right, true);
            input.PushPointer(input::PointerAction::Down, {10, 10}); // off the button: the scene gets it
            break;
        case 4:
            input.PushPointer(input::PointerAction::Up, {10, 10});
            break;
        case 5:
            input.PushKey(input::Key::Right, false);
            break;
        default:
            break;
        }
        engine.Frame(1.0f / 60);
        (void)ui.FindUiReceiver(centre);
    };
    // Ten full cycles run first, so that buffers which grow on first use reach their final size
    // before counting starts.
    for (int i = 0; i < 60; ++i) frame(i);
    const int warmClicks = clicks;
    const int warmDowns = receiver.Downs;
    wh::testsupport::AllocationCount count;
    // 600 frames are 100 cycles, hence the 100 clicks and 100 presses expected below. Without
    // those two checks, a run in which input did nothing would pass as allocation-free.
    for (int i = 60; i < 660; ++i) frame(i);
    // The count stops before the other expectations, so nothing they allocate is included.
    EXPECT_EQ(count.Stop(), 0);
    EXPECT_EQ(clicks - warmClicks, 100);
    EXPECT_EQ(receiver.Downs - warmDowns, 100);
}

} // namespace
} // namespace wh::ui
