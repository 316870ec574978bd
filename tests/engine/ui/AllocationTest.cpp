// Steady-state frames of input and UI allocate nothing: pointer moves, taps on a button with a listener,
// a held steering key, layout and hit tests.
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Ui.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
} // namespace

void* operator new(std::size_t size) {
    if (g_counting) ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace wh::ui {
namespace {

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
        label.Text = "a label long enough to live on the heap";
    }
    scene::SceneObject& buttonObject = runtime.CreateObject("button", &canvas);
    buttonObject.AddComponent<RectTransform>().SizeDelta = {400, 400};
    auto& image = buttonObject.AddComponent<Image>();
    auto& button = buttonObject.AddComponent<Button>();
    button.TargetGraphic = &image;
    int clicks = 0;
    button.OnClick.AddListener([&clicks] { ++clicks; });

    auto frame = [&](int i) {
        const Vector2 centre(540, 960);
        switch (i % 6) {
        case 0: input.PushPointer(input::PointerAction::Down, centre); break;
        case 1: input.PushPointer(input::PointerAction::Move, centre + Vector2(5, 0)); break;
        case 2: input.PushPointer(input::PointerAction::Up, centre + Vector2(5, 0)); break;
        case 3: input.PushKey(input::Key::Right, true); break;
        case 5: input.PushKey(input::Key::Right, false); break;
        default: break;
        }
        engine.Frame(1.0f / 60);
        (void)ui.FindUiReceiver(centre);
    };
    for (int i = 0; i < 60; ++i) frame(i);
    const int warmClicks = clicks;
    g_allocations = 0;
    g_counting = true;
    for (int i = 60; i < 660; ++i) frame(i);
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(clicks - warmClicks, 100);
}

} // namespace
} // namespace wh::ui
