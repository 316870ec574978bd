#include "engine/spline/Spline.h"

#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wh::spline {
namespace {

using scene::SceneObject;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class SplineTest : public ::testing::Test {
protected:
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    SplineService& service = SplineService::Install(engine);

    SplinePath& Road(std::vector<Vector3> points) {
        SplinePath& p = runtime.CreateObject("road").AddComponent<SplinePath>();
        p.Points = std::move(points);
        return p;
    }
    SplineFollower& Walker(SplinePath& path, float speed) {
        SplineFollower& f = runtime.CreateObject("walker").AddComponent<SplineFollower>();
        f.Spline = &path;
        f.FollowSpeed = speed;
        return f;
    }
    void Frames(int n, float dt = 0.25f) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

TEST_F(SplineTest, StraightPathIsParameterisedByLength) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    EXPECT_NEAR(p.Length(), 20, 1e-3f);
    ExpectNear(p.EvaluatePosition(0.25f), {0, 0, 5});
    ExpectNear(p.EvaluateTangent(0.6f), {0, 0, 1});
    ExpectNear(p.PositionAtDistance(15), {0, 0, 15});
    EXPECT_NEAR(p.FractionAtDistance(5), 0.25f, 1e-5f);
    ExpectNear(p.EvaluatePosition(2), {0, 0, 20}); // fractions are clamped
}

// Samples per segment set in code beyond what files may give: the table's size is counted in 64 bits and
// bounded, so neither the product overflows nor the table grows past its limit.
TEST_F(SplineTest, SampleCountsBeyondTheTableAreBoundedAndCountedWide) {
    SplinePath& few = Road({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    few.SamplesPerSegment = 2147483647;
    EXPECT_NEAR(few.Length(), 20, 1e-2f);
    ExpectNear(few.PositionAtDistance(15), {0, 0, 15}, 1e-2f);
    std::vector<Vector3> points;
    for (int i = 0; i <= 20000; ++i) points.push_back({0, 0, static_cast<float>(i)});
    SplinePath& many = Road(points);
    many.SamplesPerSegment = SplinePath::kMaxSamplesPerSegment;
    EXPECT_NEAR(many.Length(), 20000, 1);
    ExpectNear(many.PositionAtDistance(12345), {0, 0, 12345}, 0.05f);
}

TEST_F(SplineTest, CurvedPathLengthFollowsTheArc) {
    std::vector<Vector3> quarter;
    for (int i = 0; i <= 8; ++i) {
        const float a = math::Pi * 0.5f * i / 8;
        quarter.push_back({10 * std::sin(a), 0, 10 * std::cos(a)});
    }
    SplinePath& p = Road(quarter);
    EXPECT_NEAR(p.Length(), 10 * math::Pi * 0.5f, 0.05f);
    // Equal fractions are equal lengths: the midpoint is at 45 degrees.
    ExpectNear(p.EvaluatePosition(0.5f), {10 * std::sin(math::Pi / 4), 0, 10 * std::cos(math::Pi / 4)},
               0.02f);
}

TEST_F(SplineTest, PathFollowsItsObjectsTransform) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    p.GetTransform().SetPosition({5, 0, 0});
    p.GetTransform().SetLocalScale(Vector3(2));
    EXPECT_NEAR(p.Length(), 20, 1e-3f);
    ExpectNear(p.EvaluatePosition(1), {5, 0, 20});
    p.Points.push_back({0, 0, 20}); // edited points rebuild the table too
    EXPECT_NEAR(p.Length(), 40, 1e-3f);
}

// The length table is in world space: moving or scaling the path (or a parent) after it was measured
// rebuilds it, so lengths, distances and nearest points follow.
TEST_F(SplineTest, LengthTableFollowsTransformChangesAfterItWasBuilt) {
    SceneObject& holder = runtime.CreateObject("holder");
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    p.Object().SetParent(&holder);
    EXPECT_NEAR(p.Length(), 10, 1e-3f);
    EXPECT_NEAR(p.ClosestFraction({0, 0, 5}), 0.5f, 1e-4f);

    p.GetTransform().SetLocalScale(Vector3(3));
    EXPECT_NEAR(p.Length(), 30, 1e-3f);
    ExpectNear(p.PositionAtDistance(15), {0, 0, 15});

    p.GetTransform().SetPosition({4, 0, 0});
    EXPECT_NEAR(p.ClosestFraction({4, 0, 6}), 0.2f, 1e-4f) << "the sampled points moved with the path";

    holder.GetTransform().SetLocalScale(Vector3(0.5f));
    EXPECT_NEAR(p.Length(), 15, 1e-3f) << "a parent's scale counts too";
}

TEST_F(SplineTest, ClosestPointAndFraction) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    EXPECT_NEAR(p.ClosestFraction({3, 0, 15}), 0.75f, 1e-4f);
    ExpectNear(p.ClosestPoint({-2, 4, 5}), {0, 0, 5});
    EXPECT_EQ(p.ClosestFraction({0, 0, -50}), 0.0f);
    EXPECT_EQ(p.ClosestFraction({0, 0, 80}), 1.0f);
}

TEST_F(SplineTest, FollowerReachesTheExpectedFractionAndStopsAtTheEnd) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}, {0, 0, 20}});
    SplineFollower& f = Walker(p, 5);
    int ends = 0;
    f.OnEndReached = [&] { ++ends; };
    Frames(8); // 2 s at 5 units per second
    EXPECT_NEAR(f.CurrentPosition(), 0.5f, 1e-5f);
    ExpectNear(f.GetTransform().Position(), {0, 0, 10});
    Frames(20);
    EXPECT_EQ(f.CurrentPosition(), 1.0f);
    ExpectNear(f.GetTransform().Position(), {0, 0, 20});
    EXPECT_TRUE(f.AtEnd());
    EXPECT_EQ(ends, 1) << "the end is signalled once";
}

TEST_F(SplineTest, NegativeSpeedRunsBackToTheStart) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    SplineFollower& f = Walker(p, -4);
    int ends = 0;
    f.OnEndReached = [&] { ++ends; };
    f.SetStartPosition(0.5f);
    Frames(1);
    EXPECT_NEAR(f.CurrentPosition(), 0.4f, 1e-5f);
    Frames(10);
    EXPECT_EQ(f.CurrentPosition(), 0.0f);
    EXPECT_EQ(ends, 1);
    f.FollowSpeed = 4; // turning round leaves the end: reaching the other end signals again
    Frames(12);
    EXPECT_EQ(f.CurrentPosition(), 1.0f);
    EXPECT_EQ(ends, 2);
}

TEST_F(SplineTest, MotionOffsetIsInThePathsFrame) {
    // A path running along +x: its right side is -z, with +z forward and +x right for a path along +z.
    SplinePath& p = Road({{0, 0, 0}, {10, 0, 0}});
    SplineFollower& f = Walker(p, 0);
    f.MotionOffset = {2, 1};
    f.SetStartPosition(0.5f);
    ExpectNear(f.GetTransform().Position(), {5, 1, -2});
    ExpectNear(f.GetTransform().Forward(), {1, 0, 0});
    // Steering while stopped still moves the walker sideways.
    f.MotionOffset = {-1, 0};
    Frames(1);
    ExpectNear(f.GetTransform().Position(), {5, 0, 1});
}

TEST_F(SplineTest, FollowSwitchAndStartPosition) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    SplineFollower& f = Walker(p, 4);
    f.StartPosition = 0.2f;
    f.Follow = false;
    Frames(2);
    EXPECT_NEAR(f.CurrentPosition(), 0.2f, 1e-6f) << "placed at the start position before the first frame";
    ExpectNear(f.GetTransform().Position(), {0, 0, 2});
    f.Follow = true;
    Frames(1);
    EXPECT_NEAR(f.CurrentPosition(), 0.3f, 1e-5f);
    f.SetStartPosition(0);
    ExpectNear(f.GetTransform().Position(), {0, 0, 0});
}

struct SpeedSetter : scene::Behaviour {
    SplineFollower* Target = nullptr;
    void OnFrame() override { Target->FollowSpeed = 8; }
};

TEST_F(SplineTest, FollowersMoveAfterTheFrameCallbacksOfTheSameFrame) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    SplineFollower& f = Walker(p, 0);
    // Created after the follower, so its frame callback runs after the follower's place in the list.
    runtime.CreateObject("game").AddComponent<SpeedSetter>().Target = &f;
    Frames(1);
    EXPECT_NEAR(f.CurrentPosition(), 0.2f, 1e-5f);
}

TEST_F(SplineTest, DestroyedFollowerLeavesTheService) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    SplineFollower& f = Walker(p, 1);
    EXPECT_EQ(service.FollowerCount(), 1u);
    runtime.Destroy(f);
    Frames(1);
    EXPECT_EQ(service.FollowerCount(), 0u);
}

// A follower's end callback may destroy another follower and add a new one in the middle of the service's
// step: the destroyed one is skipped, the new one first moves in the next frame.
TEST_F(SplineTest, FollowersDestroyedOrAddedDuringTheStepAreHandledSafely) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    SplineFollower& first = Walker(p, 100);
    SplineFollower& second = Walker(p, 1);
    SplineFollower* added = nullptr;
    first.OnEndReached = [&] {
        runtime.DestroyImmediate(second.Object());
        added = &Walker(p, 4);
    };
    Frames(1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(service.FollowerCount(), 2u);
    EXPECT_EQ(added->CurrentPosition(), 0.0f) << "not advanced in the step that added it";
    Frames(1);
    EXPECT_NEAR(added->CurrentPosition(), 0.1f, 1e-5f);
}

TEST_F(SplineTest, FollowerWithoutPathDoesNothing) {
    SplinePath& p = Road({{0, 0, 0}, {0, 0, 10}});
    SplineFollower& f = Walker(p, 1);
    f.GetTransform().SetPosition({7, 7, 7});
    f.Spline = nullptr;
    Frames(2);
    ExpectNear(f.GetTransform().Position(), {7, 7, 7});
    runtime.Destroy(p);
    f.Spline = &p;
    Frames(2);
}

// Followers join the service of the engine that is current when they are enabled, and only that one.
TEST(SplineServiceLifetime, FollowersJoinTheCurrentEnginesService) {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    SplineService& service = SplineService::Install(engine);
    EXPECT_EQ(SplineService::Find(), &service);
    runtime.CreateObject("walker").AddComponent<SplineFollower>();
    EXPECT_EQ(service.FollowerCount(), 1u);
    {
        Engine tool;
        EXPECT_EQ(SplineService::Find(), nullptr) << "the newer engine has no spline service";
    }
    EXPECT_EQ(SplineService::Find(), &service);
}

} // namespace
} // namespace wh::spline
