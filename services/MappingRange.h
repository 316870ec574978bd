// Maps an input number to an output number piecewise linearly through a list of ranges.
#pragma once

#include "engine/serial/Registry.h"

#include <string>
#include <vector>

namespace wh::services {

struct MappingRangeEntry {
    std::string Id; // a label for designers
    float Min = 0, Max = 0;
    float MinValue = 0, MaxValue = 0;

    // The value clamped to [Min, Max], mapped linearly onto [MinValue, MaxValue]; an entry whose Min equals
    // its Max gives MinValue.
    float GetRangedValue(float value) const;
};

class MappingRange : public serial::StoredAsset {
public:
    void AddEntry(MappingRangeEntry entry);
    // Throws std::out_of_range for an index outside the list.
    void DeleteEntry(int32_t index);
    const std::vector<MappingRangeEntry>& GetEntries() const { return _entries; }
    // By Min, ascending; entries with equal Min keep their order.
    void Sort();
    // The last entry, in list order, whose Min is strictly below `value`; the first entry when there is
    // none. Throws std::out_of_range when there are no entries.
    const MappingRangeEntry& GetRange(float value) const;
    float GetRangedValue(float value) const { return GetRange(value).GetRangedValue(value); }

    std::vector<MappingRangeEntry> _entries;
};

} // namespace wh::services
