/*
 * When a girl's entity is set up, her view copies its references into the Girl component, gives
 * her the next idle variant in turn and dresses her at random. Skin and clothes materials come
 * from one randomly picked skin entry so that they belong together, while hair is drawn
 * independently. An empty list is logged and leaves the renderers it would have changed as
 * authored.
 */
#include "game/run/GirlViewComponent.h"

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/SceneObject.h"
#include "game/run/GirlComponents.h"

namespace wh::game::run {

// Shared by all girls, so those set up one after another get successive variants: 0, 1 and so on
// up to LastIdleVariant, then 0 again.
int32_t GirlViewComponent::lastIdleParam = 0;

void GirlViewComponent::Reflect(serial::TypeInfo<GirlViewComponent>& t) {
    t.Field("Animator", &GirlViewComponent::Animator)
        .Field("Visuals", &GirlViewComponent::Visuals)
        .Field("BodyRenderer", &GirlViewComponent::BodyRenderer)
        .Field("HairRenderer", &GirlViewComponent::HairRenderer)
        .Field("FeetRenderer", &GirlViewComponent::FeetRenderer)
        .Field("ClothesRenderer", &GirlViewComponent::ClothesRenderer)
        .Field("skinColorMaterials", &GirlViewComponent::skinColorMaterials)
        .Field("HairMaterials", &GirlViewComponent::HairMaterials);
}

void GirlViewComponent::EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) {
    Girl& girl = ecsWorld.Get<Girl>(ecsEntity);
    girl.Animator = Animator;
    girl.Visuals = Visuals;
    girl.FeetRenderer = FeetRenderer;
    girl.ClothesRenderer = ClothesRenderer;

    if (anim::Animator* animator = Animator.Get())
        animator->SetFloat(anim::Animator::Hash("idleVars"), static_cast<float>(lastIdleParam));
    ++lastIdleParam;
    if (lastIdleParam > LastIdleVariant) lastIdleParam = 0;

    Entity = ecsEntity;
    SetupModel();
}

void GirlViewComponent::SetupModel() {
    // She starts with her clothes shown and the feet object hidden; the feet still receive the
    // body material below, so their skin matches if they are shown later.
    if (render::MeshRenderer* feet = FeetRenderer.Get()) feet->Object().SetActive(false);
    if (render::MeshRenderer* clothes = ClothesRenderer.Get()) clothes->Object().SetActive(true);

    // An empty list is a content error: the girl keeps the authored look of what it would have dressed.
    serial::AssetRef<render::Material> body, hair, clothes;
    // Stays null when there is no skin entry, which also skips the clothes draw further down; hair
    // does not depend on it.
    const SkinColorMaterials* skin = nullptr;
    if (skinColorMaterials.empty()) {
        Log::Error(
            Format("%s: GirlViewComponent: skinColorMaterials is empty; the girl keeps her authored skin "
                   "and clothes",
                   Object().Name().c_str()));
    } else {
        skin = &skinColorMaterials[Random::Range(0, static_cast<int>(skinColorMaterials.size()))];
        body = Draw(skin->BodyMaterials, "BodyMaterials");
    }
    hair = Draw(HairMaterials, "HairMaterials");
    if (skin) clothes = Draw(skin->ClothesMaterials, "ClothesMaterials");

    if (body) {
        if (render::MeshRenderer* r = BodyRenderer.Get()) r->SetMaterial(body);
        if (render::MeshRenderer* r = FeetRenderer.Get()) r->SetMaterial(body);
    }
    if (hair)
        if (render::MeshRenderer* r = HairRenderer.Get()) r->SetMaterial(hair);
    if (clothes)
        if (render::MeshRenderer* r = ClothesRenderer.Get()) r->SetMaterial(clothes);
}

// An empty list yields an empty reference, which SetupModel takes as a sign to leave the renderer
// alone. The check has to come before the random pick, because a size of 0 offers no valid index.
serial::AssetRef<render::Material>
GirlViewComponent::Draw(const std::vector<serial::AssetRef<render::Material>>& materials,
                        const char* list) const {
    if (materials.empty()) {
        Log::Error(Format("%s: GirlViewComponent: %s is empty; that part keeps its authored look",
                          Object().Name().c_str(), list));
        return {};
    }
    return materials[Random::Range(0, static_cast<int>(materials.size()))];
}

} // namespace wh::game::run
