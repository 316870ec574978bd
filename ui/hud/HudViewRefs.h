// The components through which systems reach the HUD's elements: each element creates one entity with its
// reference when its screen is set up.
#pragma once

#include "engine/scene/Handle.h"

#include <cstdint>

namespace wh::hud {

class MoneyCounter;
class WealthLevelPanel;
class FinishSprintPanel;

struct MoneyCounterViewRef {
    scene::Ref<MoneyCounter> Value;
    int32_t CurrentMoney = -1;    // the money last written to the label
    int32_t CurrentDiamonds = -1; // the diamonds last written to the label
};

struct WealthLevelPanelViewRef {
    scene::Ref<WealthLevelPanel> Value;
};

struct FinishSprintPanelViewRef {
    scene::Ref<FinishSprintPanel> Value;
};

} // namespace wh::hud
