/*
 * Runs the round-end arrow game through real engine frames on a small scene built in code. The
 * fixture lays a path 10 units long, puts an arrow on it and wires both to the controller; the
 * tests then place the arrow by hand and read back its speed, its score and whether the visuals
 * show. The score bounds are checked on their own through a static call that needs no scene.
 */
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/Spline.h"
#include "game/roundend/MiniGameController.h"

#include <gtest/gtest.h>

namespace wh::game::roundend {
namespace {

TEST(MiniGameScore, BoundsBelongToTheHigherScore) {
    // Each bound is tried on both sides: 0.412 and 0.595 still score 2, while 0.4119 and 0.5951
    // drop to 1.
    const std::pair<double, int32_t> cases[] = {
        {0.0, 0},   {0.2399, 0}, {0.24, 1}, {0.3, 1},    {0.4119, 1}, {0.412, 2}, {0.5, 2},
        {0.595, 2}, {0.5951, 1}, {0.77, 1}, {0.7701, 0}, {0.8, 0},    {1.0, 0},   {-0.1, 0},
    };
    for (auto [p, score] : cases) EXPECT_EQ(MiniGameController::ScoreAt(p), score) << p;
}

class MiniGameTest : public ::testing::Test {
protected:
    void SetUp() override {
        runtime.BeginBuild();
        scene::SceneObject& pathObject = runtime.CreateObject("Path");
        path = &pathObject.AddComponent<spline::SplinePath>();
        path->Points = {{0, 0, 0}, {0, 0, 10}};
        scene::SceneObject& root = runtime.CreateObject("MiniGame");
        parent = &runtime.CreateObject("Visual", &root);
        scene::SceneObject& arrowObject = runtime.CreateObject("Arrow", parent);
        arrow = &arrowObject.AddComponent<spline::SplineFollower>();
        arrow->Spline = path;
        // Keeps the arrow from running along the path in the frame that ends SetUp.
        arrow->Follow = false;
        controller = &root.AddComponent<MiniGameController>();
        controller->Parent = parent;
        controller->Arrow = arrow;
        controller->ScoreNames = {"Miss", "Good", "Perfect!"};
        runtime.EndBuild();
        engine.Frame(1.0f / 60.0f);
    }

    Engine engine;
    // The services attach to the engine, so they must be declared after it.
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    spline::SplineService& splines = spline::SplineService::Install(engine);
    spline::SplinePath* path = nullptr;
    spline::SplineFollower* arrow = nullptr;
    scene::SceneObject* parent = nullptr;
    MiniGameController* controller = nullptr;
};

TEST_F(MiniGameTest, ArrowRunsFasterInTheMiddleAndStopsWhereItScores) {
    EXPECT_FALSE(parent->ActiveSelf()) << "hidden until the game starts";
    controller->StartGame();
    EXPECT_TRUE(parent->ActiveSelf());
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(arrow->FollowSpeed, 5.0f, 0.1f) << "5 at the start of the path";

    // The position is a share of the path, not units.
    arrow->SetCurrentPosition(0.5f);
    engine.Frame(1.0f / 60.0f);
    EXPECT_NEAR(arrow->FollowSpeed, 7.0f, 0.05f) << "Speed + SpeedMultiplier in the middle";

    // Put back because the frame above may have moved the arrow on.
    arrow->SetCurrentPosition(0.5f);
    EXPECT_EQ(controller->StopArrow(), 2);
    EXPECT_EQ(arrow->FollowSpeed, 0);
    engine.Frame(1.0f / 60.0f);
    EXPECT_EQ(controller->StopArrow(), 2) << "a stopped arrow scores the same again";

    controller->StartGame();
    EXPECT_EQ(arrow->CurrentPosition(), 0) << "a new game starts the arrow from the start";
    arrow->SetCurrentPosition(0.8f);
    controller->StopAndShowScore();
    EXPECT_EQ(controller->LastScore(), 0);
}

} // namespace
} // namespace wh::game::roundend
