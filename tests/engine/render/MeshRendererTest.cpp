#include "engine/render/MeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderScene.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace wh::render {
namespace {

bool Listed(const MeshRenderer* r) {
    const auto& list = MeshRenderer::Enabled();
    return std::find(list.begin(), list.end(), r) != list.end();
}

TEST(MeshRenderer, ListFollowsEnabledStateAndActivity) {
    Engine engine;
    auto& runtime = scene::Runtime::Install(engine);
    auto& parent = runtime.CreateObject("parent");
    auto& child = runtime.CreateObject("child", &parent);
    auto& a = parent.AddComponent<MeshRenderer>();
    auto& b = child.AddComponent<MeshRenderer>();
    EXPECT_TRUE(Listed(&a));
    EXPECT_TRUE(Listed(&b));
    b.SetEnabled(false);
    EXPECT_FALSE(Listed(&b));
    b.SetEnabled(true);
    parent.SetActive(false);
    EXPECT_FALSE(Listed(&a));
    EXPECT_FALSE(Listed(&b));
    parent.SetActive(true);
    EXPECT_EQ(MeshRenderer::Enabled().size(), 2u);
    runtime.Destroy(child);
    engine.Frame(0.016f);
    EXPECT_EQ(MeshRenderer::Enabled().size(), 1u);
    EXPECT_TRUE(Listed(&a));
}

TEST(MeshRenderer, TornDownRuntimeLeavesNoStaleEntries) {
    {
        Engine engine;
        auto& runtime = scene::Runtime::Install(engine);
        for (int i = 0; i < 5; ++i) runtime.CreateObject("o").AddComponent<MeshRenderer>();
        EXPECT_EQ(MeshRenderer::Enabled().size(), 5u);
    }
    EXPECT_TRUE(MeshRenderer::Enabled().empty());
}

// Records what the engine looks like while the runtime tears its objects down.
struct TeardownProbe : scene::Behaviour {
    bool* SceneWasGone = nullptr;
    void OnDisabled() override {
        if (SceneWasGone) *SceneWasGone = RenderScene::Find() == nullptr && MeshRenderer::Enabled().empty();
    }
};

// The render scene is added after the runtime here, so it goes first when the engine dies; the renderers
// and settings the runtime destroys afterwards must not reach it (the sanitizer build sees it if they do).
TEST(RenderScene, DyingBeforeItsRenderersLeavesThemUnlisted) {
    bool sceneWasGone = false;
    {
        Engine engine;
        auto& runtime = scene::Runtime::Install(engine);
        runtime.CreateObject("probe").AddComponent<TeardownProbe>().SceneWasGone = &sceneWasGone;
        for (int i = 0; i < 3; ++i) runtime.CreateObject("o").AddComponent<MeshRenderer>();
        runtime.CreateObject("s").AddComponent<RenderSettings>();
        ASSERT_NE(RenderScene::Find(), nullptr);
        EXPECT_EQ(RenderScene::Find()->Renderers().size(), 3u);
    }
    EXPECT_TRUE(sceneWasGone) << "the case under test: the render scene died before the objects";
}

TEST(RenderScene, EachEngineListsItsOwnRenderers) {
    Engine first;
    auto& firstRuntime = scene::Runtime::Install(first);
    auto& a = firstRuntime.CreateObject("a").AddComponent<MeshRenderer>();
    RenderScene& firstScene = RenderScene::Of(first);
    {
        Engine second; // current from here (one scene runtime at a time, so it has none)
        EXPECT_TRUE(MeshRenderer::Enabled().empty());
        // A renderer leaves the list it joined, whichever engine is current.
        a.SetEnabled(false);
        EXPECT_TRUE(firstScene.Renderers().empty());
        a.SetEnabled(true); // and joins the current engine's
        EXPECT_EQ(MeshRenderer::Enabled(), std::vector<MeshRenderer*>{&a});
        a.SetEnabled(false);
    }
    EXPECT_TRUE(MeshRenderer::Enabled().empty());
    a.SetEnabled(true);
    EXPECT_EQ(MeshRenderer::Enabled(), std::vector<MeshRenderer*>{&a});
}

// Removal order varies (a level torn down, pickups collected in the middle); the list stays in enabling
// order whenever it is read, and tearing down N renderers in one frame costs O(N) list work, not O(N^2).
TEST(RenderScene, DisablingKeepsEnablingOrderAtLinearCost) {
    struct Case {
        const char* Name;
        int Count;
        int (*Pick)(int i, int n); // which renderer the i-th removal disables; -1: stop
    };
    const Case cases[] = {
        {"front to back", 4000, [](int i, int) { return i; }},
        {"back to front", 4000, [](int i, int n) { return n - 1 - i; }},
        {"every third", 3000, [](int i, int n) { return i < n / 3 ? i * 3 : -1; }},
    };
    for (const Case& c : cases)
        for (const bool readBetween : {false, true}) {
            Engine engine;
            auto& runtime = scene::Runtime::Install(engine);
            std::vector<MeshRenderer*> all;
            for (int i = 0; i < c.Count; ++i)
                all.push_back(&runtime.CreateObject("o").AddComponent<MeshRenderer>());
            RenderScene& scene = RenderScene::Of(engine);
            const uint64_t before = scene.ListMoves();
            std::vector<MeshRenderer*> expected;
            for (int i = 0, k = c.Pick(0, c.Count); k >= 0 && i < c.Count; k = c.Pick(++i, c.Count)) {
                all[static_cast<size_t>(k)]->SetEnabled(false);
                if (readBetween && i % 97 == 0) {
                    expected.clear();
                    for (MeshRenderer* r : all)
                        if (r->IsActiveAndEnabled()) expected.push_back(r);
                    ASSERT_EQ(scene.Renderers(), expected) << c.Name << ", removal " << i;
                }
            }
            if (!readBetween) {
                EXPECT_LE(scene.ListMoves() - before, static_cast<uint64_t>(c.Count)) << c.Name;
            }
            expected.clear();
            for (MeshRenderer* r : all)
                if (r->IsActiveAndEnabled()) expected.push_back(r);
            EXPECT_EQ(scene.Renderers(), expected) << c.Name;
            all.front()->SetEnabled(true); // a renderer enabled again joins at the end
            EXPECT_EQ(scene.Renderers().back(), all.front()) << c.Name;
        }
}

TEST(MeshRenderer, MaterialWinsOverOwnColourAndModelMatrixAppliesSizeAndCentre) {
    Engine engine;
    auto& runtime = scene::Runtime::Install(engine);
    auto& o = runtime.CreateObject("o");
    o.GetTransform().SetLocalPosition({1, 2, 3});
    auto& r = o.AddComponent<MeshRenderer>();
    r.BaseColor = {1, 0, 0, 1};
    EXPECT_EQ(r.EffectiveColor(), (Color{1, 0, 0, 1}));
    Material m;
    m.BaseColor = {0, 0, 1, 0.5f};
    m.Unlit = true;
    r.SetMaterial(&m);
    EXPECT_EQ(r.EffectiveColor(), (Color{0, 0, 1, 0.5f}));
    EXPECT_TRUE(r.EffectiveUnlit());

    r.Size = {2, 4, 6};
    r.Center = {0, 1, 0};
    const Matrix4 model = r.ModelMatrix();
    const Vector3 top(model * Vector4(0, 0.5f, 0, 1));
    EXPECT_NEAR(top.y, 2 + 1 + 2, 1e-5f);
    EXPECT_NEAR(top.x, 1, 1e-5f);
}

TEST(RenderSettings, FirstEnabledWinsAndDefaultsOtherwise) {
    Engine engine;
    auto& runtime = scene::Runtime::Install(engine);
    EXPECT_EQ(RenderSettings::Current().FogStart, Environment{}.FogStart);
    auto& a = runtime.CreateObject("a").AddComponent<RenderSettings>();
    a.FogStart = 5;
    auto& b = runtime.CreateObject("b").AddComponent<RenderSettings>();
    b.FogStart = 7;
    EXPECT_EQ(RenderSettings::Current().FogStart, 5);
    a.SetEnabled(false);
    EXPECT_EQ(RenderSettings::Current().FogStart, 7);
}

} // namespace
} // namespace wh::render
