// The OpenGL ES 3.0 / WebGL 2 renderer: mesh renderers batched by primitive and drawn instanced, soft
// blob shadows, particles and the UI, lit by one directional light with ambient and distance fog, seen
// through the live camera. Needs a current GL context when installed; absent in headless builds.
#pragma once

#include "engine/core/Math.h"
#include "engine/render/FontAtlas.h"
#include "engine/render/MeshRenderer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wh {
class Engine;
}
namespace wh::anim {
struct Particle;
}

namespace wh::render {

class RenderScene;

struct CameraView {
    Vector3 Position{0, 6, -9};
    Quaternion Rotation = math::LookRotation(Vector3(0, -0.45f, 1));
    float FieldOfView = 60; // vertical, degrees
    float NearClip = 0.1f;
    float FarClip = 400;
};

struct RenderStats {
    int DrawCalls = 0;
    int MeshInstances = 0; // after culling
    int Culled = 0;
    int Shadows = 0;
    int Particles = 0;
    int UiQuads = 0;
};

struct RendererOptions {
    // The TrueType font of the UI; empty: FontAtlas::Default()'s choice.
    std::string FontPath;
    float FontPixelHeight = 40;
};

// One screen-space quad of the UI, in framebuffer pixels with y up.
struct UiQuad {
    float X = 0, Y = 0, Width = 0, Height = 0;
    float U0 = 0, V0 = 0, U1 = 0, V1 = 0;
    wh::Color Tint;
    float Mode = 0;         // 0 solid (with CornerRadius), 1 text (atlas alpha)
    float CornerRadius = 0; // pixels
};

class Renderer {
public:
    explicit Renderer(RendererOptions options = {});
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Adds the renderer as an engine service with a Render hook; the caller's GL context must be current.
    // It draws what that engine's render scene lists, through that engine's main camera.
    static Renderer& Install(Engine& engine, RendererOptions options = {});

    // Compiles the shaders and uploads the meshes and the font atlas; false (with the log saying why)
    // when the GL context cannot do it. Install calls it.
    bool Initialise();
    bool Ready() const { return _ready; }
    // Releases every GL object while the context still exists; the renderer then draws nothing.
    void Shutdown();

    void SetFramebufferSize(int width, int height);
    int FramebufferWidth() const { return _width; }
    int FramebufferHeight() const { return _height; }

    // Draws one frame into the current framebuffer.
    void RenderFrame();

    // Writes a PNG of the next rendered frame (or of the current framebuffer with WriteScreenshot now).
    void RequestScreenshot(std::string path) { _screenshotPath = std::move(path); }
    bool WriteScreenshot(const std::string& path);
    // The framebuffer as RGBA rows from the top.
    void ReadPixels(std::vector<uint8_t>& rgba);

    // Where the camera comes from; by default the camera brain's live camera, else `FallbackCamera`.
    void SetCameraSource(std::function<bool(CameraView&)> source) { _cameraSource = std::move(source); }
    CameraView FallbackCamera;
    const CameraView& LastCamera() const { return _camera; }
    Matrix4 ViewProjection() const { return _viewProjection; }

    // Screen-space drawing for the UI walkers (ui module, text labels); valid during RenderFrame.
    void AddUiQuad(const UiQuad& quad);
    // Draws one line of UTF-8 text with its baseline at `y`; `alignX` 0 left, 0.5 centre, 1 right of `x`.
    void AddText(std::string_view utf8, float x, float y, float pixelHeight, const wh::Color& color,
                 float alignX = 0);
    const FontAtlas& Font() const { return FontAtlas::Default(); }
    // Screen overlays drawn after the UI canvases each frame (debug read-outs, tests); returns an id.
    int AddOverlay(std::function<void(Renderer&)> draw);
    void RemoveOverlay(int id);

    const RenderStats& Stats() const { return _stats; }

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
    RendererOptions _options;
    Engine* _engine = nullptr;     // set by Install; else the current engine is drawn
    RenderScene* _scene = nullptr; // this frame's
    std::function<bool(CameraView&)> _cameraSource;
    CameraView _camera;
    Matrix4 _viewProjection{1.0f};
    RenderStats _stats;
    Environment _env; // this frame's
    std::vector<std::pair<int, std::function<void(Renderer&)>>> _overlays;
    int _nextOverlay = 1;
    std::string _screenshotPath;
    int _width = 1280, _height = 720;
    bool _ready = false;

    void DrawSky();
    void DrawMeshes();
    void DrawShadows();
    void DrawParticles();
    void DrawUi();
    void CollectUi();
    void CollectParticles();
    friend void AppendParticle(Renderer&, const anim::Particle&);
    void AppendParticleInstance(const anim::Particle& p);
    void AddUiText(std::string_view text, float x0, float y0, float x1, float y1, float size, int alignment,
                   bool wrap, const wh::Color& color);
};

} // namespace wh::render
