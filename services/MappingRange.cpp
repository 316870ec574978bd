/*
 * Picks the range a number falls in and interpolates inside it, with the list kept sorted by Min
 * whenever an entry is added or deleted.
 */
#include "services/MappingRange.h"

#include <algorithm>
#include <stdexcept>

namespace wh::services {

float MappingRangeEntry::GetRangedValue(float value) const {
    const float v = std::min(std::max(value, Min), Max);
    // Equal bounds would divide by zero below.
    if (Max == Min) return MinValue;
    // With 10 to 20 mapped onto 100 to 200, 15 gives 100 + 5 * 100 / 10 = 150, and 25 is clamped
    // to 20 and gives 200.
    return MinValue + (v - Min) * (MaxValue - MinValue) / (Max - Min);
}

void MappingRange::AddEntry(MappingRangeEntry entry) {
    _entries.push_back(std::move(entry));
    Sort();
}

void MappingRange::DeleteEntry(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= _entries.size())
        throw std::out_of_range("MappingRange: no entry at index " + std::to_string(index));
    _entries.erase(_entries.begin() + index);
    Sort();
}

void MappingRange::Sort() {
    std::stable_sort(_entries.begin(), _entries.end(),
                     [](const MappingRangeEntry& a, const MappingRangeEntry& b) { return a.Min < b.Min; });
}

const MappingRangeEntry& MappingRange::GetRange(float value) const {
    if (_entries.empty()) throw std::out_of_range("MappingRange: no entries");
    const MappingRangeEntry* candidate = &_entries.front();
    // Runs on to the last match. With Mins 0 and 10, a value of exactly 10 still picks the first
    // entry.
    for (const MappingRangeEntry& entry : _entries)
        if (entry.Min < value) candidate = &entry;
    return *candidate;
}

} // namespace wh::services
