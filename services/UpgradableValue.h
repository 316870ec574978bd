// A tuning value per upgrade level: listed values for the first levels, geometric growth beyond the list.
#pragma once

#include "engine/serial/Registry.h"
#include "services/NumberText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wh::services {

class UpgradableValue : public serial::StoredAsset {
public:
    // The listed value below the list's length; beyond it the last value times the rate raised to the
    // number of levels past the list. Throws std::out_of_range for a negative level or an empty list.
    float Value(int32_t level) const;

    void AddValue(float value) { _values.push_back(value); }
    // Throws std::out_of_range for an index outside the list.
    void DeleteValue(int32_t index);
    // Replaces the values with the numbers of the designer's text; on a bad item keeps them and says why.
    bool ValuesFromString(NumberTextError& error);

    const std::vector<float>& Values() const { return _values; }
    void SetValues(std::vector<float> values) { _values = std::move(values); }
    float ValueIncreaseRate() const { return _valueIncreaseRate; }
    void SetValueIncreaseRate(float rate) { _valueIncreaseRate = rate; }

    std::vector<float> _values;
    float _valueIncreaseRate = 1;
    std::string _valuesRange;
};

} // namespace wh::services
