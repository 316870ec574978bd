#include "engine/input/Input.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace wh::input {
namespace {

using scene::SceneObject;

std::vector<std::string> g_calls;

struct Receiver : scene::Behaviour, IPointerUpReceiver {
    std::string Tag;
    bool Receives = true;
    scene::PointerEvent Last;
    explicit Receiver(std::string tag = "r") : Tag(std::move(tag)) {}
    bool ReceivesPointer() const override { return Receives; }
    void OnPointerDown(const scene::PointerEvent& e) override {
        Last = e;
        g_calls.push_back(Tag + ".down");
    }
    void OnPointerClick(const scene::PointerEvent& e) override {
        Last = e;
        g_calls.push_back(Tag + ".click");
    }
    void OnPointerUp(const scene::PointerEvent&) override { g_calls.push_back(Tag + ".up"); }
};

// UI stand-in: a list of screen rectangles, topmost last, each naming the object it reports.
struct FakeUi : IUiRaycaster {
    struct Area {
        Rect Bounds;
        SceneObject* Object;
    };
    std::vector<Area> Areas;
    SceneObject* FindUiReceiver(Vector2 pixel) override {
        for (auto it = Areas.rbegin(); it != Areas.rend(); ++it)
            if (it->Bounds.Contains(pixel) && it->Object->ActiveInHierarchy()) return it->Object;
        return nullptr;
    }
};

// Physics stand-in: every object listed is hit at its distance, whatever the pixel; deliberately unsorted.
struct FakeWorld : IWorldRaycaster {
    std::vector<WorldHit> Hits;
    void RaycastAllFromScreen(Vector2, std::vector<WorldHit>& out) override {
        for (const WorldHit& h : Hits) out.push_back(h);
    }
};

class InputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_calls.clear();
        input.SetScreenSize({1080, 1920});
    }
    void Frame() { engine.Frame(1.0f / 60.0f); }

    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    Input& input = Input::Install(engine);
};

// ---- pointer state
// -----------------------------------------------------------------------------------------

TEST_F(InputTest, PointerStateFollowsTheEventsFrameByFrame) {
    struct Row {
        std::vector<std::pair<PointerAction, Vector2>> Events;
        bool Down, Up, Held;
        Vector2 Position;
    };
    const std::vector<Row> rows = {
        {{}, false, false, false, {0, 0}},
        {{{PointerAction::Down, {10, 20}}}, true, false, true, {10, 20}},
        {{}, false, false, true, {10, 20}},
        {{{PointerAction::Move, {15, 25}}, {PointerAction::Move, {30, 40}}}, false, false, true, {30, 40}},
        {{{PointerAction::Up, {31, 41}}}, false, true, false, {31, 41}},
        {{}, false, false, false, {31, 41}},
        // A press and release within one frame report both edges and end released.
        {{{PointerAction::Down, {5, 5}}, {PointerAction::Up, {6, 6}}}, true, true, false, {6, 6}},
        // A release with nothing held, or a second press while held, changes nothing.
        {{{PointerAction::Up, {7, 7}}}, false, false, false, {6, 6}},
        {{{PointerAction::Down, {8, 8}}, {PointerAction::Down, {9, 9}}}, true, false, true, {8, 8}},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        for (auto& [action, pixel] : rows[i].Events) input.PushPointer(action, pixel);
        Frame();
        SCOPED_TRACE("frame row " + std::to_string(i));
        EXPECT_EQ(input.PointerWentDown(), rows[i].Down);
        EXPECT_EQ(input.PointerWentUp(), rows[i].Up);
        EXPECT_EQ(input.PointerHeld(), rows[i].Held);
        EXPECT_EQ(input.PointerPosition(), rows[i].Position);
    }
}

TEST_F(InputTest, OnlyThePrimaryPointerCounts) {
    input.PushPointer(PointerAction::Down, {100, 100}, 3);
    input.PushPointer(PointerAction::Down, {500, 500}, 4);
    Frame();
    input.PushPointer(PointerAction::Move, {900, 900}, 4);
    input.PushPointer(PointerAction::Up, {900, 900}, 4);
    Frame();
    EXPECT_TRUE(input.PointerHeld());
    EXPECT_FALSE(input.PointerWentUp());
    EXPECT_EQ(input.PointerPosition(), Vector2(100, 100));
    input.PushPointer(PointerAction::Up, {110, 100}, 3);
    Frame();
    EXPECT_TRUE(input.PointerWentUp());
    // With the primary released, another pointer may become primary.
    input.PushPointer(PointerAction::Down, {200, 200}, 4);
    Frame();
    EXPECT_TRUE(input.PointerWentDown());
}

TEST_F(InputTest, SafeAreaFollowsTheScreenUntilSetAndIsClampedToIt) {
    EXPECT_EQ(input.SafeArea(), (Rect{{0, 0}, {1080, 1920}}));
    input.SetSafeArea({{-10, 80}, {1200, 1800}});
    EXPECT_EQ(input.SafeArea(), (Rect{{0, 80}, {1080, 1800}}));
}

// ---- keys and the axis
// -------------------------------------------------------------------------------------

TEST_F(InputTest, KeyEdgesLastOneFrame) {
    input.PushKey(Key::Space, true);
    Frame();
    EXPECT_TRUE(input.KeyWentDown(Key::Space));
    EXPECT_TRUE(input.KeyHeld(Key::Space));
    Frame();
    EXPECT_FALSE(input.KeyWentDown(Key::Space));
    EXPECT_TRUE(input.KeyHeld(Key::Space));
    input.PushKey(Key::Space, false);
    Frame();
    EXPECT_TRUE(input.KeyWentUp(Key::Space));
    EXPECT_FALSE(input.KeyHeld(Key::Space));
}

TEST_F(InputTest, HorizontalAxisRampsSnapsAndFallsBack) {
    const float dt = 0.1f; // 3 units per second: 0.3 per frame
    auto step = [&] { engine.Frame(dt); };
    input.PushKey(Key::Right, true);
    step();
    EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);
    EXPECT_EQ(input.GetAxisRaw(Axis::Horizontal), 1.0f);
    for (int i = 0; i < 5; ++i) step();
    EXPECT_EQ(input.GetAxis(Axis::Horizontal), 1.0f); // clamped at the target
    // Reversing jumps to 0 first, then ramps toward -1.
    input.PushKey(Key::Right, false);
    input.PushKey(Key::A, true);
    step();
    EXPECT_NEAR(input.GetAxis(Axis::Horizontal), -0.3f, 1e-5f);
    // Both directions held cancel out, and the value falls back toward 0.
    input.PushKey(Key::D, true);
    step();
    EXPECT_EQ(input.GetAxisRaw(Axis::Horizontal), 0.0f);
    EXPECT_NEAR(input.GetAxis(Axis::Horizontal), 0.0f, 1e-5f);
    EXPECT_EQ(input.GetAxis("Vertical"), 0.0f);
}

TEST_F(InputTest, AxisRunsOnUnscaledTime) {
    engine.Time().TimeScale = 0;
    input.PushKey(Key::Left, true);
    engine.Frame(0.1f);
    EXPECT_NEAR(input.GetAxis(Axis::Horizontal), -0.3f, 1e-5f);
}

TEST(InputAxis, NamesAreLookedUp) {
    EXPECT_EQ(Input::FindAxis("Horizontal"), Axis::Horizontal);
    EXPECT_EQ(Input::FindAxis("Vertical"), Axis::Vertical);
    EXPECT_FALSE(Input::FindAxis("horizontal").has_value());
}

// ---- dispatch
// ----------------------------------------------------------------------------------------------

class DispatchTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        input.SetUiRaycaster(&ui);
        input.SetWorldRaycaster(&world);
    }
    void Tap(Vector2 at) {
        input.PushPointer(PointerAction::Down, at);
        Frame();
        input.PushPointer(PointerAction::Up, at);
        Frame();
    }
    FakeUi ui;
    FakeWorld world;
};

TEST_F(DispatchTest, UiAboveASceneReceiverGetsThePress) {
    SceneObject& button = runtime.CreateObject("button");
    button.AddComponent<Receiver>("ui");
    SceneObject& cube = runtime.CreateObject("cube");
    cube.AddComponent<Receiver>("scene");
    ui.Areas.push_back({{{0, 0}, {200, 200}}, &button});
    world.Hits.push_back({&cube, {1, 2, 3}, 5});

    Tap({100, 100});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"ui.down", "ui.up", "ui.click"}));
}

TEST_F(DispatchTest, PressOutsideTheUiFallsThroughToTheScene) {
    SceneObject& button = runtime.CreateObject("button");
    button.AddComponent<Receiver>("ui");
    SceneObject& cube = runtime.CreateObject("cube");
    auto& r = cube.AddComponent<Receiver>("scene");
    ui.Areas.push_back({{{0, 0}, {200, 200}}, &button});
    world.Hits.push_back({&cube, {1, 2, 3}, 5});

    Tap({500, 500});
    EXPECT_EQ(g_calls, (std::vector<std::string>{"scene.down", "scene.up", "scene.click"}));
    EXPECT_EQ(r.Last.WorldPosition, Vector3(1, 2, 3));
    EXPECT_EQ(r.Last.ScreenPosition, Vector2(500, 500));
}

TEST_F(DispatchTest, NearestSceneReceiverWinsAndObjectsWithoutReceiversAreSkipped) {
    SceneObject& far = runtime.CreateObject("far");
    far.AddComponent<Receiver>("far");
    SceneObject& near = runtime.CreateObject("near");
    near.AddComponent<Receiver>("near");
    SceneObject& wall = runtime.CreateObject("wall"); // nearest, but receives nothing
    wall.AddComponent<Receiver>("wall").Receives = false;
    world.Hits = {{&far, {}, 9}, {&near, {}, 4}, {&wall, {}, 1}};

    input.PushPointer(PointerAction::Down, {10, 10});
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"near.down"}));
}

TEST_F(DispatchTest, ReceiverIsFoundOnAnAncestorAndEveryReceiverThereIsCalled) {
    SceneObject& parent = runtime.CreateObject("parent");
    parent.AddComponent<Receiver>("a");
    parent.AddComponent<Receiver>("b");
    SceneObject& child = runtime.CreateObject("collider", &parent);
    world.Hits = {{&child, {}, 2}};

    input.PushPointer(PointerAction::Down, {10, 10});
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.down", "b.down"}));
    EXPECT_EQ(input.PressedObject(), &parent);
}

TEST_F(DispatchTest, ClickNeedsDownAndUpOnTheSameTarget) {
    SceneObject& left = runtime.CreateObject("left");
    left.AddComponent<Receiver>("left");
    SceneObject& right = runtime.CreateObject("right");
    right.AddComponent<Receiver>("right");
    ui.Areas = {{{{0, 0}, {100, 100}}, &left}, {{{200, 0}, {300, 100}}, &right}};

    input.PushPointer(PointerAction::Down, {50, 50});
    Frame();
    input.PushPointer(PointerAction::Move, {250, 50});
    input.PushPointer(PointerAction::Up, {250, 50});
    Frame();
    // The pressed object hears the release; neither gets a click.
    EXPECT_EQ(g_calls, (std::vector<std::string>{"left.down", "left.up"}));

    g_calls.clear();
    input.PushPointer(PointerAction::Down, {50, 50});
    Frame();
    input.PushPointer(PointerAction::Move, {250, 50});
    Frame();
    input.PushPointer(PointerAction::Move, {60, 50}); // back onto the pressed object before release
    input.PushPointer(PointerAction::Up, {60, 50});
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"left.down", "left.up", "left.click"}));
}

TEST_F(DispatchTest, CancelledPressEndsWithoutAClick) {
    SceneObject& target = runtime.CreateObject("target");
    target.AddComponent<Receiver>("t");
    ui.Areas = {{{{0, 0}, {100, 100}}, &target}};
    input.PushPointer(PointerAction::Down, {50, 50});
    Frame();
    input.PushPointer(PointerAction::Cancel, {50, 50});
    Frame();
    EXPECT_TRUE(input.PointerWentUp());
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t.down", "t.up"}));
}

TEST_F(DispatchTest, NoClickWhenThePressedObjectWentAway) {
    SceneObject& target = runtime.CreateObject("target");
    target.AddComponent<Receiver>("t");
    ui.Areas = {{{{0, 0}, {100, 100}}, &target}};
    input.PushPointer(PointerAction::Down, {50, 50});
    Frame();
    target.SetActive(false);
    input.PushPointer(PointerAction::Up, {50, 50});
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t.down"}));

    g_calls.clear();
    target.SetActive(true);
    input.PushPointer(PointerAction::Down, {50, 50});
    Frame();
    runtime.Destroy(target);
    Frame(); // destruction happens at the end of the frame
    input.PushPointer(PointerAction::Up, {50, 50});
    Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"t.down"}));
    EXPECT_EQ(input.PressedObject(), nullptr);
}

TEST_F(DispatchTest, DisabledReceiversAreIgnored) {
    SceneObject& cube = runtime.CreateObject("cube");
    auto& r = cube.AddComponent<Receiver>("off");
    r.SetEnabled(false);
    world.Hits = {{&cube, {}, 1}};
    Tap({1, 1});
    EXPECT_TRUE(g_calls.empty());
    EXPECT_EQ(input.PressedObject(), nullptr);
}

TEST_F(DispatchTest, PressWithNoRaycastersChangesOnlyTheState) {
    input.SetUiRaycaster(nullptr);
    input.SetWorldRaycaster(nullptr);
    input.PushPointer(PointerAction::Down, {1, 1});
    Frame();
    EXPECT_TRUE(input.PointerWentDown());
    EXPECT_EQ(input.PressedObject(), nullptr);
}

// ---- scripts
// -----------------------------------------------------------------------------------------------

TEST(InputScript, ParsesActionsAndExpandsHelpers) {
    const char* text = R"(# comment
{"frame": 1, "screen": [1080, 1920]}
{"frame": 10, "drag": {"from": [100, 100], "to": [300, 100], "frames": 4}}
{"frame": 12, "key": "Right", "pressed": true}

{"frame": 3, "tap": [5, 6], "hold": 2, "pointer": 1}
{"frame": 2, "safeArea": [0, 80, 1080, 1760]}
)";
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, "s.jsonl", script, error)) << error;
    using K = ScriptEvent::Kind;
    struct Expect {
        uint64_t Frame;
        K Kind;
        Vector2 Pixel;
    };
    const std::vector<Expect> expected = {
        {1, K::Screen, {1080, 1920}}, {2, K::SafeArea, {0, 80}}, {3, K::Down, {5, 6}},
        {5, K::Up, {5, 6}},           {10, K::Down, {100, 100}}, {11, K::Move, {150, 100}},
        {12, K::Move, {200, 100}},    {12, K::Key, {0, 0}},      {13, K::Move, {250, 100}},
        {14, K::Move, {300, 100}},    {15, K::Up, {300, 100}},
    };
    ASSERT_EQ(script.Events.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.Events[i].Frame, expected[i].Frame);
        EXPECT_EQ(script.Events[i].Type, expected[i].Kind);
        EXPECT_EQ(script.Events[i].Pixel, expected[i].Pixel);
    }
    EXPECT_EQ(script.Events[2].PointerId, 1);
    EXPECT_EQ(script.Events[1].Size, Vector2(1080, 1760));
    EXPECT_EQ(script.Events[7].KeyCode, Key::Right);
    EXPECT_TRUE(script.Events[7].Pressed);
}

TEST(InputScript, BadLinesNameTheLineAndWhatWasExpected) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"frame": 1, "down": [1, 2]})"
         "\n"
         R"({"frame": 2, "down": [1})",
         "s:2: malformed JSON"},
        {R"({"down": [1, 2]})", "s:1: \"frame\": missing"},
        {R"({"frame": -1, "down": [1, 2]})", "s:1: \"frame\": expected a frame number of at least 0, got -1"},
        {R"({"frame": 1, "down": [1, "a"]})", "s:1: \"down\": expected [x, y], got [1,\"a\"]"},
        {R"({"frame": 1, "jump": [1, 2]})", "s:1: \"jump\": unknown field"},
        {R"({"frame": 1})", "s:1: expected an action"},
        {R"({"frame": 1, "down": [1, 2], "up": [1, 2]})",
         "s:1: \"up\": one action per line, already have \"down\""},
        {R"({"frame": 1, "key": "Hyper", "pressed": true})", "s:1: \"key\": unknown key \"Hyper\""},
        {R"({"frame": 1, "key": "A"})", "s:1: \"pressed\": expected true or false"},
        {R"({"frame": 1, "drag": {"from": [0, 0], "to": [1, 1], "frames": 0}})",
         "s:1: \"frames\": expected an integer from 1 to 216000, got 0"},
        // A drag is expanded frame by frame: an absurd length is refused rather than filling the memory.
        {R"({"frame": 1, "drag": {"from": [0, 0], "to": [1, 1], "frames": 1000000000000}})",
         "s:1: \"frames\": expected an integer from 1 to 216000, got 1000000000000"},
        {R"({"frame": 1, "pointer": 4294967296, "down": [1, 2]})",
         "s:1: \"pointer\": expected an integer from 0 to 1000, got 4294967296"},
        {R"({"frame": 1, "drag": {"from": [0, 0], "too": [1, 1]}})", "s:1: \"drag/too\": unknown field"},
        {R"({"frame": 1, "screen": [0, 100]})", "s:1: \"screen\": expected a positive width and height"},
        {R"([1, 2])", "s:1: expected a JSON object"},
        // Lines go through the content reader, with its nesting limit.
        {R"({"frame": 1, "down": )" + std::string(100000, '['),
         "s:1: malformed JSON: /down/0/0/0/0/0/0/0/0/0/0/0/0/0/0/0/...: nested deeper than 256 arrays and "
         "objects"},
        {R"({"frame": 1, "frame": 2, "down": [1, 2]})",
         "s:1: malformed JSON: /frame: duplicate key \"frame\""},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        InputScript script;
        script.Events.resize(3);
        std::string error;
        EXPECT_FALSE(InputScript::Parse(text, "s", script, error));
        EXPECT_EQ(error.substr(0, message.size()), message) << error;
        EXPECT_EQ(script.Events.size(), 3u); // left untouched
    }
}

TEST(InputScript, MissingFileIsAnError) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(InputScript::LoadFile("/nonexistent/script.jsonl", script, error));
    EXPECT_NE(error.find("/nonexistent/script.jsonl: does not exist"), std::string::npos) << error;
}

TEST_F(DispatchTest, ScriptPlaysBackByFrame) {
    SceneObject& cube = runtime.CreateObject("cube");
    cube.AddComponent<Receiver>("cube");
    world.Hits = {{&cube, {}, 1}};
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(R"({"frame": 0, "screen": [720, 1280]}
{"frame": 3, "down": [100, 200]}
{"frame": 4, "move": [150, 200]}
{"frame": 6, "up": [150, 200]}
)",
                                   "s", script, error))
        << error;
    input.PlayScript(std::move(script));
    std::map<uint64_t, std::string> seen;
    for (int i = 0; i < 7; ++i) {
        Frame();
        const uint64_t f = engine.Time().FrameCount;
        std::string s = input.PointerWentDown() ? "down"
                        : input.PointerWentUp() ? "up"
                        : input.PointerHeld()   ? "held"
                                                : "-";
        seen[f] = s + "@" + std::to_string(static_cast<int>(input.PointerPosition().x));
    }
    EXPECT_EQ(input.ScreenSize(), Vector2(720, 1280));
    EXPECT_TRUE(input.ScriptFinished());
    const std::map<uint64_t, std::string> expected = {{1, "-@0"},      {2, "-@0"},      {3, "down@100"},
                                                      {4, "held@150"}, {5, "held@150"}, {6, "up@150"},
                                                      {7, "-@150"}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"cube.down", "cube.up", "cube.click"}));
}

// Nothing the player does while the game is paused counts; a press held when the pause began is let go
// (without a click) at the first frame after it, and so is a held key.
TEST_F(InputTest, APauseDropsWhatComesMeanwhileAndLetsGoOfAHeldPress) {
    scene::SceneObject& cube = runtime.CreateObject("Cube");
    cube.AddComponent<Receiver>("cube");
    input.PushPointer(PointerAction::Down, {10, 10});
    input.PushKey(Key::Space, true);
    Frame();
    ASSERT_TRUE(input.PointerHeld());
    ASSERT_TRUE(input.KeyHeld(Key::Space));

    engine.SetPaused(true);
    input.PushPointer(PointerAction::Up, {10, 10});
    input.PushPointer(PointerAction::Down, {50, 50});
    input.PushKey(Key::A, true);
    Frame();
    Frame();
    engine.SetPaused(false);
    Frame();
    EXPECT_FALSE(input.PointerHeld());
    EXPECT_TRUE(input.PointerWentUp());
    EXPECT_FALSE(input.PointerWentDown()) << "the press made during the pause was dropped";
    EXPECT_FALSE(input.KeyHeld(Key::Space));
    EXPECT_TRUE(input.KeyWentUp(Key::Space));
    EXPECT_FALSE(input.KeyHeld(Key::A));
    Frame();
    EXPECT_FALSE(input.PointerWentUp()) << "let go once";

    input.PushPointer(PointerAction::Down, {20, 20});
    Frame();
    EXPECT_TRUE(input.PointerWentDown()) << "input counts again after the pause";
}

// The service lives on the engine: Current is the current engine's, and nothing outlives its engine.
TEST(Input, CurrentIsTheCurrentEnginesService) {
    EXPECT_EQ(Engine::FindCurrentService<Input>(), nullptr);
    {
        Engine outer;
        EXPECT_EQ(Engine::FindCurrentService<Input>(), nullptr) << "an engine without the service";
        Input& outerInput = Input::Install(outer);
        EXPECT_EQ(&Engine::CurrentService<Input>(), &outerInput);
        {
            Engine inner;
            Input& innerInput = Input::Install(inner);
            EXPECT_EQ(&Engine::CurrentService<Input>(), &innerInput);
        }
        EXPECT_EQ(&Engine::CurrentService<Input>(), &outerInput);
    }
    EXPECT_EQ(Engine::FindCurrentService<Input>(), nullptr);
}

} // namespace
} // namespace wh::input
