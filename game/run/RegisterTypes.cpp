/*
 * Ties the names used in stored data to the C++ types of the player run: one asset, the
 * behaviours, two enums and one plain record. The pedestal types, the subtractor switcher and the
 * input asset list their fields in their own Reflect, so a new field of theirs is added there and
 * not here.
 */
#include "game/run/RegisterTypes.h"

#include "game/run/AdderVisualSwitcher.h"
#include "game/run/DiamondViewComponent.h"
#include "game/run/GatesVisualsSwitcher.h"
#include "game/run/GirlViewComponent.h"
#include "game/run/GirlsCrowdTemplate.h"
#include "game/run/MoneyViewComponent.h"
#include "game/run/PedestalViewComponent.h"
#include "game/run/SubtractorVisualsSwitcher.h"
#include "game/run/UPointerListener.h"
#include "game/run/UserInputSystems.h"

namespace wh::game::run {

void RegisterTypes(serial::Registry& r) {
    r.Asset<UserInputSystems>("UserInputSystems");
    r.Behaviour<UPointerListener>("UPointerListener");
    r.Behaviour<DiamondViewComponent>("DiamondViewComponent");
    r.Behaviour<MoneyViewComponent>("MoneyViewComponent");

    r.Enum<AdderType>("AdderType", {{"MedPack1", AdderType::MedPack1},
                                    {"MedPack2", AdderType::MedPack2},
                                    {"MedPack3", AdderType::MedPack3}});
    // A new SubtractorType value needs its name here, and its own entry in the switcher's Objects,
    // ColliderScale and Animators, which are indexed by the enum's number.
    r.Enum<SubtractorType>(
        "SubtractorType",
        {{"Rake", SubtractorType::Rake}, {"Trap", SubtractorType::Trap}, {"Wall", SubtractorType::Wall}});
    r.Behaviour<AdderVisualSwitcher>("AdderVisualSwitcher");
    r.Behaviour<SubtractorVisualsSwitcher>("SubtractorVisualsSwitcher");
    r.Behaviour<GatesVisualsSwitcher>("GatesVisualsSwitcher");
    // This record's fields are listed on the spot, so a new member has to be added to this chain
    // to be registered.
    r.Record<SkinColorMaterials>("SkinColorMaterials")
        .Field("Name", &SkinColorMaterials::Name)
        .Field("BodyMaterials", &SkinColorMaterials::BodyMaterials)
        .Field("ClothesMaterials", &SkinColorMaterials::ClothesMaterials);
    r.Behaviour<GirlViewComponent>("GirlViewComponent");
    r.Behaviour<GirlsCrowdTemplate>("GirlsCrowdTemplate");
    r.Behaviour<PedestalPack>("PedestalPack");
    r.Behaviour<PedestalViewComponent>("PedestalViewComponent");
}

} // namespace wh::game::run
