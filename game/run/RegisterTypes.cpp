#include "game/run/RegisterTypes.h"

#include "game/run/DiamondViewComponent.h"
#include "game/run/GirlViewComponent.h"
#include "game/run/GirlsCrowdTemplate.h"
#include "game/run/UPointerListener.h"
#include "game/run/UserInputSystems.h"

namespace wh::game::run {

void RegisterTypes(serial::Registry& r) {
    r.Asset<UserInputSystems>("UserInputSystems");
    r.Behaviour<UPointerListener>("UPointerListener");
    r.Behaviour<DiamondViewComponent>("DiamondViewComponent");
    r.Record<SkinColorMaterials>("SkinColorMaterials")
        .Field("Name", &SkinColorMaterials::Name)
        .Field("BodyMaterials", &SkinColorMaterials::BodyMaterials)
        .Field("ClothesMaterials", &SkinColorMaterials::ClothesMaterials);
    r.Behaviour<GirlViewComponent>("GirlViewComponent");
    r.Behaviour<GirlsCrowdTemplate>("GirlsCrowdTemplate");
}

} // namespace wh::game::run
