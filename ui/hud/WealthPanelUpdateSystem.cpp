/*
 * While a gameplay state exists, each run turns the held money into a level and a progress and
 * pushes both to the panels, which filter out repeated levels themselves.
 */
#include "ui/hud/WealthPanelUpdateSystem.h"

#include "engine/scene/SceneObject.h"
#include "game/core/WealthLevel.h"
#include "ui/hud/WealthLevelPanel.h"

#include <cmath>

namespace wh::hud {

void WealthPanelUpdateSystem::Run() {
    if (_gameplayState.IsEmpty()) return;
    const int32_t money = _levelDataHolder->CurrentHealth;
    const int32_t level = game::GetWealthLevel(money, _levelDataHolder->HealthOnLevel, *_gameConfig);
    const float progress = GetWealthProgress(money);
    for (int i : _wealthPanelView)
        if (WealthLevelPanel* panel = _wealthPanelView.Get1(i).Value.Get()) panel->SetValue(level, progress);
    for (int i : _players)
        if (scene::SceneObject* canvas = _players.Get1(i).PlayerCanvas.Get()) canvas->SetActive(false);
}

float WealthPanelUpdateSystem::GetWealthProgress(int32_t money) const {
    const float r = static_cast<float>(money) / static_cast<float>(_levelDataHolder->HealthOnLevel);
    // 0 / 0 gives NaN, which would fail every comparison below and come out as a full bar.
    if (std::isnan(r)) return -1;
    const float d = _gameConfig->DisabledCarriagePercent;
    const float c = _gameConfig->CrutchesPercent;
    const float l = _gameConfig->LamePercent;
    const float g = _gameConfig->HospitalGownPercent;
    if (r < d) return r / d;
    // Each band is rescaled to its own width: with d = 0.2 and c = 0.4, r = 0.3 gives 0.1 / 0.2 =
    // 0.5.
    if (r < c) return (r - d) / (c - d);
    if (r < l) return (r - c) / (l - c);
    if (r < g) return (r - l) / (g - l);
    return 1;
}

} // namespace wh::hud
