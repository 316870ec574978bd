/*
 * Serves one vector per level from a list and extrapolates from its last entry, component by
 * component. ValuesFromString rebuilds that list from the two number texts, and Value reads
 * whatever list was set last.
 */
#include "services/UpgradableVector.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace wh::services {

Vector3 UpgradableVector::Value(int32_t level) const {
    if (level < 0)
        throw std::out_of_range("UpgradableVector: level " + std::to_string(level) + " is below 0");
    if (_values.empty()) throw std::out_of_range("UpgradableVector: no values listed");
    const auto n = static_cast<int64_t>(_values.size());
    if (level < n) return _values[static_cast<size_t>(level)];
    const auto degree = static_cast<float>(level - n + 1);
    // With two listed vectors, the last (0, 10, 4), and rate (1, 2, 0.5), level 3 has degree 2 and
    // gives (0, 40, 1).
    return OneByOneMultiplication(_values.back(), VectorPow(_valueIncreaseRate, degree));
}

void UpgradableVector::DeleteValue(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= _values.size())
        throw std::out_of_range("UpgradableVector: no value at index " + std::to_string(index));
    _values.erase(_values.begin() + index);
}

bool UpgradableVector::ValuesFromString(NumberTextError& error) {
    std::vector<float> y, z;
    // Both texts are parsed into locals, so a failure in the second one still leaves _values as it
    // was.
    if (!ParseNumberList(_YValuesRange, y, error) || !ParseNumberList(_ZValuesRange, z, error)) return false;
    const size_t count = std::max(y.size(), z.size());
    std::vector<Vector3> values;
    values.reserve(count);
    // Each index is clamped to its list's last item: Y {1, 2} with Z {5} gives (0, 1, 5) and (0,
    // 2, 5).
    for (size_t i = 0; i < count; ++i)
        values.emplace_back(0.0f, y[std::min(i, y.size() - 1)], z[std::min(i, z.size() - 1)]);
    _values = std::move(values);
    return true;
}

Vector3 UpgradableVector::VectorPow(const Vector3& vector, float degree) {
    return {std::pow(vector.x, degree), std::pow(vector.y, degree), std::pow(vector.z, degree)};
}

Vector3 UpgradableVector::OneByOneMultiplication(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

} // namespace wh::services
