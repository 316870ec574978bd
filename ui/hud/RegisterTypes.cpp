/*
 * Describes the HUD's behaviours, enums and one asset to the serial registry, tying each name used
 * in files to a class, member or enumerator. Classes built on another registered type name it
 * through Base, while those deriving straight from scene::Behaviour list only their own fields.
 * The strings are separate from the C++ identifiers: renaming a member does not rename its field,
 * and changing a string breaks the match with files that use the old one.
 */
#include "ui/hud/RegisterTypes.h"

#include "engine/ui/UiEvent.h"
#include "ui/hud/CurrentLevelPanel.h"
#include "ui/hud/FinishSprintPanel.h"
#include "ui/hud/MoneyCounter.h"
#include "ui/hud/Number.h"
#include "ui/hud/PanelToggleButton.h"
#include "ui/hud/PathMarker.h"
#include "ui/hud/PulseScale.h"
#include "ui/hud/SprintButton.h"
#include "ui/hud/StateTransitionButton.h"
#include "ui/hud/TTSButton.h"
#include "ui/hud/WalletUI.h"
#include "ui/hud/WalletUIProvider.h"
#include "ui/hud/WealthLevelPanel.h"

namespace wh::hud {

void RegisterTypes(serial::Registry& r) {
    // Member pointers are taken from outside the classes, so a registered field has to stay
    // accessible here.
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
    r.Behaviour<PathMarker>("PathMarker").Field("Follower", &PathMarker::Follower);
    // Has no fields of its own to read: its world reference is filled by Init.
    r.Behaviour<SprintButton>("SprintButton").Base<uicore::AUIEntity>();
    r.Behaviour<FinishSprintPanel>("FinishSprintPanel")
        .Base<uicore::AUIEntity>()
        .Field("Slider", &FinishSprintPanel::Slider)
        .Field("FadeAnimator", &FinishSprintPanel::FadeAnimator)
        .Field("SprintUI", &FinishSprintPanel::SprintUI)
        .Field("Tutorial", &FinishSprintPanel::Tutorial);
    // The leading underscores are part of the field names.
    r.Behaviour<CurrentLevelPanel>("CurrentLevelPanel")
        .Field("_view", &CurrentLevelPanel::_view)
        .Field("_levelPrefix", &CurrentLevelPanel::_levelPrefix);
    r.Behaviour<PanelToggleButton>("PanelToggleButton")
        .Field("_button", &PanelToggleButton::_button)
        .Field("_panel", &PanelToggleButton::_panel);
    r.Behaviour<PulseScale>("PulseScale")
        .Field("_amplitude", &PulseScale::_amplitude)
        .Field("_period", &PulseScale::_period);
    // Only the two references are registered. The current and target numbers, the pause and the
    // running flag are run-time state and start from their member defaults.
    r.Behaviour<Number>("Number").Field("Visual", &Number::Visual).Field("Text", &Number::Text);
    using States = StateTransitionButton::States;
    // Covers the five enumerators of States. A new one needs an entry here to be nameable in a
    // file, and a case in StateTransitionButton::Do to have an effect.
    r.Enum<States>("StateTransitionButtonStates", {{"NextLevelState", States::NextLevelState},
                                                   {"GamePlayState", States::GamePlayState},
                                                   {"RoundCompletedState", States::RoundCompletedState},
                                                   {"RoundFailedState", States::RoundFailedState},
                                                   {"RestartRoundState", States::RestartRoundState}});
    r.Behaviour<StateTransitionButton>("StateTransitionButton")
        .Base<uicore::WordEventButton>()
        .Field("_state", &StateTransitionButton::_state);
    // Its world and screen are likewise set by Init, so only the base is named.
    r.Behaviour<TTSButton>("TTSButton").Base<uicore::AUIEntity>();
    using services::WalletType;
    // Gives names to the values that WalletUI's Wallet field takes.
    r.Enum<WalletType>("WalletType", {{"Player", WalletType::Player},
                                      {"RoundReward", WalletType::RoundReward},
                                      {"OfflineEarnings", WalletType::OfflineEarnings}});
    r.Behaviour<WalletUI>("WalletUI")
        .Base<uicore::AUIEntity>()
        .Field("Wallet", &WalletUI::Wallet)
        .Field("Text", &WalletUI::Text);
    // Registered as an asset, not a behaviour, since it derives from StoredAsset and sits on no
    // scene object.
    r.Asset<WalletUIProvider>("WalletUIProvider");

    // Goes to the UI event table instead of `r`: screen events find UpdateView by this name, and
    // no code in the panel itself calls it.
    ui::RegisterEventMethod<CurrentLevelPanel>("UpdateView", &CurrentLevelPanel::UpdateView);
}

} // namespace wh::hud
