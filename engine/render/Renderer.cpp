/*
 * Draws an engine's frame with OpenGL: primitive meshes, a two-colour sky, flat shadows under
 * casters, particles and a UI layer. Initialise builds the programs, meshes and buffers in Impl;
 * RenderFrame then settles the camera and environment and runs the passes. DrawMeshes must come
 * before DrawShadows, because it gathers the casters and ground that the shadows are worked out
 * from. Apart from the sky, each pass fills a list, uploads it with Stream and draws it instanced.
 * _viewProjection, _camera and _env are set once per frame and shared by the passes.
 */
#include "engine/render/Renderer.h"

#include "engine/anim/ParticleEffect.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraService.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Gl.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/RenderScene.h"
#include "engine/render/ShaderProgram.h"
#include "engine/render/Shaders.h"
#include "engine/scene/SceneObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb_image_write.h>

namespace wh::render {
namespace {

// Read by the GPU as six vec4 attributes at locations 2 to 7: the four columns of the model
// matrix, the colour, the parameters. The 24 floats make a stride of 96 bytes; a change here must
// be matched in the InstanceAttributes calls and in the mesh shader.
struct MeshInstance {
    float Model[16];
    float Color[4];
    float Params[4];
};
// Centre in xyz and radius in w; Params[0] is the opacity after fading.
struct ShadowInstance {
    float CentreRadius[4];
    float Params[4];
};
// Centre in xyz and size in w, in world units; the quad is turned to the camera by the axes
// DrawParticles sends.
struct ParticleInstance {
    float CentreSize[4];
    float Color[4];
};
// Rect is x, y, width, height and Uv is u0, v0, u1, v1. Params holds the mode and the corner
// radius, the rest being zero.
struct UiInstance {
    float Rect[4];
    float Uv[4];
    float Color[4];
    float Params[4];
};

// A mesh that may receive a shadow. Inverse means nothing until HasInverse is set, which
// DrawShadows does for the first caster that gets near enough to need it.
struct GroundCandidate {
    Matrix4 Model;
    Matrix4 Inverse;
    Vector3 Centre;
    float Radius;
    bool Plane;
    bool HasInverse;
};
// A caster reduced to its centre and the half sizes of its world-aligned box; HalfWidth is the
// larger of the x and z halves.
struct Caster {
    Vector3 Centre;
    float HalfWidth;
    float HalfHeight;
};

void SetColor(float out[4], const wh::Color& c) {
    out[0] = c.R;
    out[1] = c.G;
    out[2] = c.B;
    out[3] = c.A;
}

// Points an instanced vec4 attribute range at `offset` in the bound array buffer.
void InstanceAttributes(GLuint first, int count, GLsizei stride, size_t offset) {
    // A vec4 is 16 bytes, so attribute i starts 16 * i bytes after the offset. The pointer call
    // records the array buffer bound at that moment in the bound vertex array, so both must be
    // bound before this runs.
    for (int i = 0; i < count; ++i) {
        const GLuint loc = first + static_cast<GLuint>(i);
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(
            loc, 4, GL_FLOAT, GL_FALSE, stride,
            reinterpret_cast<const void*>(offset + sizeof(float) * 4 * static_cast<size_t>(i)));
        // Divisor 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(loc, 1);
    }
}

// Uploads this frame's `bytes` from `data` into a streamed buffer as fresh storage (orphaning). Writing
// into the storage the previous frame's draws may still read (glBufferSubData) makes ANGLE copy outside
// the render pass and end it ("Running out of reserved outsideRenderPass queueSerial"), and makes other
// drivers wait; new storage each frame needs neither. `capacity` keeps the largest size seen.
void Stream(GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    capacity = std::max(capacity, bytes);
    // New storage keeps the buffer's name, so vertex arrays that already point at it stay valid.
    // With zero bytes the old storage is left alone.
    if (bytes > 0) glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), data, GL_STREAM_DRAW);
}

} // namespace

// The GL objects and frame lists. Arrays of size Kinds are indexed by the value of Primitive, so
// the enum has to stay contiguous from zero with Count last.
struct Renderer::Impl {
    static constexpr int Kinds = static_cast<int>(Primitive::Count);
    // One primitive's static geometry. HalfExtent is its half size about the origin, from which
    // DrawMeshes works out culling spheres and shadow sizes.
    struct MeshGpu {
        GLuint Vao = 0, Vertices = 0, Indices = 0;
        GLsizei IndexCount = 0;
        Vector3 HalfExtent{0.5f};
    };
    std::array<MeshGpu, Kinds> Meshes;
    GLuint MeshProgram = 0, ShadowProgram = 0, ParticleProgram = 0, UiProgram = 0, SkyProgram = 0;
    GLint SkyInverse = -1, SkyHorizon = -1, SkyZenith = -1;
    GLuint SkyVao = 0;
    GLuint MeshInstances = 0, ShadowInstances = 0, ParticleInstances = 0, UiInstances = 0;
    size_t MeshCapacity = 0, ShadowCapacity = 0, ParticleCapacity = 0, UiCapacity = 0;
    GLuint CentredQuad = 0, UnitQuad = 0;
    GLuint ShadowVao = 0, ParticleVao = 0, UiVao = 0;
    GLuint Atlas = 0;

    // Per-frame lists; cleared each frame, their capacity kept.
    std::array<std::vector<MeshInstance>, Kinds> Opaque, Blended;
    // Opaque and blended batches joined end to end, so that a single buffer upload serves both.
    std::vector<MeshInstance> Upload;
    std::vector<GroundCandidate> Ground;
    std::vector<Caster> Casters;
    std::vector<ShadowInstance> Shadows;
    std::vector<ParticleInstance> Particles;
    std::vector<UiInstance> Ui;

    // One struct serves four programs that use different subsets. A location of -1 stands for a
    // uniform the program does not have, and GL ignores writes to it.
    struct Uniforms {
        GLint ViewProjection = -1, ToLight = -1, LightColor = -1, Ambient = -1, FogColor = -1, FogRange = -1,
              CameraPosition = -1, CameraRight = -1, CameraUp = -1, ScreenSize = -1, Atlas = -1;
    };
    Uniforms Mesh, Shadow, Particle, UiU;

    static Uniforms Find(GLuint program) {
        Uniforms u;
        u.ViewProjection = glGetUniformLocation(program, "uViewProjection");
        u.ToLight = glGetUniformLocation(program, "uToLight");
        u.LightColor = glGetUniformLocation(program, "uLightColor");
        u.Ambient = glGetUniformLocation(program, "uAmbient");
        u.FogColor = glGetUniformLocation(program, "uFogColor");
        u.FogRange = glGetUniformLocation(program, "uFogRange");
        u.CameraPosition = glGetUniformLocation(program, "uCameraPosition");
        u.CameraRight = glGetUniformLocation(program, "uCameraRight");
        u.CameraUp = glGetUniformLocation(program, "uCameraUp");
        u.ScreenSize = glGetUniformLocation(program, "uScreenSize");
        u.Atlas = glGetUniformLocation(program, "uAtlas");
        return u;
    }

    // Needs the GL context to be current. Deleting the name 0 is ignored by GL, so an Impl left
    // half built by a failed Initialise is released the same way.
    ~Impl() {
        for (auto& m : Meshes) {
            glDeleteVertexArrays(1, &m.Vao);
            glDeleteBuffers(1, &m.Vertices);
            glDeleteBuffers(1, &m.Indices);
        }
        for (GLuint p : {MeshProgram, ShadowProgram, ParticleProgram, UiProgram, SkyProgram})
            if (p) glDeleteProgram(p);
        for (GLuint* b :
             {&MeshInstances, &ShadowInstances, &ParticleInstances, &UiInstances, &CentredQuad, &UnitQuad})
            glDeleteBuffers(1, b);
        for (GLuint* v : {&ShadowVao, &ParticleVao, &UiVao, &SkyVao}) glDeleteVertexArrays(1, v);
        if (Atlas) glDeleteTextures(1, &Atlas);
    }
};

Renderer::Renderer(RendererOptions options) : _options(std::move(options)) {}

// Impl is a complete type here, so destroying _impl can run its destructor.
Renderer::~Renderer() = default;

// Releases the GL objects ahead of the renderer itself, for when the context goes first.
// Afterwards RenderFrame and AddUiQuad return at once, and a second call has nothing left to
// release.
void Renderer::Shutdown() {
    _impl.reset();
    _ready = false;
}

// Adds the renderer as a service and hooks it into the engine's draw step. If setup fails the
// service stays installed but idle, since RenderFrame does nothing until _ready is set.
Renderer& Renderer::Install(Engine& engine, RendererOptions options) {
    // The render scene first, so that it outlives the renderer that reads it.
    RenderScene::Of(engine);
    Renderer& r = engine.AddService<Renderer>(std::move(options));
    r._engine = &engine;
    r.Initialise();
    engine.AddHook(FrameOrder::Draw, [&r] { r.RenderFrame(); });
    return r;
}

// Builds everything that outlives a frame and needs a current GL context. A repeated call after
// success returns true without rebuilding; a failed one returns false and leaves _ready unset.
bool Renderer::Initialise() {
    if (_ready) return true;
    _impl = std::make_unique<Impl>();
    Impl& d = *_impl;

    d.MeshProgram = LinkProgram(shaders::MeshVertex, shaders::MeshFragment, "mesh");
    d.ShadowProgram = LinkProgram(shaders::ShadowVertex, shaders::ShadowFragment, "shadow");
    d.ParticleProgram = LinkProgram(shaders::ParticleVertex, shaders::ParticleFragment, "particle");
    d.UiProgram = LinkProgram(shaders::UiVertex, shaders::UiFragment, "ui");
    d.SkyProgram = LinkProgram(shaders::SkyVertex, shaders::SkyFragment, "sky");
    // One missing program stops the setup, so the passes need not test for it while drawing.
    if (!d.MeshProgram || !d.ShadowProgram || !d.ParticleProgram || !d.UiProgram || !d.SkyProgram)
        return false;
    d.SkyInverse = glGetUniformLocation(d.SkyProgram, "uInverseViewProjection");
    d.SkyHorizon = glGetUniformLocation(d.SkyProgram, "uHorizon");
    d.SkyZenith = glGetUniformLocation(d.SkyProgram, "uZenith");
    glGenVertexArrays(1, &d.SkyVao); // no attributes: the corners come from gl_VertexID
    d.Mesh = Impl::Find(d.MeshProgram);
    d.Shadow = Impl::Find(d.ShadowProgram);
    d.Particle = Impl::Find(d.ParticleProgram);
    d.UiU = Impl::Find(d.UiProgram);

    glGenBuffers(1, &d.MeshInstances);
    glGenBuffers(1, &d.ShadowInstances);
    glGenBuffers(1, &d.ParticleInstances);
    glGenBuffers(1, &d.UiInstances);

    for (int k = 0; k < Impl::Kinds; ++k) {
        // 16 steps around instead of the default 24 keep the triangle count down, as these meshes
        // are drawn many times over.
        const MeshData mesh = BuildPrimitive(static_cast<Primitive>(k), 16);
        auto& g = d.Meshes[static_cast<size_t>(k)];
        g.IndexCount = static_cast<GLsizei>(mesh.Indices.size());
        // The larger distance from the origin on each axis. A capsule 1 wide and 2 tall gives
        // (0.5, 1, 0.5), while a flat plane gives 0 in y.
        g.HalfExtent = glm::max(glm::abs(mesh.BoundsMin), glm::abs(mesh.BoundsMax));
        glGenVertexArrays(1, &g.Vao);
        glBindVertexArray(g.Vao);
        glGenBuffers(1, &g.Vertices);
        glBindBuffer(GL_ARRAY_BUFFER, g.Vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Vertices.size() * sizeof(MeshVertex)),
                     mesh.Vertices.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                              reinterpret_cast<const void*>(offsetof(MeshVertex, Normal)));
        glGenBuffers(1, &g.Indices);
        // The index buffer binding belongs to the vertex array, so it must be made while g.Vao is
        // bound; drawing later binds the vertex array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices.size() * sizeof(uint16_t)),
                     mesh.Indices.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, d.MeshInstances);
        // Locations 0 and 1 are the vertex's own, so instance data starts at 2. This sets the
        // layout; drawBatches moves the offset for each batch.
        InstanceAttributes(2, 6, sizeof(MeshInstance), 0);
    }

    // Two triangles each, drawn without indices. The centred corners run from -1 to 1 and suit a
    // centre with a radius or size; the unit corners run from 0 to 1 and suit a rectangle given by
    // a corner and its extent.
    const float centred[] = {-1, -1, 1, -1, 1, 1, -1, -1, 1, 1, -1, 1};
    const float unit[] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    glGenBuffers(1, &d.CentredQuad);
    glBindBuffer(GL_ARRAY_BUFFER, d.CentredQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof centred, centred, GL_STATIC_DRAW);
    glGenBuffers(1, &d.UnitQuad);
    glBindBuffer(GL_ARRAY_BUFFER, d.UnitQuad);
    glBufferData(GL_ARRAY_BUFFER, sizeof unit, unit, GL_STATIC_DRAW);

    // Corners advance per vertex from one buffer, instance data per instance from another. These
    // passes start at the first instance, so the pointers set here hold for good and the draw
    // functions only bind the vertex array.
    auto quadVao = [](GLuint& vao, GLuint corners, GLuint instances, int attributes, GLsizei stride) {
        glGenVertexArrays(1, &vao);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, corners);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
        glBindBuffer(GL_ARRAY_BUFFER, instances);
        InstanceAttributes(2, attributes, stride, 0);
    };
    quadVao(d.ShadowVao, d.CentredQuad, d.ShadowInstances, 2, sizeof(ShadowInstance));
    quadVao(d.ParticleVao, d.CentredQuad, d.ParticleInstances, 2, sizeof(ParticleInstance));
    quadVao(d.UiVao, d.UnitQuad, d.UiInstances, 4, sizeof(UiInstance));
    glBindVertexArray(0);

    // Loading has to come before the default atlas is read and uploaded below. An empty path skips
    // it and takes the default atlas as it is.
    if (!_options.FontPath.empty()) FontAtlas::LoadDefault(_options.FontPath, _options.FontPixelHeight);
    const FontAtlas& font = FontAtlas::Default();
    glGenTextures(1, &d.Atlas);
    glBindTexture(GL_TEXTURE_2D, d.Atlas);
    // Rows of one-byte texels are tightly packed. GL's default alignment of 4 would expect padding
    // after rows whose width is not a multiple of 4, such as the single texel below.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    if (font.Loaded()) {
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font.AtlasSize(), font.AtlasSize(), 0, GL_RED, GL_UNSIGNED_BYTE,
                     font.Bitmap().data());
    } else {
        // Without a font, one white texel keeps the sampler bound to a complete texture, and it
        // reads as 1 everywhere.
        const uint8_t white = 255;
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
    }
    // GL's default minifying filter wants mipmaps, and just level 0 is uploaded, so without this
    // line the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    // Starting room, not limits: the lists grow past these sizes when needed, and clearing them
    // keeps the larger room.
    for (auto& v : d.Opaque) v.reserve(256);
    for (auto& v : d.Blended) v.reserve(64);
    d.Upload.reserve(1024);
    d.Ground.reserve(512);
    d.Casters.reserve(64);
    d.Shadows.reserve(64);
    d.Particles.reserve(1024);
    d.Ui.reserve(1024);

    // GL holds an error until it is read, so this one test covers the calls above it.
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        Log::Error(Format("render: GL error 0x%x while setting up", e));
        return false;
    }
    _ready = true;
    return true;
}

// Keeps both sides at least 1, as a minimised window may report 0 x 0 and the aspect ratio divides
// by the height.
void Renderer::SetFramebufferSize(int width, int height) {
    _width = std::max(width, 1);
    _height = std::max(height, 1);
}

// Draws one frame at the current framebuffer size. With no engine or no scene it still clears,
// draws the sky and runs the remaining passes with default settings.
void Renderer::RenderFrame() {
    if (!_ready) return;
    _stats = {};
    // The engine set by Install wins; a renderer made without it falls back on the current engine,
    // if there is one.
    Engine* engine = _engine ? _engine : (Engine::HasCurrent() ? &Engine::Current() : nullptr);
    _scene = engine ? engine->FindService<RenderScene>() : nullptr;
    const camera::CameraService* cameras = engine ? engine->FindService<camera::CameraService>() : nullptr;
    const camera::Camera* main = cameras ? cameras->Main() : nullptr;
    // A camera source comes first. When it is absent or returns false, _camera is overwritten from
    // the main camera, or from FallbackCamera when there is none.
    if (!_cameraSource || !_cameraSource(_camera)) {
        // The main camera, which the camera brain moves to the live virtual camera.
        if (main) {
            const scene::Transform& t = main->GetTransform();
            _camera.Position = t.Position();
            _camera.Rotation = t.Rotation();
            _camera.FieldOfView = main->FieldOfView;
            _camera.NearClip = main->NearClip;
            _camera.FarClip = main->FarClip;
        } else {
            _camera = FallbackCamera;
        }
    }

    const float aspect = static_cast<float>(_width) / static_cast<float>(_height);
    const Vector3 forward = _camera.Rotation * Vector3(0, 0, 1);
    const Vector3 up = _camera.Rotation * Vector3(0, 1, 0);
    // Left-handed like the scene: +x is to the right of a camera looking along +z.
    const Matrix4 view = glm::lookAtLH(_camera.Position, _camera.Position + forward, up);
    // The NO form maps depth to -1 to 1, GL's own clip range, which the near and far culling
    // planes in DrawMeshes rely on. The field of view is vertical and held in degrees.
    const Matrix4 projection =
        glm::perspectiveLH_NO(glm::radians(_camera.FieldOfView), aspect, _camera.NearClip, _camera.FarClip);
    _viewProjection = projection * view;

    // Taken once, so that sky, fog, light and shadows agree within the frame.
    _env = _scene ? _scene->CurrentEnvironment() : Environment{};
    // Without a settings component, the main camera's clear colour serves as horizon and zenith,
    // giving a flat sky. Fog follows, because it fades to SkyColor.
    if ((!_scene || !_scene->HasSettings()) && main) _env.SkyColor = _env.ZenithColor = main->ClearColor;
    const Environment& env = _env;

    glViewport(0, 0, _width, _height);
    glClearColor(env.SkyColor.R, env.SkyColor.G, env.SkyColor.B, 1);
    // glClear obeys the depth mask, so writing has to be on or the last frame's depths would stay.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // The sky is drawn after the opaque meshes (DrawMeshes calls DrawSky), depth-tested against the far
    // plane, so that only the pixels nothing covers are shaded: the same picture as drawing it first, without
    // shading the whole screen twice (most of it is ground), which software rasterisers pay for in full.
    DrawMeshes();
    // Uses the casters and ground that DrawMeshes has just listed. The shadows come before the
    // particles, which blend over them.
    DrawShadows();
    DrawParticles();
    DrawUi();
    glBindVertexArray(0);

    // Taken after the UI, so overlays are in the picture. The path is cleared whether or not the
    // writing succeeds, so a request is tried once.
    if (!_screenshotPath.empty()) {
        WriteScreenshot(_screenshotPath);
        _screenshotPath.clear();
    }
}

// Fills the uncovered pixels with one triangle. It changes the program, blending, culling and
// vertex array, so a caller that goes on drawing must set its own again.
void Renderer::DrawSky() {
    Impl& d = *_impl;
    // Gives the shader a way back from clip space to the world.
    const Matrix4 inverse = glm::inverse(_viewProjection);
    glUseProgram(d.SkyProgram);
    glUniformMatrix4fv(d.SkyInverse, 1, GL_FALSE, glm::value_ptr(inverse));
    glUniform3f(d.SkyHorizon, _env.SkyColor.R, _env.SkyColor.G, _env.SkyColor.B);
    glUniform3f(d.SkyZenith, _env.ZenithColor.R, _env.ZenithColor.G, _env.ZenithColor.B);
    // At the far plane (depth 1, what the clear leaves): passes only where no opaque mesh was drawn.
    glEnable(GL_DEPTH_TEST);
    // The triangle lies at exactly the cleared depth, so GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    // The sky tests depth but leaves it untouched for the passes that follow.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(d.SkyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    ++_stats.DrawCalls;
}

// Sorts the scene's renderers into opaque and blended batches per primitive, draws them with the
// sky in between, and on the way records what DrawShadows needs.
void Renderer::DrawMeshes() {
    Impl& d = *_impl;
    for (auto& v : d.Opaque) v.clear();
    for (auto& v : d.Blended) v.clear();
    d.Ground.clear();
    d.Casters.clear();

    // Frustum planes (Gribb and Hartmann) for sphere culling.
    const Matrix4 t = glm::transpose(_viewProjection);
    // After the transpose, t[i] is row i of the matrix. The six sums and differences are left,
    // right, bottom, top, near and far, with normals pointing inwards and not of unit length.
    const std::array<Vector4, 6> planes = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                           t[3] - t[1], t[3] + t[2], t[3] - t[2]};

    // An empty list to refer to when there is no scene, so the loop borrows a list in both cases
    // and copies neither. Renderers() closes its holes first, so no entry is null.
    static const std::vector<MeshRenderer*> none;
    for (const MeshRenderer* r : _scene ? _scene->Renderers() : none) {
        const auto kind = static_cast<size_t>(r->Shape);
        // Guards the arrays indexed by kind against Count or a value beyond it.
        if (kind >= static_cast<size_t>(Impl::Kinds)) continue;
        const Matrix4 model = r->ModelMatrix();
        const Vector3 centre(model[3]);
        const Vector3 h = d.Meshes[kind].HalfExtent;
        // The model's axes scaled to half the mesh's size, in world space; the bounds below are
        // built from these three vectors.
        const Vector3 ax = Vector3(model[0]) * h.x, ay = Vector3(model[1]) * h.y,
                      az = Vector3(model[2]) * h.z;
        // Half the diagonal of the box when its axes are perpendicular. A unit box scaled by 2 has
        // three axes of length 1, so the radius is about 1.73.
        const float radius = std::sqrt(glm::dot(ax, ax) + glm::dot(ay, ay) + glm::dot(az, az));

        // Recorded before the culling and alpha tests, so a caster outside the view can still drop
        // a shadow into it. A caster is not listed as ground: its own centre lies inside it, and
        // it would be found as the surface below itself.
        if (r->CastsShadow) {
            // Summing the absolute components gives the half size of the world-aligned box. A unit
            // box turned 45 degrees about y comes to 0.35 + 0.35, about 0.71, on x and z.
            const float halfWidth = std::max(std::abs(ax.x) + std::abs(ay.x) + std::abs(az.x),
                                             std::abs(ax.z) + std::abs(ay.z) + std::abs(az.z));
            d.Casters.push_back({centre, halfWidth, std::abs(ax.y) + std::abs(ay.y) + std::abs(az.y)});
        } else if (r->ReceivesShadow && (r->Shape == Primitive::Box || r->Shape == Primitive::Plane ||
                                         r->Shape == Primitive::Cylinder)) {
            d.Ground.push_back({model, Matrix4(1.0f), centre, radius, r->Shape == Primitive::Plane, false});
        }

        bool visible = true;
        // The sphere is dropped once it lies wholly behind one plane. Scaling the radius by the
        // normal's length saves normalising the planes. Near a frustum corner a hidden sphere may
        // pass, which costs a draw but loses nothing from the picture.
        for (const Vector4& p : planes)
            if (glm::dot(Vector3(p), centre) + p.w < -radius * glm::length(Vector3(p))) {
                visible = false;
                break;
            }
        if (!visible) {
            ++_stats.Culled;
            continue;
        }
        const wh::Color c = r->EffectiveColor();
        // A fully transparent mesh is not drawn and not counted as culled, though it may already
        // be listed as a caster or as ground.
        if (c.A <= 0) continue;
        MeshInstance inst;
        std::copy_n(glm::value_ptr(model), 16, inst.Model);
        SetColor(inst.Color, c);
        inst.Params[0] = r->EffectiveUnlit() ? 1.0f : 0.0f;
        inst.Params[1] = inst.Params[2] = inst.Params[3] = 0;
        (c.A < 1 ? d.Blended : d.Opaque)[kind].push_back(inst);
    }

    // One upload: every opaque batch, then every blended one.
    d.Upload.clear();
    // The order of batches here is the order in which drawBatches walks the buffer; the two must
    // change together.
    for (const auto& v : d.Opaque) d.Upload.insert(d.Upload.end(), v.begin(), v.end());
    for (const auto& v : d.Blended) d.Upload.insert(d.Upload.end(), v.begin(), v.end());
    // With no mesh left to draw, the sky is still needed, and DrawSky leaves culling and blending
    // off just as the full path does.
    if (d.Upload.empty()) {
        DrawSky();
        return;
    }
    Stream(d.MeshInstances, d.MeshCapacity, d.Upload.data(), d.Upload.size() * sizeof(MeshInstance));

    const Environment& env = _env;
    // Negated because LightDirection is the way the light travels. A zero vector cannot be
    // normalised, so it is taken as straight down and toLight becomes (0, 1, 0).
    const Vector3 toLight =
        -glm::normalize(env.LightDirection == Vector3(0) ? Vector3(0, -1, 0) : env.LightDirection);

    glUseProgram(d.MeshProgram);
    glUniformMatrix4fv(d.Mesh.ViewProjection, 1, GL_FALSE, glm::value_ptr(_viewProjection));
    glUniform3f(d.Mesh.ToLight, toLight.x, toLight.y, toLight.z);
    glUniform3f(d.Mesh.LightColor, env.LightColor.R, env.LightColor.G, env.LightColor.B);
    glUniform3f(d.Mesh.Ambient, env.AmbientColor.R, env.AmbientColor.G, env.AmbientColor.B);
    // Fog fades to the horizon colour, so distant meshes merge into the sky behind them.
    glUniform3f(d.Mesh.FogColor, env.SkyColor.R, env.SkyColor.G, env.SkyColor.B);
    glUniform2f(d.Mesh.FogRange, env.FogStart, env.FogEnd);
    glUniform3f(d.Mesh.CameraPosition, _camera.Position.x, _camera.Position.y, _camera.Position.z);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // The meshes wind counter-clockwise in the scene's coordinates; the left-handed view mirrors that.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);

    // Counts instances across both drawBatches calls, so the blended batches begin where the
    // opaque ones ended. With 10 opaque boxes and 3 opaque spheres, the spheres start at byte 960
    // and the first blended batch at 1248.
    size_t offset = 0;
    auto drawBatches = [&](const std::array<std::vector<MeshInstance>, Impl::Kinds>& batches) {
        for (int k = 0; k < Impl::Kinds; ++k) {
            const auto& list = batches[static_cast<size_t>(k)];
            if (list.empty()) continue;
            const auto& mesh = d.Meshes[static_cast<size_t>(k)];
            glBindVertexArray(mesh.Vao);
            glBindBuffer(GL_ARRAY_BUFFER, d.MeshInstances);
            // Selects the batch by moving the attribute pointers, since the draw call itself
            // starts at instance 0.
            InstanceAttributes(2, 6, sizeof(MeshInstance), offset * sizeof(MeshInstance));
            // A plane is seen from both sides.
            if (static_cast<Primitive>(k) == Primitive::Plane) glDisable(GL_CULL_FACE);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.IndexCount, GL_UNSIGNED_SHORT, nullptr,
                                    static_cast<GLsizei>(list.size()));
            if (static_cast<Primitive>(k) == Primitive::Plane) glEnable(GL_CULL_FACE);
            ++_stats.DrawCalls;
            _stats.MeshInstances += static_cast<int>(list.size());
            offset += list.size();
        }
    };
    drawBatches(d.Opaque);
    DrawSky(); // behind the blended meshes, over nothing opaque
    // DrawSky has switched program and turned culling off, so both are set again before the
    // blended batches.
    glUseProgram(d.MeshProgram);
    glEnable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Blended meshes are still hidden by nearer opaque ones, but they write no depth, so they do
    // not cut holes in each other or in the shadows and particles drawn later.
    glDepthMask(GL_FALSE);
    drawBatches(d.Blended);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    // The quad passes that follow do not set culling themselves and count on finding it off.
    glDisable(GL_CULL_FACE);
}

// Casts a ray straight down from each caster's centre and lays one flat quad on the nearest ground
// found. The light's direction plays no part. The cost is casters times ground pieces, so cheap
// rejections come first.
void Renderer::DrawShadows() {
    Impl& d = *_impl;
    d.Shadows.clear();
    const Environment& env = _env;
    if (env.ShadowOpacity <= 0) return;

    for (const Caster& c : d.Casters) {
        // The first ground surface straight below the caster's centre.
        float best = 1e30f;
        for (GroundCandidate& g : d.Ground) {
            const float dx = g.Centre.x - c.Centre.x, dz = g.Centre.z - c.Centre.z;
            // Skips ground whose bounding sphere is out of reach sideways or lies wholly above the
            // caster, before any matrix is inverted.
            if (dx * dx + dz * dz > g.Radius * g.Radius || g.Centre.y - g.Radius > c.Centre.y) continue;
            // Inverted on first need and kept for the frame, so several casters over one floor
            // share the work.
            if (!g.HasInverse) {
                g.Inverse = glm::inverse(g.Model);
                g.HasInverse = true;
            }
            // In the ground's own space the surface is an upright unit box, whatever its turn or
            // scale. The point has w = 1 and the direction w = 0, so translation moves only the
            // point. The direction is not normalised, so distances along it remain world units.
            const Vector3 o(g.Inverse * Vector4(c.Centre, 1));
            const Vector3 dir(g.Inverse * Vector4(0, -1, 0, 0));
            // A plane has no thickness, so it is given a sliver in y for the ray to enter.
            // Cylinders are tested as their enclosing box.
            const Vector3 lo(-0.5f, g.Plane ? -0.001f : -0.5f, -0.5f),
                hi(0.5f, g.Plane ? 0.001f : 0.5f, 0.5f);
            float tmin = -1e30f, tmax = 1e30f;
            bool miss = false;
            for (int a = 0; a < 3 && !miss; ++a) {
                // A ray parallel to this pair of faces cannot be divided by its direction: it is
                // either between them all the way or a miss.
                if (std::abs(dir[a]) < 1e-8f) {
                    if (o[a] < lo[a] || o[a] > hi[a]) miss = true;
                    continue;
                }
                // The distances to the two faces, put in order; the ray is inside the box where
                // the spans of the three axes overlap. From y = 3 above a unit box at the origin,
                // y gives 3.5 and 2.5, so tmin is 2.5 and the surface is at 3 - 2.5 = 0.5.
                float t0 = (lo[a] - o[a]) / dir[a], t1 = (hi[a] - o[a]) / dir[a];
                if (t0 > t1) std::swap(t0, t1);
                tmin = std::max(tmin, t0);
                tmax = std::min(tmax, t1);
                if (tmin > tmax) miss = true;
            }
            // A caster whose centre is a little inside the ground still gets its shadow on top of it.
            if (!miss && tmax >= 0 && tmin >= -c.HalfHeight && tmin < best) best = tmin;
        }
        // No ground was found: best still holds its starting value.
        if (best > 1e29f) continue;
        // The gap between the caster's underside and the surface, zero when it rests on it or
        // sinks in. With best = 2.5 and a half height of 0.5 the gap is 2, so the fade is 0.5; at
        // a gap of 4 the shadow is gone.
        const float above = std::max(0.0f, best - c.HalfHeight);
        const float fade = math::Clamp01(1 - above / 4);
        if (fade <= 0) continue;
        ShadowInstance s;
        s.CentreRadius[0] = c.Centre.x;
        // The surface height, raised a little so the quad does not fight with the ground for the
        // same depth.
        s.CentreRadius[1] = c.Centre.y - best + 0.02f;
        s.CentreRadius[2] = c.Centre.z;
        // Wider than the caster and growing with the gap: a gap of 2 enlarges it by a factor of
        // 1.3. The lower bound keeps thin casters from losing their shadow.
        s.CentreRadius[3] = std::max(c.HalfWidth * 1.7f, 0.05f) * (1 + above * 0.15f);
        s.Params[0] = env.ShadowOpacity * fade;
        s.Params[1] = s.Params[2] = s.Params[3] = 0;
        d.Shadows.push_back(s);
    }
    if (d.Shadows.empty()) return;
    Stream(d.ShadowInstances, d.ShadowCapacity, d.Shadows.data(), d.Shadows.size() * sizeof(ShadowInstance));
    glUseProgram(d.ShadowProgram);
    glUniformMatrix4fv(d.Shadow.ViewProjection, 1, GL_FALSE, glm::value_ptr(_viewProjection));
    glUniform2f(d.Shadow.FogRange, env.FogStart, env.FogEnd);
    glUniform3f(d.Shadow.CameraPosition, _camera.Position.x, _camera.Position.y, _camera.Position.z);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the quads slightly towards the camera in depth, which helps at distances where the
    // small lift is too fine for the depth buffer.
    glPolygonOffset(-1, -1);
    glBindVertexArray(d.ShadowVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(d.Shadows.size()));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++_stats.DrawCalls;
    _stats.Shadows = static_cast<int>(d.Shadows.size());
}

// A free function in front of the member, so that a caller needs no access to Impl.
void AppendParticle(Renderer& r, const anim::Particle& p) {
    r.AppendParticleInstance(p);
}

// Adds to the current frame's list and expects Impl to exist, as it does during RenderFrame.
// DrawParticles clears the list before collecting, so particles appended at other times are not
// drawn. Invisible or sizeless ones are dropped here.
void Renderer::AppendParticleInstance(const anim::Particle& p) {
    if (p.Tint.A <= 0 || p.Size <= 0) return;
    ParticleInstance inst;
    inst.CentreSize[0] = p.Position.x;
    inst.CentreSize[1] = p.Position.y;
    inst.CentreSize[2] = p.Position.z;
    inst.CentreSize[3] = p.Size;
    SetColor(inst.Color, p.Tint);
    _impl->Particles.push_back(inst);
}

void Renderer::DrawParticles() {
    Impl& d = *_impl;
    d.Particles.clear();
    CollectParticles();
    if (d.Particles.empty()) return;
    Stream(d.ParticleInstances, d.ParticleCapacity, d.Particles.data(),
           d.Particles.size() * sizeof(ParticleInstance));
    // The camera's own axes in world space, along which each quad is spread so that it faces the
    // viewer.
    const Vector3 right = _camera.Rotation * Vector3(1, 0, 0), up = _camera.Rotation * Vector3(0, 1, 0);
    glUseProgram(d.ParticleProgram);
    glUniformMatrix4fv(d.Particle.ViewProjection, 1, GL_FALSE, glm::value_ptr(_viewProjection));
    glUniform3f(d.Particle.CameraRight, right.x, right.y, right.z);
    glUniform3f(d.Particle.CameraUp, up.x, up.y, up.z);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles are hidden by nearer meshes but do not hide one another through depth.
    glDepthMask(GL_FALSE);
    glBindVertexArray(d.ParticleVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(d.Particles.size()));
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    ++_stats.DrawCalls;
    _stats.Particles = static_cast<int>(d.Particles.size());
}

// Queues one quad for the UI pass. DrawUi empties the list first, so the quad has to be added from
// CollectUi or an overlay to be seen. Empty or fully transparent quads, and calls before setup,
// are ignored.
void Renderer::AddUiQuad(const UiQuad& q) {
    if (!_ready || q.Width <= 0 || q.Height <= 0 || q.Tint.A <= 0) return;
    UiInstance u;
    u.Rect[0] = q.X;
    u.Rect[1] = q.Y;
    u.Rect[2] = q.Width;
    u.Rect[3] = q.Height;
    u.Uv[0] = q.U0;
    u.Uv[1] = q.V0;
    u.Uv[2] = q.U1;
    u.Uv[3] = q.V1;
    SetColor(u.Color, q.Tint);
    u.Params[0] = q.Mode;
    u.Params[1] = q.CornerRadius;
    u.Params[2] = u.Params[3] = 0;
    _impl->Ui.push_back(u);
}

// Lays out one line of text as a quad per glyph, with y as the baseline. Without a loaded font it
// adds nothing.
void Renderer::AddText(std::string_view utf8, float x, float y, float pixelHeight, const wh::Color& color,
                       float alignX) {
    const FontAtlas& font = FontAtlas::Default();
    if (!font.Loaded() || utf8.empty() || pixelHeight <= 0) return;
    const float scale = pixelHeight / font.PixelHeight();
    // alignX is the share of the width that lies left of x: 0 starts there, 0.5 centres, 1 ends
    // there. Text 100 wide at x = 300 with 0.5 starts at 250.
    float penX = x - alignX * font.MeasureWidth(utf8, pixelHeight);
    // Glyphs are laid out at the atlas size (y down from the baseline), then scaled about the pen.
    float atlasPen = 0;
    // No step in the loop header: NextCodePoint moves i past the bytes it reads, so a code point
    // without a quad is passed over as well.
    for (size_t i = 0; i < utf8.size();) {
        GlyphQuad g;
        if (!font.Glyph(FontAtlas::NextCodePoint(utf8, i), atlasPen, 0, g)) continue;
        UiQuad q;
        q.X = penX + g.X0 * scale;
        // Y1 is the glyph's lower edge, measured downwards, while the quad's y grows upwards,
        // hence the minus. At scale 0.5, a glyph from Y0 = -20 to Y1 = 4 becomes a quad 12 high
        // starting 2 below the baseline.
        q.Y = y - g.Y1 * scale;
        q.Width = (g.X1 - g.X0) * scale;
        q.Height = (g.Y1 - g.Y0) * scale;
        q.U0 = g.U0;
        q.V0 = g.V0;
        q.U1 = g.U1;
        q.V1 = g.V1;
        q.Tint = color;
        q.Mode = 1;
        AddUiQuad(q);
    }
}

// Overlays run in the order they were added. Ids come from a counter and are not handed out again
// on removal, so an old id cannot remove a newer overlay.
int Renderer::AddOverlay(std::function<void(Renderer&)> draw) {
    _overlays.emplace_back(_nextOverlay, std::move(draw));
    return _nextOverlay++;
}

// An unknown id removes nothing.
void Renderer::RemoveOverlay(int id) {
    std::erase_if(_overlays, [id](const auto& o) { return o.first == id; });
}

// Collects the frame's quads and draws them in one call. Instances are painted in list order, so
// overlays lie above what CollectUi adds, and later quads above earlier ones.
void Renderer::DrawUi() {
    Impl& d = *_impl;
    d.Ui.clear();
    CollectUi();
    for (auto& [id, draw] : _overlays) draw(*this);
    if (d.Ui.empty()) return;
    Stream(d.UiInstances, d.UiCapacity, d.Ui.data(), d.Ui.size() * sizeof(UiInstance));
    glUseProgram(d.UiProgram);
    glUniform2f(d.UiU.ScreenSize, static_cast<float>(_width), static_cast<float>(_height));
    glUniform1i(d.UiU.Atlas, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.Atlas);
    // The UI covers the scene whatever its depth, so order alone decides what is on top.
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(d.UiVao);
    glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(d.Ui.size()));
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    ++_stats.DrawCalls;
    _stats.UiQuads = static_cast<int>(d.Ui.size());
}

// Fills rgba with the framebuffer as tightly packed rows, the top row first, resizing it to fit.
void Renderer::ReadPixels(std::vector<uint8_t>& rgba) {
    const size_t row = static_cast<size_t>(_width) * 4;
    rgba.resize(row * static_cast<size_t>(_height));
    // The row size above allows for no padding; an alignment of 8 would add some when the width is
    // odd.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // GL reads bottom-up.
    std::vector<uint8_t> swap(row);
    // Swaps rows from both ends inwards. With a height of 5 it swaps 0 with 4 and 1 with 3, and
    // the middle row stays where it is.
    for (int y = 0; y < _height / 2; ++y) {
        uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba.data() + static_cast<size_t>(_height - 1 - y) * row;
        std::copy_n(a, row, swap.data());
        std::copy_n(b, row, a);
        std::copy_n(swap.data(), row, b);
    }
}

// Writes the current framebuffer as a PNG and returns false, with a log entry if the file cannot
// be written, or silently if the renderer is not ready. The path is taken as UTF-8 on Windows too.
bool Renderer::WriteScreenshot(const std::string& path) {
    if (!_ready) return false;
    std::vector<uint8_t> rgba;
    ReadPixels(rgba);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255; // the framebuffer's alpha is not a picture's
    if (!stbi_write_png(path.c_str(), _width, _height, 4, rgba.data(), _width * 4)) {
        Log::Error(Format("render: cannot write screenshot %s", path.c_str()));
        return false;
    }
    Log::Info(Format("render: screenshot %dx%d written to %s", _width, _height, path.c_str()));
    return true;
}

} // namespace wh::render
