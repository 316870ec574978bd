#include "engine/render/FigureRig.h"
#include "engine/render/HingeRig.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RoadLook.h"
#include "engine/render/Spin.h"

namespace wh::render {

void RegisterTypes(serial::Registry& r) {
    if (r.Find<MeshRenderer>()) return; // already registered: fields must not be added twice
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
    r.Behaviour<FigureRig>("FigureRig");
    r.Behaviour<RoadLook>("RoadLook");
    r.Behaviour<HingeRig>("HingeRig");
    r.Behaviour<Spin>("Spin")
        .Field("Axis", &Spin::Axis)
        .Field("DegreesPerSecond", &Spin::DegreesPerSecond)
        .Field("BobHeight", &Spin::BobHeight)
        .Field("BobPeriod", &Spin::BobPeriod);
}

} // namespace wh::render
