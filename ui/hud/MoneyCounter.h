// The HUD's counter: the run's money, or the diamonds total once a barrier is passed.
#pragma once

#include "engine/scene/Handle.h"
#include "engine/ui/Graphic.h"
#include "ui/AUIEntity.h"

#include <cstdint>

namespace wh::hud {

class MoneyCounter : public uicore::AUIEntity {
public:
    std::string_view TypeName() const override { return "MoneyCounter"; }
    // Registers the counter: an entity with its MoneyCounterViewRef, both values unwritten (-1).
    void Init(ecs::World& world, ecs::Entity screen) override;

    void SetValueMoney(int32_t value);    // "120$"
    void SetValueDiamonds(int32_t value); // "120"
    void ShowMoney();
    void ShowDiamonds();

    scene::Ref<ui::TextLabel> TextMoney;
    scene::Ref<ui::TextLabel> TextDiamonds;
    scene::Ref<ui::Image> DiamondIcon;
};

} // namespace wh::hud
