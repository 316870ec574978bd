// A tuning vector per upgrade level: listed vectors for the first levels, growth per component beyond.
// Designers type the second and third components as two number texts; the first is always 0.
#pragma once

#include "engine/core/Math.h"
#include "engine/serial/Registry.h"
#include "services/NumberText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace wh::services {

class UpgradableVector : public serial::StoredAsset {
public:
    // As UpgradableValue::Value, per component with the matching component of the rate.
    Vector3 Value(int32_t level) const;

    void AddValue(const Vector3& value) { _values.push_back(value); }
    void DeleteValue(int32_t index);
    // Vector i is (0, Y[i], Z[i]) for as many vectors as the longer text has numbers, the shorter text
    // repeating its last number. Either text empty or a bad item: false, values kept, `error` says why.
    bool ValuesFromString(NumberTextError& error);

    static Vector3 VectorPow(const Vector3& vector, float degree);
    static Vector3 OneByOneMultiplication(const Vector3& a, const Vector3& b);
    static bool FloatsFromString(std::string_view input, std::vector<float>& out, NumberTextError& error) {
        return ParseNumberList(input, out, error);
    }

    const std::vector<Vector3>& Values() const { return _values; }
    void SetValues(std::vector<Vector3> values) { _values = std::move(values); }
    const Vector3& ValueIncreaseRate() const { return _valueIncreaseRate; }
    void SetValueIncreaseRate(const Vector3& rate) { _valueIncreaseRate = rate; }

    std::vector<Vector3> _values;
    Vector3 _valueIncreaseRate{1, 1, 1};
    std::string _YValuesRange;
    std::string _ZValuesRange;
};

} // namespace wh::services
