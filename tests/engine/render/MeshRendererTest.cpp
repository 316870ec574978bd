#include "engine/render/MeshRenderer.h"
#include "engine/core/Engine.h"
#include "engine/scene/Runtime.h"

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

TEST(RenderTypes, RegisterWithTheirFileNames) {
    serial::Registry r;
    RegisterTypes(r);
    RegisterTypes(r); // registering twice is harmless (an application may call it from two places)
    for (const char* name : {"MeshRenderer", "Material", "RenderSettings", "Primitive"})
        EXPECT_NE(r.Find(name), nullptr) << name;
    EXPECT_EQ(r.Find<MeshRenderer>(), r.Find("MeshRenderer"));
}

} // namespace
} // namespace wh::render
