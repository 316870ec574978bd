// Keeps the HUD's counters up to date: the run's money while playing (unchanged values are not
// rewritten), and the diamonds total counted up one at a time, slowing towards its end. While a next
// level is being prepared the counters show the money and the diamonds jump to the total.
#pragma once

#include "app/TimeService.h"
#include "engine/ecs/Ecs.h"
#include "flow/States.h"
#include "game/core/LevelDataHolder.h"
#include "ui/hud/HudViewRefs.h"

#include <cstdint>

namespace wh::hud {

class MoneyCounterUpdateSystem : public ecs::IInitSystem, public ecs::IRunSystem {
public:
    // The longest pause between two diamond steps, seconds.
    static constexpr float MaxTypingInterval = 0.5f;

    void Inject(ecs::Injector& in) override {
        in(_nextLevel)(_moneyCounterView)(_levelDataHolder)(_timeService);
    }
    void Init() override;
    void Run() override;
    std::string Name() const override { return "MoneyCounterUpdateSystem"; }

    // Writes `value` to every counter that shows another one.
    void SetMoney(int32_t value);
    void SetDiamonds(int32_t value);

private:
    ecs::Filter<ecs::Inc<flow::NextLevelState>> _nextLevel;
    ecs::Filter<ecs::Inc<MoneyCounterViewRef>> _moneyCounterView;
    game::LevelDataHolder* _levelDataHolder = nullptr;
    app::TimeService* _timeService = nullptr;
    int32_t _lastDiamondsTyped = 0; // the diamonds value counted up to
    float _typingTimer = 0;
};

} // namespace wh::hud
