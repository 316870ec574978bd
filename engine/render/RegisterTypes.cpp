/*
 * Binds the render types to the text names the serial registry is given: the enum by its values,
 * the asset and the two behaviours by pointers to their members.
 */
#include "engine/render/MeshRenderer.h"

namespace wh::render {

// A key and its member may differ: "Primitive" is bound to Shape and "Color" to BaseColor.
// Renaming a member therefore leaves the key alone, whereas editing a string changes the name the
// registry is given.
void RegisterTypes(serial::Registry& r) {
    // Count is left out because it is the number of shapes, not a shape.
    r.Enum<Primitive>("Primitive", {{"Box", Primitive::Box},
                                    {"Sphere", Primitive::Sphere},
                                    {"Cylinder", Primitive::Cylinder},
                                    {"Capsule", Primitive::Capsule},
                                    {"Plane", Primitive::Plane},
                                    {"Cone", Primitive::Cone}});
    r.Asset<Material>("Material").Field("Color", &Material::BaseColor).Field("Unlit", &Material::Unlit);
    r.Behaviour<MeshRenderer>("MeshRenderer")
        .Field("Primitive", &MeshRenderer::Shape)
        .Field("Color", &MeshRenderer::BaseColor)
        .Field("Material", &MeshRenderer::SharedMaterial)
        .Field("Size", &MeshRenderer::Size)
        .Field("Center", &MeshRenderer::Center)
        .Field("CastsShadow", &MeshRenderer::CastsShadow)
        .Field("ReceivesShadow", &MeshRenderer::ReceivesShadow)
        .Field("Unlit", &MeshRenderer::Unlit);
    r.Behaviour<RenderSettings>("RenderSettings")
        .Field("LightDirection", &RenderSettings::LightDirection)
        .Field("LightColor", &RenderSettings::LightColor)
        .Field("AmbientColor", &RenderSettings::AmbientColor)
        .Field("SkyColor", &RenderSettings::SkyColor)
        .Field("ZenithColor", &RenderSettings::ZenithColor)
        .Field("FogStart", &RenderSettings::FogStart)
        .Field("FogEnd", &RenderSettings::FogEnd)
        .Field("ShadowOpacity", &RenderSettings::ShadowOpacity);
}

} // namespace wh::render
