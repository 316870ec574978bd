// Steady-state rendered frames allocate nothing on the C++ heap: meshes of every primitive, blob shadows
// over ground slabs, moving people, a looping particle effect, an overlay canvas with an image and a label.
#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextLayout.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Ui.h"

#include "tests/support/CountAllocations.h"

#include <gtest/gtest.h>

#include <vector>

namespace wh::render {
namespace {

// Builds one scene with each kind of drawing in it, runs it until its buffers have grown, then
// counts allocations over further frames. Everything the frames need is created before the count
// begins.
TEST(RendererAllocation, SteadyFramesAllocateNothing) {
    OffscreenContext context;
    if (!context.Create(320, 240)) GTEST_SKIP() << "no offscreen GL: " << context.Error();
    // Declared after the context, so it is destroyed first, and whatever its services release on
    // the way out still finds the GL context alive.
    Engine engine;
    input::Input::Install(engine).SetScreenSize({320, 240});
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    ui::UiSystem::Install(engine);
    // Needs the UiSystem installed on the line before, as it is looked up from the current engine
    // here.
    InstallTextMeasurer(Engine::CurrentService<ui::UiSystem>());
    anim::AnimService::Install(engine);
    Renderer& renderer = Renderer::Install(engine);
    renderer.SetFramebufferSize(320, 240);

    // Slabs 4.2 long stand 4 apart, so neighbours overlap by 0.2 and leave no gap. A height of 0.4
    // centred at y = -0.2 puts the top at y = 0.
    for (int i = 0; i < 15; ++i) {
        auto& slab = runtime.CreateObject("slab");
        slab.GetTransform().SetPosition({0, -0.2f, 4.0f * static_cast<float>(i)});
        auto& r = slab.AddComponent<MeshRenderer>();
        r.Size = {6, 0.4f, 4.2f};
        runtime.CreateObject("ground", &slab).AddComponent<MeshRenderer>().Shape = Primitive::Plane;
    }
    // Relies on the enum's values running from 0 up to Count without holes. Even values cast
    // shadows, and one shape gets alpha 0.5 so that a translucent mesh is drawn too.
    for (int k = 0; k < static_cast<int>(Primitive::Count); ++k) {
        auto& o = runtime.CreateObject("mesh");
        o.GetTransform().SetPosition({static_cast<float>(k) - 2.5f, 1, 6});
        auto& r = o.AddComponent<MeshRenderer>();
        r.Shape = static_cast<Primitive>(k);
        r.CastsShadow = k % 2 == 0;
        r.BaseColor.A = k == 3 ? 0.5f : 1;
    }
    // Holds the parents only; body and leg follow them. It is filled before counting starts, so
    // its growth is not measured.
    std::vector<scene::SceneObject*> people;
    for (int i = 0; i < 4; ++i) {
        auto& person = runtime.CreateObject("person");
        person.GetTransform().SetPosition({static_cast<float>(i) - 1.5f, 0, 3});
        auto& body = runtime.CreateObject("body", &person);
        auto& leg = runtime.CreateObject("leg", &person);
        body.AddComponent<MeshRenderer>().CastsShadow = true;
        leg.AddComponent<MeshRenderer>().Shape = Primitive::Capsule;
        people.push_back(&person);
    }
    // Moving casters: shadows are found again each frame.
    int frame = 0;
    // Runs inside the counted frames, so it must not allocate itself. Height cycles from 0 to 1.2
    // as the remainder goes from 0 to 6, and z creeps on by 0.01 a frame.
    engine.AddHook(FrameStep::Update, [&] {
        ++frame;
        for (size_t i = 0; i < people.size(); ++i)
            people[i]->GetTransform().SetPosition({static_cast<float>(i) - 1.5f,
                                                   0.2f * static_cast<float>(frame % 7),
                                                   3.0f + 0.01f * static_cast<float>(frame)});
    });
    auto& fx = runtime.CreateObject("fx").AddComponent<anim::ParticleEffect>();
    fx.Loop = true;
    fx.EmissionRate = 60;
    fx.Play();
    auto& canvas = runtime.CreateObject("canvas");
    canvas.AddComponent<ui::RectTransform>();
    canvas.AddComponent<ui::Canvas>();
    auto& panel = runtime.CreateObject("panel", &canvas);
    panel.AddComponent<ui::RectTransform>().SizeDelta = {200, 60};
    panel.AddComponent<ui::Image>().Sprite = "Rounded";
    auto& text = runtime.CreateObject("text", &canvas);
    text.AddComponent<ui::RectTransform>().SizeDelta = {200, 60};
    text.AddComponent<ui::TextLabel>().Text = "Money 120, a label that wraps onto two lines";

    for (int i = 0; i < 60; ++i) engine.Frame(1.0f / 60); // warm-up: buffers reach their sizes
    testsupport::AllocationCount count;
    for (int i = 0; i < 120; ++i) engine.Frame(1.0f / 60);
    EXPECT_EQ(count.Stop(), 0);
    // These guard against a count of zero that only means nothing was drawn. The scene holds 44
    // mesh renderers, so a threshold of 20 leaves room for some to be left out of the last frame.
    EXPECT_GT(renderer.Stats().MeshInstances, 20);
    EXPECT_GT(renderer.Stats().Shadows, 0);
    EXPECT_GT(renderer.Stats().Particles, 0);
    EXPECT_GT(renderer.Stats().UiQuads, 10);
}

} // namespace
} // namespace wh::render
