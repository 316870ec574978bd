// The HUD's wealth panel: the name of the player's wealth level with the progress inside it, or the race
// place during the sprint.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "ui/AUIEntity.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wh::hud {

class WealthLevelPanel : public uicore::AUIEntity {
public:
    std::string_view TypeName() const override { return "WealthLevelPanel"; }
    // Registers the panel (an entity with its WealthLevelPanelViewRef); nothing shown yet.
    void Init(ecs::World& world, ecs::Entity screen) override;

    // Sets the bar; a level other than the one shown also sets the name and fill and shows the panel. A
    // level without an entry (-1 for an undefined ratio) leaves everything as it was.
    void SetValue(int32_t newLevel, float newProgress);
    // Shows the race place (0 = first) in place of the name and bar.
    void SetPlace(int32_t place);
    void SetActive(bool value);

    int32_t ShownLevel() const { return _wealthLevel; }

    scene::ObjectRef MainGameObject;
    scene::Ref<ui::TextLabel> Text;
    scene::Ref<ui::TextLabel> TextPlace;
    scene::Ref<ui::Slider> Slider;
    scene::Ref<ui::Image> SliderFillImage;
    std::vector<std::string> WealthLevelNames;  // one per wealth level 0 to 4
    std::vector<std::string> PlacesNames;       // one per race place
    std::vector<std::string> SliderFillSprites; // the fill's sprite per wealth level

private:
    int32_t _wealthLevel = -1;
};

} // namespace wh::hud
