// Renders small scenes offscreen (EGL surfaceless, llvmpipe) and reads the pixels back.
#include "engine/render/Renderer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/OffscreenContext.h"
#include "engine/render/ShaderProgram.h"
#include "engine/scene/Runtime.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

namespace wh::render {
namespace {

// Both fixtures give this size to the GL context and to the renderer, and the pixel positions
// below are worked out from it. With the fallback camera five units away, one unit at the origin
// covers about 21 px, so a box at x = 1.5 is centred about 31 px from the middle.
constexpr int W = 160, H = 120;

struct Pixel {
    int R, G, B;
};

class RendererTest : public ::testing::Test {
protected:
    // The context comes first because the renderer is set up on it. GTEST_SKIP and a failed ASSERT
    // both return from here, and gtest then leaves out the test body, so tests may use renderer
    // and settings without a null check.
    void SetUp() override {
        if (!context.Create(W, H)) GTEST_SKIP() << "no offscreen GL: " << context.Error();
        renderer = &Renderer::Install(engine);
        ASSERT_TRUE(renderer->Ready());
        renderer->SetFramebufferSize(W, H);
        // Looking along +z from the origin's front, level.
        renderer->FallbackCamera.Position = {0, 0, -5};
        renderer->FallbackCamera.Rotation = math::LookRotation({0, 0, 1});
        settings = &runtime.CreateObject("settings").AddComponent<RenderSettings>();
        settings->SkyColor = settings->ZenithColor = {0, 0, 0, 1};
        // Fog starts at 100 units while the test scenes lie within about 25 of the camera, so it
        // stays out until a test sets its own range.
        settings->FogStart = 100;
        settings->FogEnd = 200;
        settings->ShadowOpacity = 0.8f;
    }
    // Reads the whole frame back on each call and picks the four-byte pixel y * W + x, so At(2, 2)
    // starts at byte (2 * 160 + 2) * 4 = 1288. There is no range check: x must lie in 0 to W - 1
    // and y in 0 to H - 1. The pixels member is overwritten.
    Pixel At(int x, int y) { // y from the top
        renderer->ReadPixels(pixels);
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    MeshRenderer& Add(Primitive p, Vector3 position, Color c) {
        auto& o = runtime.CreateObject(std::string(ToString(p)));
        o.GetTransform().SetLocalPosition(position);
        auto& r = o.AddComponent<MeshRenderer>();
        r.Shape = p;
        r.BaseColor = c;
        return r;
    }

    // Members are destroyed in reverse order, so the engine goes while the GL context still
    // exists. The engine must also stand before runtime, whose initialiser installs into it.
    OffscreenContext context;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    Renderer* renderer = nullptr;
    RenderSettings* settings = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(RendererTest, EveryPrimitiveIsDrawnInItsColourAndLit) {
    for (int k = 0; k < static_cast<int>(Primitive::Count); ++k) {
        const auto kind = static_cast<Primitive>(k);
        SCOPED_TRACE(std::string(ToString(kind)));
        auto& r = Add(kind, {0, 0, 0}, {0.6f, 0.3f, 0, 1}); // dark enough that light never clips it
        // The plane is turned by a quarter so that its face points at the level camera, which
        // would otherwise see it edge-on.
        if (kind == Primitive::Plane) r.GetTransform().SetLocalRotation(math::FromEuler({-90, 0, 0}));
        engine.Frame(1.0f / 60);
        const Pixel p = At(W / 2, H / 2);
        EXPECT_GT(p.R, 60);
        // Red was given twice the green, so 2 * G should land near R. At R = 120 the tolerance is
        // 0.15 * 120 + 6 = 24, so G may lie from 48 to 72.
        EXPECT_NEAR(p.G * 2.0, p.R, 0.15 * p.R + 6); // the hue of the material survives the lighting
        EXPECT_LT(p.B, 40);
        EXPECT_EQ(At(2, 2).R, 0); // sky in the corner
        runtime.DestroyImmediate(r.Object());
    }
}

TEST_F(RendererTest, SceneIsNotMirrored) {
    // +x is to the right of a camera looking along +z.
    Add(Primitive::Box, {1.5f, 0, 0}, {1, 0, 0, 1});
    Add(Primitive::Box, {-1.5f, 0, 0}, {0, 0, 1, 1});
    Add(Primitive::Sphere, {0, 1.5f, 0}, {0, 1, 0, 1});
    engine.Frame(1.0f / 60);
    // At 21 px per unit the boxes and the sphere are centred about 31 px out, so 30 px falls well
    // inside each. The sphere is above the middle, which means a smaller row because At counts
    // from the top.
    const Pixel right = At(W / 2 + 30, H / 2), left = At(W / 2 - 30, H / 2), top = At(W / 2, H / 2 - 30);
    EXPECT_GT(right.R, 60);
    EXPECT_LT(right.B, 20);
    EXPECT_GT(left.B, 60);
    EXPECT_GT(top.G, 60);
}

TEST_F(RendererTest, NearerObjectHidesFartherOneAndFogFadesDistance) {
    Add(Primitive::Box, {0, 0, 5}, {0, 0, 1, 1}).Size = {3, 3, 1};
    Add(Primitive::Box, {0, 0, 0}, {1, 0, 0, 1});
    engine.Frame(1.0f / 60);
    EXPECT_GT(At(W / 2, H / 2).R, 60);
    EXPECT_LT(At(W / 2, H / 2).B, 20);
    // The near box reaches about 11 px from the middle and the far one about 16 px, so 14 px out
    // lies past the edge of the one and still on the other.
    EXPECT_GT(At(W / 2 + 14, H / 2).B, 40); // the far box around the near one

    settings->SkyColor = {0, 1, 0, 1};
    settings->FogStart = 0;
    settings->FogEnd = 5.5f; // the near box's face (4.5 away) mostly fogged, the far one wholly
    engine.Frame(1.0f / 60);
    const Pixel near = At(W / 2, H / 2), far = At(W / 2 + 14, H / 2);
    EXPECT_GT(near.G, 150);
    EXPECT_GT(far.G, 245);
    EXPECT_LT(far.B, 10);
}

// Draws the same view with and without the shadow and compares the two frames pixel by pixel, so
// that lighting and the capsule itself cancel out.
TEST_F(RendererTest, BlobShadowDarkensTheGroundUnderACharacterOnly) {
    renderer->FallbackCamera.Position = {0, 6, -0.01f};
    // The view is straight down and thus parallel to the y axis, which cannot serve as the up
    // direction, so +z is given for it.
    renderer->FallbackCamera.Rotation = math::LookRotation({0, -1, 0.0f}, {0, 0, 1});
    auto& ground = Add(Primitive::Box, {0, -0.5f, 0}, {1, 1, 1, 1});
    ground.Size = {20, 1, 20};
    settings->LightDirection = {0, -1, 0};
    engine.Frame(1.0f / 60);
    const Pixel lit = At(W / 2 + 30, H / 2);
    ASSERT_GT(lit.R, 150);

    auto& body = Add(Primitive::Capsule, {2.5f, 1.0f, 0}, {1, 1, 1, 1});
    engine.Frame(1.0f / 60);
    EXPECT_EQ(renderer->Stats().Shadows, 0);
    std::vector<uint8_t> without;
    renderer->ReadPixels(without);

    body.CastsShadow = true;
    engine.Frame(1.0f / 60);
    EXPECT_EQ(renderer->Stats().Shadows, 1);
    renderer->ReadPixels(pixels);
    int darker = 0, changedFarAway = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
            // The sum is an int, so it cannot wrap at 255. A pixel counts when it falls by more
            // than 20 levels: 150 to 129 does, 150 to 130 does not.
            const bool changed = pixels[i] + 20 < without[i];
            darker += changed;
            if (x < W / 2) changedFarAway += changed; // the capsule stands right of the middle
        }
    EXPECT_GT(darker, 20);
    EXPECT_EQ(changedFarAway, 0);

    // High above the ground the blob fades out.
    body.GetTransform().SetLocalPosition({2.5f, 5.5f, 0});
    engine.Frame(1.0f / 60);
    EXPECT_EQ(renderer->Stats().Shadows, 0);
}

TEST_F(RendererTest, CullsWhatIsBehindTheCameraAndBatchesByPrimitive) {
    for (int i = 0; i < 50; ++i) {
        const int row = i / 5;
        Add(Primitive::Box, {static_cast<float>(i % 5) - 2, 0, static_cast<float>(row) * 2}, {1, 1, 1, 1});
    }
    // The camera stands at z = -5, so spheres from z = -20 to -29 are wholly behind it. As a
    // second primitive they would also add a draw call if they got past culling.
    for (int i = 0; i < 10; ++i) Add(Primitive::Sphere, {0, 0, -20.0f - i}, {1, 1, 1, 1}); // behind
    engine.Frame(1.0f / 60);
    EXPECT_EQ(renderer->Stats().Culled, 10);
    EXPECT_EQ(renderer->Stats().DrawCalls, 2); // the sky and one batch of boxes
    EXPECT_EQ(renderer->Stats().MeshInstances, 50);
}

TEST_F(RendererTest, TranslucentColoursBlendOverWhatIsBehind) {
    Add(Primitive::Box, {0, 0, 3}, {0, 0, 1, 1}).Size = {4, 4, 1};
    Add(Primitive::Box, {0, 0, 0}, {1, 0, 0, 0.5f});
    engine.Frame(1.0f / 60);
    const Pixel p = At(W / 2, H / 2);
    EXPECT_GT(p.R, 30);
    EXPECT_GT(p.B, 30);
}

TEST_F(RendererTest, UiQuadsAndTextDrawOverTheScene) {
    ASSERT_TRUE(renderer->Font().Loaded());
    // Five units to each side at 4.5 away is about 115 px, more than half the frame either way, so
    // blue lies behind all of the UI.
    Add(Primitive::Box, {0, 0, 0}, {0, 0, 1, 1}).Size = {10, 10, 1};
    const int id = renderer->AddOverlay([](Renderer& r) {
        r.AddUiQuad({.X = 10, .Y = 10, .Width = 40, .Height = 20, .Tint = {1, 1, 0, 1}, .CornerRadius = 8});
        r.AddText("HI", 80, 20, 40, {1, 1, 1, 1});
    });
    engine.Frame(1.0f / 60);
    // Quad: y up from the bottom edge, so its centre is at row H - 20 from the top.
    const Pixel inside = At(30, H - 20);
    EXPECT_GT(inside.R, 240);
    EXPECT_GT(inside.G, 240);
    EXPECT_LT(inside.B, 20);
    // In UI coordinates this pixel's centre is (10.5, 10.5). The corner circle is centred at (18,
    // 18) with radius 8 and the pixel is about 10.6 away from it, so the blue box shows through.
    const Pixel roundedCorner = At(10, H - 11); // the very corner is cut off by the radius
    EXPECT_GT(roundedCorner.B, 100);
    // The text "HI": some white pixels right of x = 80 above the baseline at y = 20.
    renderer->ReadPixels(pixels);
    int white = 0;
    for (int y = H - 50; y < H - 20; ++y)
        for (int x = 80; x < 130; ++x) {
            const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
            white += pixels[i] > 200 && pixels[i + 2] > 200 && pixels[i + 1] > 200;
        }
    EXPECT_GT(white, 40);
    EXPECT_EQ(renderer->Stats().UiQuads, 3);
    renderer->RemoveOverlay(id);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(renderer->Stats().UiQuads, 0);
}

TEST_F(RendererTest, SkyGoesFromHorizonToZenith) {
    settings->SkyColor = {1, 0, 0, 1};
    settings->ZenithColor = {0, 0, 1, 1};
    // The view is tilted up by about 29 degrees and half the frame's height spans about 30, so the
    // bottom row looks close to the horizon.
    renderer->FallbackCamera.Rotation = math::LookRotation({0, 0.55f, 1}); // looking up a little
    engine.Frame(1.0f / 60);
    const Pixel top = At(W / 2, 0), bottom = At(W / 2, H - 1);
    EXPECT_GT(top.B, top.R);       // towards the zenith
    EXPECT_GT(bottom.R, bottom.B); // at the horizon
}

TEST_F(RendererTest, ScreenshotIsAPngOfTheFrame) {
    Add(Primitive::Box, {0, 0, 0}, {0, 1, 0, 1});
    const auto path = (std::filesystem::temp_directory_path() / "wh_render_shot.png").string();
    std::filesystem::remove(path);
    renderer->RequestScreenshot(path);
    engine.Frame(1.0f / 60);
    int w = 0, h = 0, n = 0;
    // Asking for 3 channels gives three bytes a pixel whatever the file holds; n gets the file's
    // own count. The caller owns the buffer and frees it with stbi_image_free.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(w, W);
    EXPECT_EQ(h, H);
    const unsigned char* centre = data + (static_cast<size_t>(H / 2) * W + W / 2) * 3;
    EXPECT_GT(centre[1], 60);
    EXPECT_LT(centre[0], 20);
    stbi_image_free(data);
    // Only the next frame: the request is used up.
    std::filesystem::remove(path);
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(std::filesystem::exists(path));

    LogCapture log;
    EXPECT_FALSE(renderer->WriteScreenshot("/nonexistent-dir/x.png"));
    EXPECT_TRUE(log.Contains("/nonexistent-dir/x.png"));
}

} // namespace
} // namespace wh::render

#include "engine/anim/Anim.h"
#include "engine/input/Input.h"
#include "engine/render/TextLayout.h"
#include "engine/ui/Ui.h"

namespace wh::render {
namespace {

// The UI's draw list and the particle effects, through the real ui and anim modules.
class SceneUiTest : public ::testing::Test {
protected:
    // The UI system must be installed before the text measurer, which is handed to it through
    // CurrentService. The input's screen size equals the framebuffer, so one UI unit on an overlay
    // canvas is one pixel.
    void SetUp() override {
        if (!context.Create(W, H)) GTEST_SKIP() << "no offscreen GL: " << context.Error();
        input::Input::Install(engine).SetScreenSize({W, H});
        ui::UiSystem::Install(engine);
        InstallTextMeasurer(Engine::CurrentService<ui::UiSystem>());
        anim::AnimService::Install(engine);
        renderer = &Renderer::Install(engine);
        renderer->SetFramebufferSize(W, H);
        renderer->FallbackCamera.Position = {0, 0, -5};
        renderer->FallbackCamera.Rotation = math::LookRotation({0, 0, 1});
        auto& settings = runtime.CreateObject("settings").AddComponent<RenderSettings>();
        settings.SkyColor = settings.ZenithColor = {0, 0, 0, 1};
    }
    // Position is the offset of the element's centre from its parent's centre with y up, and size
    // is its full width and height, as neither anchors nor pivot are changed here.
    scene::SceneObject& Element(scene::SceneObject& parent, Vector2 position, Vector2 size) {
        auto& o = runtime.CreateObject("element", &parent);
        auto& rt = o.AddComponent<ui::RectTransform>();
        rt.AnchoredPosition = position;
        rt.SizeDelta = size;
        return o;
    }
    Pixel At(int x, int y) {
        renderer->ReadPixels(pixels);
        const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }

    OffscreenContext context;
    Engine engine;
    scene::Runtime& runtime = scene::Runtime::Install(engine);
    Renderer* renderer = nullptr;
    std::vector<uint8_t> pixels;
};

TEST_F(SceneUiTest, OverlayCanvasDrawsImagesAndLabelsWhereTheLayoutPutsThem) {
    auto& canvasObject = runtime.CreateObject("canvas");
    canvasObject.AddComponent<ui::RectTransform>();
    canvasObject.AddComponent<ui::Canvas>();
    auto& image = Element(canvasObject, {-40, -30}, {30, 20}).AddComponent<ui::Image>();
    image.Color = {1, 0, 0, 1};
    auto& label = Element(canvasObject, {30, 25}, {90, 40}).AddComponent<ui::TextLabel>();
    label.Text = "HI";
    label.FontSize = 30;
    label.Color = {1, 1, 1, 1};
    engine.Frame(1.0f / 60);

    const Pixel red = At(W / 2 - 40, H / 2 + 30); // y up in the UI, rows from the top here
    EXPECT_GT(red.R, 240);
    EXPECT_LT(red.G, 10);
    EXPECT_EQ(At(W / 2 - 40 - 20, H / 2 + 30).R, 0); // just outside the image
    renderer->ReadPixels(pixels);
    int white = 0, whiteOutside = 0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const size_t i = (static_cast<size_t>(y) * W + static_cast<size_t>(x)) * 4;
            if (pixels[i] < 200 || pixels[i + 1] < 200) continue;
            // The label's box is columns 65 to 155 and rows 15 to 55; white outside it would mean
            // that the text ignores its rectangle.
            const bool inLabel =
                x >= W / 2 + 30 - 45 && x <= W / 2 + 30 + 45 && y >= H / 2 - 25 - 20 && y <= H / 2 - 25 + 20;
            (inLabel ? white : whiteOutside)++;
        }
    EXPECT_GT(white, 30);
    EXPECT_EQ(whiteOutside, 0);

    // Hidden elements are not drawn.
    image.Object().SetActive(false);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(At(W / 2 - 40, H / 2 + 30).R, 0);
}

TEST_F(SceneUiTest, SliderFillFollowsItsValue) {
    auto& canvasObject = runtime.CreateObject("canvas");
    canvasObject.AddComponent<ui::RectTransform>();
    canvasObject.AddComponent<ui::Canvas>();
    auto& bar = Element(canvasObject, {0, 0}, {100, 20});
    auto& fillObject = runtime.CreateObject("fill", &bar);
    auto& fillRect = fillObject.AddComponent<ui::RectTransform>();
    // The fill has no size of its own, so the width that is drawn comes from the slider.
    fillRect.SizeDelta = {0, 0};
    fillObject.AddComponent<ui::Image>().Color = {0, 1, 0, 1};
    auto& slider = bar.AddComponent<ui::Slider>();
    slider.FillRect = &fillRect;
    slider.SetValue(0.25f);
    engine.Frame(1.0f / 60);
    // The bar spans x = W/2 - 50 .. W/2 + 50; a quarter of it is filled.
    EXPECT_GT(At(W / 2 - 40, H / 2).G, 240);
    EXPECT_EQ(At(W / 2 - 20, H / 2).G, 0);
    // The fill now ends at 30 + 0.9 * 100 = 120, between the two columns checked below, 110 and
    // 125.
    slider.SetValue(0.9f);
    engine.Frame(1.0f / 60);
    EXPECT_GT(At(W / 2 + 30, H / 2).G, 240);
    EXPECT_EQ(At(W / 2 + 45, H / 2).G, 0);
}

TEST_F(SceneUiTest, WorldSpaceCanvasFollowsTheCamerasProjection) {
    auto& canvasObject = runtime.CreateObject("label");
    canvasObject.GetTransform().SetPosition({1.5f, 0, 0});
    canvasObject.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    auto& rt = canvasObject.AddComponent<ui::RectTransform>();
    rt.SizeDelta = {100, 100};
    canvasObject.AddComponent<ui::Canvas>().Mode = ui::RenderMode::WorldSpace;
    auto& image = Element(canvasObject, {0, 0}, {100, 100}).AddComponent<ui::Image>();
    image.Color = {0, 1, 0, 1};
    engine.Frame(1.0f / 60);
    // One unit square 1.5 to the right at distance 5: about 21 px wide, centred 31 px right of the middle.
    EXPECT_GT(At(W / 2 + 31, H / 2).G, 240);
    EXPECT_EQ(At(W / 2 - 31, H / 2).G, 0);
    EXPECT_EQ(At(W / 2 + 31 + 16, H / 2).G, 0);

    canvasObject.GetTransform().SetPosition({0, 0, -10}); // behind the camera
    engine.Frame(1.0f / 60);
    // Dividing by a negative depth would put the canvas back on the screen mirrored, so it has to
    // be dropped before it becomes quads.
    EXPECT_EQ(renderer->Stats().UiQuads, 0);
}

TEST_F(SceneUiTest, PlayingParticleEffectsAreDrawn) {
    auto& o = runtime.CreateObject("fx");
    auto& fx = o.AddComponent<anim::ParticleEffect>();
    fx.Burst = 40;
    fx.StartSpeed = 0.5f;
    fx.StartSize = 0.5f;
    // Long enough that no particle dies of age between the frames here, so the count falls to zero
    // only because of Stop.
    fx.Lifetime = 5;
    fx.StartColor = fx.EndColor = {1, 1, 0, 1};
    engine.Frame(1.0f / 60);
    EXPECT_EQ(renderer->Stats().Particles, 0);
    fx.Play();
    engine.Frame(1.0f / 60);
    EXPECT_GT(renderer->Stats().Particles, 20);
    const Pixel p = At(W / 2, H / 2);
    EXPECT_GT(p.R, 100);
    EXPECT_GT(p.G, 100);
    fx.Stop(true, true);
    engine.Frame(1.0f / 60);
    EXPECT_EQ(renderer->Stats().Particles, 0);
}

// Shader objects that still exist, among the first few hundred names (GL hands out small names).
int LiveShaders() {
    int n = 0;
    // Name 0 is never a shader. glIsShader is also true for a shader marked for deletion that is
    // still attached to a program.
    for (GLuint name = 1; name < 512; ++name) n += glIsShader(name) == GL_TRUE;
    return n;
}

TEST(ShaderProgram, AFailedStageLeavesNoShaderBehind) {
    OffscreenContext context;
    if (!context.Create(8, 8)) GTEST_SKIP() << "no offscreen GL: " << context.Error();
    const char* vertex = "void main() { gl_Position = vec4(0.0); }\n";
    const char* fragment = "out vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";
    const char* broken = "void main() { this is not GLSL }\n";
    struct Case {
        const char* Name;
        const char* Vertex;
        const char* Fragment;
        bool Links;
    };
    const Case cases[] = {{"both compile", vertex, fragment, true},
                          {"fragment fails", vertex, broken, false},
                          {"vertex fails", broken, fragment, false},
                          {"both fail", broken, broken, false}};
    for (const Case& c : cases) {
        LogCapture log;
        const int before = LiveShaders();
        const GLuint program = LinkProgram(c.Vertex, c.Fragment, "test");
        EXPECT_EQ(program != 0, c.Links) << c.Name;
        EXPECT_EQ(log.Contains("does not compile"), !c.Links) << c.Name;
        // A shader marked for deletion lives on while a program holds it, so the program has to go
        // before the shaders are counted again.
        if (program) glDeleteProgram(program);
        EXPECT_EQ(LiveShaders(), before) << c.Name;
    }
}

} // namespace
} // namespace wh::render
