// A girl in the level: puts Girl on her entity, gives her the next idle variant and dresses her from her
// material lists (one skin tone with the clothes that go with it, a hair colour).
#pragma once

#include "engine/anim/Animator.h"
#include "engine/render/MeshRenderer.h"
#include "engine/serial/Registry.h"
#include "game/core/ViewComponents.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wh::game::run {

// One skin tone and the clothes that go with it.
struct SkinColorMaterials {
    std::string Name; // a label for the author
    std::vector<serial::AssetRef<render::Material>> BodyMaterials;
    std::vector<serial::AssetRef<render::Material>> ClothesMaterials;
};

class GirlViewComponent : public ViewComponent {
public:
    // Idle variants run 0 to this, one girl after another.
    static constexpr int32_t LastIdleVariant = 3;

    std::string_view TypeName() const override { return "GirlViewComponent"; }
    static void Reflect(serial::TypeInfo<GirlViewComponent>& t);

    void EntityInit(ecs::Entity ecsEntity, ecs::World& ecsWorld, bool parentOnScene) override;

    scene::Ref<anim::Animator> Animator;
    scene::TransformRef Visuals;
    scene::Ref<render::MeshRenderer> BodyRenderer;
    scene::Ref<render::MeshRenderer> HairRenderer;
    scene::Ref<render::MeshRenderer> FeetRenderer;
    scene::Ref<render::MeshRenderer> ClothesRenderer;
    std::vector<SkinColorMaterials> skinColorMaterials;
    std::vector<serial::AssetRef<render::Material>> HairMaterials;
    ecs::Entity Entity;

    // The idle variant the next girl gets; shared by every girl of the process.
    static int32_t lastIdleParam;

private:
    // Shows the clothes instead of the bare feet and draws skin, body, hair and clothes materials, in
    // that order, from the shared random generator.
    void SetupModel();
    // A uniformly drawn entry, or an empty reference (with an error naming `list`) when the list is empty.
    serial::AssetRef<render::Material> Draw(const std::vector<serial::AssetRef<render::Material>>& materials,
                                            const char* list) const;
};

} // namespace wh::game::run
