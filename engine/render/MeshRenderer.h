// Scene-side drawing components: a mesh renderer draws one built-in primitive in a material colour;
// a material is a shared stored asset; render settings set the light, the sky and the fog of a scene.
// These exist in every build (headless too, so that level files load the same everywhere); only the GL
// renderer (Renderer.h) is absent without a display. Enabled ones are listed by the engine's render scene
// (RenderScene.h).
#pragma once

#include "engine/core/Math.h"
#include "engine/render/Primitives.h"
#include "engine/scene/Behaviour.h"
#include "engine/serial/Registry.h"

#include <vector>

namespace wh::render {

class RenderScene;

// A surface look shared by many renderers (`{"asset": "materials/Road"}` in files).
class Material : public serial::StoredAsset {
public:
    wh::Color BaseColor{1, 1, 1, 1}; // "Color"; alpha below 1 draws blended
    bool Unlit = false;              // ignores the light (signs, glowing things)
};

class MeshRenderer : public scene::Behaviour {
public:
    Primitive Shape = Primitive::Box;                  // "Primitive"
    wh::Color BaseColor{0.8f, 0.8f, 0.8f, 1};          // "Color": used when no material is set
    serial::AssetRef<render::Material> SharedMaterial; // "Material"
    Vector3 Size{1, 1, 1};      // the mesh's scale inside the object, before the object's own transform
    Vector3 Center{0, 0, 0};    // the mesh's offset inside the object
    bool CastsShadow = false;   // draws a soft blob on the ground below it (characters)
    bool ReceivesShadow = true; // boxes, planes and cylinders that may be the ground under a blob
    bool Unlit = false;

    std::string_view TypeName() const override { return "MeshRenderer"; }
    void OnEnabled() override;
    void OnDisabled() override;
    ~MeshRenderer() override;

    void SetMaterial(const serial::AssetRef<render::Material>& material) { SharedMaterial = material; }
    wh::Color EffectiveColor() const { return SharedMaterial ? SharedMaterial->BaseColor : BaseColor; }
    bool EffectiveUnlit() const { return Unlit || (SharedMaterial && SharedMaterial->Unlit); }
    // Object transform times the mesh's own offset and size.
    Matrix4 ModelMatrix() const;

    // The current engine's enabled renderers, in enabling order (RenderScene::Renderers()); empty without
    // one.
    static const std::vector<MeshRenderer*>& Enabled();

private:
    friend class RenderScene;
    RenderScene* _scene = nullptr; // the render scene that lists it while enabled
    int _listIndex = -1;           // its place in that list
};

// The light and the atmosphere of a scene: by default a warm sun from behind the left shoulder, a pale
// blue sky and fog from 40 to 140 units.
struct Environment {
    Vector3 LightDirection{-0.35f, -0.85f, 0.4f}; // the way the light travels
    wh::Color LightColor{1.0f, 0.96f, 0.88f, 1};
    wh::Color AmbientColor{0.42f, 0.46f, 0.55f, 1}; // from the sky; the ground side gets less
    wh::Color SkyColor{0.62f, 0.80f, 0.95f, 1};     // the sky at the horizon, and the fog
    wh::Color ZenithColor{0.36f, 0.58f, 0.92f, 1};  // the sky overhead
    float FogStart = 40;
    float FogEnd = 140;
    float ShadowOpacity = 0.6f;
};

// A scene's environment; the renderer uses the first enabled one, else the defaults above.
class RenderSettings : public scene::Behaviour {
public:
    Vector3 LightDirection = Environment{}.LightDirection;
    wh::Color LightColor = Environment{}.LightColor;
    wh::Color AmbientColor = Environment{}.AmbientColor;
    wh::Color SkyColor = Environment{}.SkyColor;
    wh::Color ZenithColor = Environment{}.ZenithColor;
    float FogStart = Environment{}.FogStart;
    float FogEnd = Environment{}.FogEnd;
    float ShadowOpacity = Environment{}.ShadowOpacity;

    std::string_view TypeName() const override { return "RenderSettings"; }
    void OnEnabled() override;
    void OnDisabled() override;
    ~RenderSettings() override;

    Environment Get() const {
        return {LightDirection, LightColor, AmbientColor, SkyColor,
                ZenithColor,    FogStart,   FogEnd,       ShadowOpacity};
    }
    // The current engine's environment: the first enabled settings component's, or the defaults.
    static Environment Current();
    // Whether the current engine has an enabled settings component.
    static bool Any();

private:
    friend class RenderScene;
    RenderScene* _scene = nullptr;
};

// MeshRenderer, Material, RenderSettings and the Primitive enum.
void RegisterTypes(serial::Registry& r);

} // namespace wh::render
