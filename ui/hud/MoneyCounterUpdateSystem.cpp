/*
 * Reads the level's money and diamonds on each run and passes them to every registered counter.
 * Diamonds go through _lastDiamondsTyped, which trails the real total and climbs by one whenever
 * _typingTimer has filled the current interval. SetMoney and SetDiamonds compare against the
 * values cached on each view's entity, so labels are only touched on a change.
 */
#include "ui/hud/MoneyCounterUpdateSystem.h"

#include "ui/hud/MoneyCounter.h"

#include <algorithm>

namespace wh::hud {

void MoneyCounterUpdateSystem::Init() {
    // Starting at the present total avoids counting up from 0 when the system starts.
    _lastDiamondsTyped = _levelDataHolder->CurrentDiamonds();
    SetDiamonds(_lastDiamondsTyped);
}

void MoneyCounterUpdateSystem::Run() {
    const int32_t target = _levelDataHolder->CurrentDiamonds();
    int32_t shown = _lastDiamondsTyped;
    if (!_nextLevel.IsEmpty()) {
        for (int i : _moneyCounterView)
            if (MoneyCounter* counter = _moneyCounterView.Get1(i).Value.Get()) counter->ShowMoney();
        _lastDiamondsTyped = target;
        shown = target;
    } else {
        SetMoney(_levelDataHolder->CurrentHealth);
        // Computed anew from what is left to count, so the count slows down towards its end.
        const int32_t diff = target - _lastDiamondsTyped;
        // With 10 left the pause is 0.1 s, with 4 left 0.25 s, and with 1 left it is 1 s cut to
        // 0.5 s. With nothing left it is 0, so the timer stands still and no step is taken.
        const float interval =
            diff >= 1 ? std::clamp(1.0f / static_cast<float>(diff), 0.0f, MaxTypingInterval) : 0;
        if (_typingTimer < interval) {
            _typingTimer += _timeService->DeltaTime;
        } else if (_lastDiamondsTyped < target) {
            ++_lastDiamondsTyped;
            _typingTimer = 0;
        }
        // A total that dropped below the counted value keeps the higher one: the display only counts up.
        shown = _lastDiamondsTyped;
    }
    SetDiamonds(shown);
}

void MoneyCounterUpdateSystem::SetMoney(int32_t value) {
    for (int i : _moneyCounterView) {
        MoneyCounterViewRef& ref = _moneyCounterView.Get1(i);
        if (ref.CurrentMoney == value) continue;
        if (MoneyCounter* counter = ref.Value.Get()) counter->SetValueMoney(value);
        ref.CurrentMoney = value;
    }
}

void MoneyCounterUpdateSystem::SetDiamonds(int32_t value) {
    for (int i : _moneyCounterView) {
        MoneyCounterViewRef& ref = _moneyCounterView.Get1(i);
        // Compared per view, so a counter registered later, still at -1, gets its first value even
        // if the others are up to date.
        if (ref.CurrentDiamonds == value) continue;
        if (MoneyCounter* counter = ref.Value.Get()) counter->SetValueDiamonds(value);
        ref.CurrentDiamonds = value;
    }
}

} // namespace wh::hud
