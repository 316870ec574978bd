#include "app/TimeService.h"
#include "engine/core/Engine.h"
#include "engine/ecs/Ecs.h"
#include "engine/input/Input.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "game/run/InputComponents.h"
#include "game/run/UPointerListener.h"
#include "game/run/UserInputSystems.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace wh::game::run {
namespace {

// What the systems after the input group saw in one run.
struct Seen {
    int TapDowns = 0;
    int TapUps = 0;
    int Holds = 0;
    int DragsStarted = 0;
    int Clicks = 0;
    int LongClicks = 0;
    // Both displacements stay 0 when no hold exists, so a zero alone does not tell a still finger
    // from a lifted one; Holds does.
    float XDisplacement = 0;
    float YDisplacement = 0;
    // The entities are copied out during the run, because the PointerDown component is gone from
    // them by the time Frame returns.
    std::vector<ecs::Entity> PointerDowns;
};

struct Recorder : ecs::IRunSystem {
    explicit Recorder(std::vector<Seen>& frames) : Frames(&frames) {}
    void Inject(ecs::Injector& in) override { in(TapDown)(TapUp)(Hold)(Drag)(Click)(LongClick)(Down); }
    void Run() override {
        Seen s;
        s.TapDowns = TapDown.Count();
        s.TapUps = TapUp.Count();
        s.Holds = Hold.Count();
        s.DragsStarted = Drag.Count();
        s.Clicks = Click.Count();
        s.LongClicks = LongClick.Count();
        // Index 0 is valid only while the filter has a match, and there is none before a press or
        // after its release.
        if (!Hold.IsEmpty()) {
            s.XDisplacement = Hold.Get1(0).XDisplacement;
            s.YDisplacement = Hold.Get1(0).YDisplacement;
        }
        for (int i : Down) s.PointerDowns.push_back(Down.GetEntity(i));
        Frames->push_back(s);
    }
    // Points at InputPipeline::seen, which the pipeline object owns and which has to outlive the
    // system.
    std::vector<Seen>* Frames;
    ecs::Filter<ecs::Inc<OnScreenTapDown>> TapDown;
    ecs::Filter<ecs::Inc<OnScreenTapUp>> TapUp;
    ecs::Filter<ecs::Inc<OnScreenHold>> Hold;
    ecs::Filter<ecs::Inc<OnDragStarted>> Drag;
    ecs::Filter<ecs::Inc<OnScreenClick>> Click;
    ecs::Filter<ecs::Inc<OnScreenLongClick>> LongClick;
    ecs::Filter<ecs::Inc<PointerDown>> Down;
};

// Sends every press to one scene object, as the physics raycast would for the object under the pointer.
struct FixedRaycaster : input::IWorldRaycaster {
    void RaycastAllFromScreen(Vector2 pixel, std::vector<input::WorldHit>& hits) override {
        // With no Target set the press hits nothing; otherwise the pixel is ignored and the same
        // object is hit wherever the pointer is.
        if (Target) hits.push_back({Target, Vector3(0, 0, 0), 1});
    }
    scene::ObjectRef Target;
};

// The input group between a time record and the end group, as the game scene lays the pipeline out, with a
// recorder behind it that plays the part of the game's systems. Frames are 0.05 s long.
class InputPipeline {
public:
    static constexpr float Dt = 0.05f;

    // The order of steps matters. GetSystems needs the end group by reference, so it is called
    // before _endFrame is moved into the pipeline and left null. The recorder goes after the input
    // group, to see its output, and before the end group, which runs last.
    InputPipeline(UserInputSystems& provider, input::Input& input) : _input(&input) {
        auto group = provider.GetSystems(world, *_endFrame, _pipeline);
        EXPECT_EQ(group->GroupName(), "UserInputSystems");
        _pipeline.Add(std::move(group));
        _pipeline.Add<Recorder>(seen);
        _pipeline.Add(std::move(_endFrame));
        _pipeline.Inject(_time);
        _pipeline.Init();
    }
    ~InputPipeline() { _pipeline.Destroy(); }

    // Frame n runs at time n * 0.05, starting from 0; multiplying keeps rounding errors from
    // adding up. The returned reference points into a growing vector and may dangle after the next
    // call, so tests that compare several frames copy the result.
    const Seen& Frame() {
        _time.Time = static_cast<float>(_frame) * Dt;
        _input->Step(_frame++, Dt);
        _pipeline.Run();
        return seen.back();
    }
    int Total(int Seen::*field) const {
        int n = 0;
        for (const Seen& s : seen) n += s.*field;
        return n;
    }
    // Gives the first frame in which the counter is above zero, or -1 if there is none.
    int FrameOf(int Seen::*field) const {
        for (size_t i = 0; i < seen.size(); ++i)
            if (seen[i].*field > 0) return static_cast<int>(i);
        return -1;
    }

    // Declared before _pipeline, which is constructed from it and so also has to be destroyed
    // first.
    ecs::World world;
    std::vector<Seen> seen;

private:
    input::Input* _input;
    app::TimeService _time;
    ecs::Systems _pipeline{world};
    std::unique_ptr<ecs::Systems> _endFrame = std::make_unique<ecs::Systems>(world, "EndFrame");
    uint64_t _frame = 0;
};

class TouchInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        input.SetScreenSize(screen);
        provider.SetAssetIdentity("config/UserInputSystems", "UserInputSystems");
    }
    // Each call gives a fresh world, clock and frame count, while the provider and the Input
    // service are shared by all pipelines of a test.
    std::unique_ptr<InputPipeline> Build() { return std::make_unique<InputPipeline>(provider, input); }

    // Screen fractions to pixels.
    Vector2 At(Vector2 fraction) const { return {fraction.x * screen.x, fraction.y * screen.y}; }
    void Down(Vector2 fraction) { input.PushPointer(input::PointerAction::Down, At(fraction)); }
    void Move(Vector2 fraction) { input.PushPointer(input::PointerAction::Move, At(fraction)); }
    void Up(Vector2 fraction) { input.PushPointer(input::PointerAction::Up, At(fraction)); }

    Engine engine;
    input::Input& input = input::Input::Install(engine);
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    // Width and height differ, so dividing by the wrong one gives a wrong fraction: 0.01 across is
    // 10 pixels, 0.01 up is 5.
    Vector2 screen{1000, 500};
    UserInputSystems provider;
};

TEST_F(TouchInputTest, ProviderTuningDefaults) {
    EXPECT_FLOAT_EQ(provider._minToDrag, 0.05f);
    EXPECT_FLOAT_EQ(provider._clickCheckTime, 0.2f);
}

// One press from the origin: held for `releaseFrame` frames, the pointer at `path[i]` in held frame i + 1
// staying at the last point until the release.
struct PressCase {
    const char* Name;
    int ReleaseFrame;
    std::vector<Vector2> Path;
    int Clicks;
    int LongClicks;
    int Drags;
};

// Release frames 2 and 10 mean holds of 0.1 s and 0.5 s, either side of the 0.2 s check time. The
// diagonal case moves 0.03 + 0.03 = 0.06, above the drag distance of 0.05, though the straight
// line is only about 0.042. Going 0.04 out and back travels 0.08 but ends at the press point, and
// is expected not to drag. Exactly 0.05 does not count, so the limit itself is excluded.
TEST_F(TouchInputTest, PressesEndAsClicksLongClicksOrDrags) {
    const std::vector<PressCase> cases = {
        {"released after 0.1 s", 2, {}, 1, 0, 0},
        {"held 0.5 s without moving", 10, {}, 0, 1, 0},
        {"held 0.5 s, moved 0.03 right and 0.03 up", 10, {{0.03f, 0.03f}}, 0, 0, 1},
        {"0.04 right and back within one hold", 10, {{0.04f, 0}, {0, 0}}, 0, 1, 0},
        {"a short drag still clicks", 2, {{0.06f, 0}}, 1, 0, 1},
        {"moving exactly the drag distance is not a drag", 10, {{0.05f, 0}}, 0, 1, 0},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto run = Build();
        Down({0, 0});
        run->Frame();
        Vector2 last{0, 0};
        // Frame 0 was the press, so this loop covers frames 1 to ReleaseFrame - 1. Path[0] belongs
        // to frame 1, and once the path runs out the last point is repeated.
        for (int f = 1; f < c.ReleaseFrame; ++f) {
            if (static_cast<size_t>(f - 1) < c.Path.size()) last = c.Path[f - 1];
            Move(last);
            run->Frame();
        }
        // The first of the three frames handles the release and has index ReleaseFrame. The second
        // leaves room for a click, which comes one frame later, and the third for its removal.
        Up(last);
        for (int f = 0; f < 3; ++f) run->Frame();

        EXPECT_EQ(run->Total(&Seen::Clicks), c.Clicks);
        EXPECT_EQ(run->Total(&Seen::LongClicks), c.LongClicks);
        EXPECT_EQ(run->Total(&Seen::DragsStarted), c.Drags);
        if (c.Clicks) {
            EXPECT_EQ(run->FrameOf(&Seen::Clicks), c.ReleaseFrame + 1) << "one frame after the release";
        }
        if (c.LongClicks) {
            EXPECT_EQ(run->FrameOf(&Seen::LongClicks), c.ReleaseFrame) << "in the release frame";
        }
        EXPECT_EQ(run->seen.back().Holds, 0);
        EXPECT_EQ(run->world.EntityCount(), 0u) << "every input record is gone once the press is over";
    }
}

TEST_F(TouchInputTest, HoldIsOneEntityWhoseDisplacementIsEachFramesMovement) {
    auto run = Build();
    Down({0.5f, 0.5f});
    const Seen press = run->Frame();
    EXPECT_EQ(press.TapDowns, 1);
    EXPECT_EQ(press.Holds, 1);
    EXPECT_EQ(press.XDisplacement, 0);
    EXPECT_EQ(press.YDisplacement, 0);

    Move({0.51f, 0.5f});
    const Seen first = run->Frame();
    EXPECT_EQ(first.TapDowns, 0) << "a tap-down lasts until the tracker's next run";
    EXPECT_NEAR(first.XDisplacement, 0.01f, 1e-6);
    Move({0.53f, 0.48f});
    const Seen second = run->Frame();
    EXPECT_EQ(second.Holds, 1);
    EXPECT_NEAR(second.XDisplacement, 0.02f, 1e-6) << "overwritten, not accumulated";
    EXPECT_NEAR(second.YDisplacement, -0.02f, 1e-6);
    // No event is pushed before this frame, so the hold goes on but the movement of the previous
    // frame must not linger.
    const Seen still = run->Frame();
    EXPECT_EQ(still.XDisplacement, 0);
    EXPECT_EQ(still.YDisplacement, 0);

    Up({0.53f, 0.48f});
    const Seen release = run->Frame();
    EXPECT_EQ(release.Holds, 0);
    EXPECT_EQ(release.TapUps, 1);
    EXPECT_EQ(run->Frame().TapUps, 0);
}

TEST_F(TouchInputTest, DisplacementRestartsFromTheNewPressPoint) {
    auto run = Build();
    Down({0.2f, 0.2f});
    run->Frame();
    Up({0.2f, 0.2f});
    run->Frame();
    run->Frame();
    // The new press is 0.6 and 0.5 away from the old one, far beyond the drag distance, so
    // measuring from the old point would start a drag at once.
    Down({0.8f, 0.7f});
    const Seen press = run->Frame();
    EXPECT_EQ(press.XDisplacement, 0);
    EXPECT_EQ(press.YDisplacement, 0);
    EXPECT_EQ(press.DragsStarted, 0) << "the distance counts from the new press, not the old one";
}

// A press in the run right after another press, while that press's tap-down still stands, is not a new
// press: the click clock keeps the earlier start. With a check time of 0.22 s the second press, released
// 0.2 s after it began, is long only when measured from the first.
TEST_F(TouchInputTest, PressRightAfterAPressKeepsTheFirstPressStartTime) {
    provider._clickCheckTime = 0.22f;
    auto run = Build();
    // Both events are queued before a single Frame call, so the systems meet the press and the
    // release in the same run.
    Down({0.1f, 0.1f});
    Up({0.1f, 0.1f});
    const Seen tap = run->Frame(); // time 0: pressed and released within the frame
    EXPECT_EQ(tap.TapDowns, 1);
    EXPECT_EQ(tap.TapUps, 1);
    Down({0.1f, 0.1f});
    const Seen again = run->Frame(); // time 0.05
    EXPECT_EQ(again.Clicks, 1);
    EXPECT_EQ(again.TapDowns, 0) << "not recorded as a new press";
    EXPECT_EQ(again.Holds, 1);
    // These frames run at 0.10, 0.15 and 0.20 s, which puts the release at 0.25 s. The limit of
    // 0.22 s lies between the two possible durations, 0.25 and 0.2.
    for (int i = 0; i < 3; ++i) run->Frame();
    Up({0.1f, 0.1f});
    const Seen release = run->Frame(); // time 0.25: 0.25 after the first press, 0.2 after the second
    EXPECT_EQ(release.LongClicks, 1);
}

TEST_F(TouchInputTest, UnknownScreenSizeGivesNoDisplacementRatherThanNaN) {
    screen = {0, 0};
    input.SetScreenSize(screen);
    auto run = Build();
    // Pixels are pushed directly because At would multiply by the zero screen size and turn both
    // points into the origin. Dividing these by zero would give infinities, whose difference is
    // NaN.
    input.PushPointer(input::PointerAction::Down, {10, 10});
    run->Frame();
    input.PushPointer(input::PointerAction::Move, {40, 30});
    const Seen moved = run->Frame();
    EXPECT_EQ(moved.Holds, 1);
    EXPECT_FALSE(std::isnan(moved.XDisplacement));
    EXPECT_EQ(moved.XDisplacement, 0);
    EXPECT_EQ(moved.DragsStarted, 0);
}

TEST_F(TouchInputTest, PointerDownMarksOnlyThePressedListenersEntityForOneRun) {
    auto run = Build();
    FixedRaycaster raycaster;
    input.SetWorldRaycaster(&raycaster);
    const ecs::Entity a = run->world.NewEntity();
    const ecs::Entity b = run->world.NewEntity();
    // Gives each entity a component besides PointerDown, so that neither is left empty once the
    // mark is removed and b can still be queried after the run.
    struct Keep {};
    a.Get<Keep>();
    b.Get<Keep>();
    runtime.BeginBuild();
    scene::SceneObject& objectA = runtime.CreateObject("A");
    scene::SceneObject& objectB = runtime.CreateObject("B");
    objectA.AddComponent<UPointerListener>().EntityInit(a, run->world, true);
    objectB.AddComponent<UPointerListener>().EntityInit(b, run->world, true);
    runtime.EndBuild();

    // Only B is under the pointer, so a mark on a would mean that the press reached a listener it
    // did not hit.
    raycaster.Target = objectB.Handle();
    Down({0.5f, 0.5f});
    const Seen press = run->Frame();
    ASSERT_EQ(press.PointerDowns.size(), 1u);
    EXPECT_EQ(press.PointerDowns[0], b);
    EXPECT_FALSE(b.Has<PointerDown>()) << "removed at the end of the run";
    EXPECT_TRUE(run->Frame().PointerDowns.empty());
    // The raycaster is local to this test while the Input service belongs to the fixture and lives
    // longer, so the pointer is cleared before it dangles.
    input.SetWorldRaycaster(nullptr);
}

} // namespace
} // namespace wh::game::run
