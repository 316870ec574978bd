#include "look/RoadLook.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/Spline.h"

#include <gtest/gtest.h>

namespace wh::look {
namespace {

TEST(RoadLook, DressesThePathOnceWithoutTouchingTheSharedRandomGenerator) {
    Engine engine;
    auto& runtime = scene::Runtime::Install(engine);
    auto& road = runtime.CreateObject("Road");
    road.GetTransform().SetLocalScale({2, 2, 2}); // the pieces keep their sizes anyway
    auto& path = road.AddComponent<spline::SplinePath>();
    path.Points = {{0, 0, 0}, {0, 0, 20}, {0, 0, 40}};
    auto& look = road.AddComponent<RoadLook>();
    look.SegmentLength = 4;
    look.ExtendStart = 8; // two more slabs before the start, three after the end
    look.ExtendEnd = 12;

    Random::Seed(7);
    const int expectedNext = Random::Range(0, 1000000);
    Random::Seed(7);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(Random::Range(0, 1000000), expectedNext);

    const int pieces = look.PieceCount();
    EXPECT_GT(pieces, 25); // 80 units of path at scale 2 and 20 of extensions: 25 slabs, lines, ground, trees
    std::vector<render::MeshRenderer*> renderers;
    road.GetComponentsInChildren(renderers);
    EXPECT_EQ(static_cast<int>(renderers.size()), pieces);
    // The asphalt's top is at the path's height and its width is the road's, unscaled by the object.
    int slabs = 0;
    for (render::MeshRenderer* r : renderers) {
        if (r->Object().Name() != "Asphalt") continue;
        ++slabs;
        const Matrix4 m = r->ModelMatrix();
        EXPECT_NEAR((m * Vector4(0, 0.5f, 0, 1)).y, 0, 1e-4f);
        EXPECT_NEAR(glm::length(Vector3(m[0])), look.Width, 1e-3f);
    }
    EXPECT_EQ(slabs, 25);

    look.Build();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(look.PieceCount(), pieces);
}

// Counted before any piece is made: a road that would need too many is an error, and nothing is built.
TEST(RoadLook, ARoadThatWouldNeedTooManyPiecesIsReportedAndNotBuilt) {
    struct Case {
        const char* Name;
        float SegmentLength;
        float TreeSpacing;
        bool Built;
    };
    const Case cases[] = {
        {"tiny segments", 0.1f, 0, false},
        {"dense trees", 1000, 0.6f, false},
        {"within the bound", 400, 1000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Engine engine;
        auto& runtime = scene::Runtime::Install(engine);
        auto& road = runtime.CreateObject("Road");
        road.AddComponent<spline::SplinePath>().Points = {{0, 0, 0}, {0, 0, 50000}, {0, 0, 100000}};
        auto& look = road.AddComponent<RoadLook>();
        look.SegmentLength = c.SegmentLength;
        look.TreeSpacing = c.TreeSpacing;
        LogCapture log;
        engine.Frame(1.0f / 60);
        EXPECT_EQ(look.PieceCount() > 0, c.Built);
        EXPECT_EQ(log.Count(LogLevel::Error), c.Built ? 0 : 1);
        if (!c.Built) {
            EXPECT_TRUE(log.Contains("RoadLook on \"Road\": the road would take")) << log.Lines()[0].Text;
            EXPECT_TRUE(log.Contains("more than the 200000 allowed; it is not built"));
        }
    }
}

TEST(RoadLook, WithoutAPathItBuildsNothing) {
    Engine engine;
    auto& runtime = scene::Runtime::Install(engine);
    auto& look = runtime.CreateObject("Road").AddComponent<RoadLook>();
    engine.Frame(1.0f / 60);
    EXPECT_EQ(look.PieceCount(), 0);
}

} // namespace
} // namespace wh::look
