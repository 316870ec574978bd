// Frame time of the renderer on a level-like scene, offscreen under Mesa (llvmpipe when there is no GPU):
// a 160-unit road dressed by RoadLook, the player and a crowd of figures, the prop templates (pickups, gates,
// hazards, cars, pedestal, barrier, finish), particles and a HUD.
// WH_BENCH_SCREENSHOT=path writes a PNG of the scene.
#include "engine/anim/Anim.h"
#include "engine/core/Engine.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Instantiate.h"
#include "engine/scene/Runtime.h"
#include "engine/scene/SceneObject.h"
#include "engine/serial/AssetStore.h"
#include "engine/spline/Spline.h"
#include "look/RegisterTypes.h"
#include "look/RoadLook.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace wh::render {
namespace {

// Holds everything one benchmark run needs. Order matters: the engine comes before the services
// installed into it, and the registry before the store that is constructed with it.
struct LevelScene {
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    anim::AnimService& animation = anim::AnimService::Install(engine);
    serial::Registry registry;
    serial::AssetStore store{WH_SOURCE_DIR "/assets", registry};
    OffscreenContext context;
    Renderer* renderer = nullptr;
    scene::SceneObject* player = nullptr;

    // Returns false without a GL context or the figure template, and the scene must not be used
    // then. A missing prop is only reported, so the frame is measured without it.
    bool Build(int width, int height) {
        if (!context.Create(width, height)) return false;
        renderer = &Renderer::Install(engine);
        renderer->SetFramebufferSize(width, height);
        anim::RegisterTypes(registry);
        RegisterTypes(registry);
        look::RegisterTypes(registry);
        serial::UseForInstantiate(registry);
        std::string error;
        store.LoadCatalog(error);
        serial::Template* figure = store.LoadTemplate("templates/Figure", error);
        if (!figure) {
            std::fprintf(stderr, "bench_render: %s\n", error.c_str());
            return false;
        }

        scene::SceneObject& road = runtime.CreateObject("Road");
        auto& path = road.AddComponent<spline::SplinePath>();
        // The road swings 2 units to either side, while everything below is placed by plain
        // coordinates and does not follow the curve. The farthest pickup, at z 139.8, still lies
        // within its 160 units.
        path.Points = {{0, 0, 0}, {2, 0, 40}, {-2, 0, 80}, {0, 0, 120}, {0, 0, 160}};
        road.AddComponent<look::RoadLook>().Build();

        // The outer object carries the position and the Animator; the figure's template is
        // instantiated beneath it as a child.
        auto character = [&](Vector3 at, bool walking) {
            scene::SceneObject& o = runtime.CreateObject("Character");
            o.GetTransform().SetPosition(at);
            o.AddComponent<anim::Animator>().SetBool("Walk", walking);
            scene::Instantiate(*figure->Root(), &o);
            return &o;
        };
        player = character({0, 0, 6}, true);
        // Four rows of two behind the player, 0.8 apart: i = 5 is in row 2, at x 1.6 and z 2.9.
        for (int i = 0; i < 8; ++i) {
            const int row = i / 2;
            character({(i % 2 ? 1.6f : -1.6f), 0, 4.5f - 0.8f * static_cast<float>(row)}, true);
        }
        for (int i = 0; i < 6; ++i)
            character({(i % 2 ? 2.2f : -2.2f), 0, 20.0f + 15.0f * static_cast<float>(i)}, false);

        // Gives null when the template does not load, so callers that add components must check
        // the result first.
        auto place = [&](const char* name, Vector3 at, float yaw = 0) -> scene::SceneObject* {
            serial::Template* t = store.LoadTemplate(std::string("templates/") + name, error);
            if (!t) {
                std::fprintf(stderr, "bench_render: %s\n", error.c_str());
                return nullptr;
            }
            scene::SceneObject& o = scene::Instantiate(*t->Root());
            o.GetTransform().SetPositionAndRotation(at, math::FromEuler({0, yaw, 0}));
            return &o;
        };
        // Every tenth pickup is a Diamond, six of the 60. The three lanes repeat while z grows by
        // 2.2: i = 9 is a Diamond at x -1.5, z 29.8.
        for (int i = 0; i < 60; ++i)
            place(i % 10 == 9 ? "Diamond" : "Coin",
                  {-1.5f + 1.5f * static_cast<float>(i % 3), 0, 10.0f + 2.2f * static_cast<float>(i)});
        place("Gate", {0, 0, 30});
        place("MedPack", {1.5f, 0, 36});
        place("Wall", {-1.5f, 0, 44});
        place("Trap", {1.5f, 0, 50});
        place("Rake", {0, 0, 56});
        for (int i = 0; i < 3; ++i)
            place("Car", {-9.0f + 9.0f * static_cast<float>(i), 0, 70.0f + 6.0f * static_cast<float>(i)}, 90);
        place("Pedestal", {4.2f, 0, 24});
        // Stands at the Pedestal's x and z, raised by 0.5, so the two placements have to change
        // together.
        if (auto* girl = place("Girl", {4.2f, 0.5f, 24}, 200)) girl->AddComponent<anim::Animator>();
        if (auto* nurse = place("Nurse", {-1.8f, 0, 16}, 180))
            nurse->AddComponent<anim::Animator>().SetBool("Walk", true);
        if (auto* walker = place("Walker", {1.8f, 0, 18}, 270))
            walker->AddComponent<anim::Animator>().SetBool("Walk", true);
        place("Barrier", {0, 0, 90});
        place("FinishLine", {0, 0, 110});
        place("Podium", {0, 0, 120}, 180);
        scene::SceneObject& fx = runtime.CreateObject("Fx", player);
        auto& effect = fx.AddComponent<anim::ParticleEffect>();
        effect.Loop = true;
        effect.EmissionRate = 80;
        effect.MaxParticles = 128;
        effect.StartColor = {1, 0.9f, 0.3f, 1};
        effect.Play();

        // Heights are taken from the framebuffer when the overlay is drawn, so the panel fits both
        // benchmark sizes: Y is 640 at a height of 720 and 1200 at 1280.
        renderer->AddOverlay([](Renderer& r) {
            r.AddUiQuad({.X = 20,
                         .Y = static_cast<float>(r.FramebufferHeight()) - 80,
                         .Width = 220,
                         .Height = 60,
                         .Tint = {0, 0, 0, 0.45f},
                         .CornerRadius = 14});
            r.AddText("$ 120", 40, static_cast<float>(r.FramebufferHeight()) - 62, 36, {1, 1, 1, 1});
        });
        renderer->FallbackCamera.Position = {0, 5.5f, -3};
        // Aims from the camera's position at (0, 1.2, 9). The position is written out again here,
        // so moving the camera means changing both lines.
        renderer->FallbackCamera.Rotation = math::LookRotation(Vector3(0, 1.2f, 9) - Vector3(0, 5.5f, -3));
        // Half a second of scene time runs before measuring, so first-frame work stays out of the
        // timings and the animations and particles are already under way.
        for (int i = 0; i < 30; ++i) engine.Frame(1.0f / 60);
        return true;
    }
};

// The library may call this several times per size while settling the iteration count. Each call
// builds a fresh scene, outside the timed loop.
void BM_RenderLevelFrame(benchmark::State& state) {
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    LevelScene scene;
    if (!scene.Build(width, height)) {
        state.SkipWithError("no offscreen GL context or no figure template");
        return;
    }
    // Taken before the loop, so writing the picture is not timed. Both sizes are given the same
    // path; run just one size to be sure which picture the file holds.
    if (const char* shot = std::getenv("WH_BENCH_SCREENSHOT")) scene.renderer->WriteScreenshot(shot);
    for (auto _ : state) {
        // The step is fixed, so the scene advances equally per iteration however slow the machine
        // is.
        scene.engine.Frame(1.0f / 60);
        scene.context.Finish(); // count the GPU's (llvmpipe's) work, not just the submission
    }
    // Read once after the loop and reported as plain values, neither summed nor averaged over the
    // iterations.
    const RenderStats& s = scene.renderer->Stats();
    state.counters["instances"] = s.MeshInstances;
    state.counters["draws"] = s.DrawCalls;
    state.counters["shadows"] = s.Shadows;
    state.counters["particles"] = s.Particles;
    state.SetLabel(scene.context.RendererName());
}
// Both sizes have 921,600 pixels, so they compare landscape with portrait at equal fill. Wall time
// is used because llvmpipe rasterises on threads of its own, which the main thread's CPU time
// would miss.
BENCHMARK(BM_RenderLevelFrame)
    ->Args({1280, 720})
    ->Args({720, 1280})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
} // namespace wh::render

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
