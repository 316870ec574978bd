/*
 * Answers a per-level lookup from one list, which the other methods shorten or replace with parsed
 * text.
 */
#include "services/UpgradableValue.h"

#include <cmath>
#include <stdexcept>

namespace wh::services {

float UpgradableValue::Value(int32_t level) const {
    if (level < 0) throw std::out_of_range("UpgradableValue: level " + std::to_string(level) + " is below 0");
    if (_values.empty()) throw std::out_of_range("UpgradableValue: no values listed");
    const auto n = static_cast<int64_t>(_values.size());
    if (level < n) return _values[static_cast<size_t>(level)];
    // The first level past the list already gets one factor: with values {10, 20} and rate 1.5,
    // level 3 gives 20 * 1.5^(3 - 2 + 1) = 45.
    return _values.back() * std::pow(_valueIncreaseRate, static_cast<float>(level - n + 1));
}

void UpgradableValue::DeleteValue(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= _values.size())
        throw std::out_of_range("UpgradableValue: no value at index " + std::to_string(index));
    _values.erase(_values.begin() + index);
}

bool UpgradableValue::ValuesFromString(NumberTextError& error) {
    return ParseNumberList(_valuesRange, _values, error);
}

} // namespace wh::services
