#include "ui/hud/RegisterTypes.h"

#include "ui/hud/FinishSprintPanel.h"
#include "ui/hud/MoneyCounter.h"
#include "ui/hud/WealthLevelPanel.h"

namespace wh::hud {

void RegisterTypes(serial::Registry& r) {
    r.Behaviour<MoneyCounter>("MoneyCounter")
        .Base<uicore::AUIEntity>()
        .Field("TextMoney", &MoneyCounter::TextMoney)
        .Field("TextDiamonds", &MoneyCounter::TextDiamonds)
        .Field("DiamondIcon", &MoneyCounter::DiamondIcon);
    r.Behaviour<WealthLevelPanel>("WealthLevelPanel")
        .Base<uicore::AUIEntity>()
        .Field("MainGameObject", &WealthLevelPanel::MainGameObject)
        .Field("Text", &WealthLevelPanel::Text)
        .Field("TextPlace", &WealthLevelPanel::TextPlace)
        .Field("Slider", &WealthLevelPanel::Slider)
        .Field("SliderFillImage", &WealthLevelPanel::SliderFillImage)
        .Field("WealthLevelNames", &WealthLevelPanel::WealthLevelNames)
        .Field("PlacesNames", &WealthLevelPanel::PlacesNames)
        .Field("SliderFillSprites", &WealthLevelPanel::SliderFillSprites);
    r.Behaviour<FinishSprintPanel>("FinishSprintPanel")
        .Base<uicore::AUIEntity>()
        .Field("Slider", &FinishSprintPanel::Slider)
        .Field("FadeAnimator", &FinishSprintPanel::FadeAnimator)
        .Field("SprintUI", &FinishSprintPanel::SprintUI)
        .Field("Tutorial", &FinishSprintPanel::Tutorial);
}

} // namespace wh::hud
