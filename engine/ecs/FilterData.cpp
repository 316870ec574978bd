#include "engine/ecs/Storage.h"
#include "engine/ecs/World.h"

#include <algorithm>

namespace wh::ecs::detail {

namespace {
// The first position at or after `from` whose value is not below `value`, searching outwards from `from`:
// the changes of one settle are sorted and usually close to each other.
std::size_t Gallop(const std::vector<uint32_t>& values, std::size_t from, uint32_t value) {
    std::size_t low = from, high = from, step = 1;
    while (high < values.size() && values[high] < value) {
        low = high + 1;
        high = from + step;
        step *= 2;
    }
    high = std::min(high, values.size());
    return static_cast<std::size_t>(std::lower_bound(values.begin() + static_cast<std::ptrdiff_t>(low),
                                                     values.begin() + static_cast<std::ptrdiff_t>(high), value) -
                                    values.begin());
}
} // namespace

FilterData::FilterData(World& world, std::vector<PoolBase*> included, std::vector<PoolBase*> excluded)
    : _world(&world), _included(std::move(included)), _excluded(std::move(excluded)) {
    WH_ASSERT(!_included.empty() && _included.size() <= kMaxIncluded, "a filter includes one to three types");
    for (auto* pool : _included) _includedIds.push_back(pool->TypeIdValue());
    for (auto* pool : _excluded) _excludedIds.push_back(pool->TypeIdValue());
    std::sort(_excludedIds.begin(), _excludedIds.end());
    _single = _included.size() == 1 && _excluded.empty();
}

uint32_t FilterData::FirstMemberFrom(const FilterData& data, uint32_t index, uint32_t count) {
    while (index < count && data.LeftAt(index)) ++index;
    return index;
}

void FilterData::DropAll() {
    WH_ASSERT(_locks == 0, "a filter is emptied while it is iterated");
    for (uint32_t entity : _entities) _state[entity] = 0;
    for (uint32_t entity : _joiners) _state[entity] = 0;
    for (uint32_t entity : _leavers) _state[entity] = 0;
    _entities.clear();
    for (std::size_t k = 0; k < _included.size(); ++k) _slots[k].clear();
    _joiners.clear();
    _leavers.clear();
    _leaverCount = 0;
    _dirty = false;
    UpdateLinear(0);
    RefreshViews();
}

bool FilterData::Matches(uint32_t entity) const {
    if (_world->_records[entity].Components & World::kDying) return false;
    for (const PoolBase* pool : _included)
        if (!pool->Has(entity)) return false;
    for (const PoolBase* pool : _excluded)
        if (pool->Has(entity)) return false;
    return true;
}

void FilterData::Enter(uint32_t entity) {
    if (entity >= _state.size())
        _state.resize(std::max<std::size_t>({std::size_t{entity} + 1, _state.size() * 2, _world->_records.capacity()}), 0);
    uint8_t& state = _state[entity];
    if (state & kMember) return;
    state |= kMember;
    if (state & kInList) {
        // Left and came back before the list was settled: it keeps its place, but a component removed and
        // added again may sit in another slot.
        const std::size_t position =
            static_cast<std::size_t>(std::lower_bound(_entities.begin(), _entities.end(), entity) - _entities.begin());
        for (std::size_t k = 0; k < _included.size(); ++k) {
            _slots[k][position] = _included[k]->SlotOfPresent(entity);
            if (_linear[k] && _slots[k][position] != _linearBase[k] + position) _linear[k] = false;
        }
        RefreshViews();
    } else if (!(state & kJoining)) {
        state |= kJoining;
        _joiners.push_back(entity);
    }
    _dirty = true;
}

void FilterData::Leave(uint32_t entity) {
    if (entity >= _state.size()) return;
    uint8_t& state = _state[entity];
    if (!(state & kMember)) return;
    state &= static_cast<uint8_t>(~kMember);
    if ((state & kInList) && !(state & kLeaving)) {
        state |= kLeaving;
        _leavers.push_back(entity);
        ++_leaverCount;
    }
    _dirty = true;
}

void FilterData::CopyRun(std::size_t from, std::size_t to) {
    if (from >= to) return;
    const auto first = static_cast<std::ptrdiff_t>(from), last = static_cast<std::ptrdiff_t>(to);
    _nextEntities.insert(_nextEntities.end(), _entities.begin() + first, _entities.begin() + last);
    for (std::size_t k = 0; k < _included.size(); ++k)
        _nextSlots[k].insert(_nextSlots[k].end(), _slots[k].begin() + first, _slots[k].begin() + last);
}

void FilterData::Settle() {
    WH_ASSERT(_locks == 0, "a filter list is settled while it is iterated");
    // Keep the leavers that are still out and the joiners that are still in.
    auto stillOut = std::remove_if(_leavers.begin(), _leavers.end(), [this](uint32_t entity) {
        _state[entity] &= static_cast<uint8_t>(~kLeaving);
        return (_state[entity] & kMember) != 0;
    });
    _leavers.erase(stillOut, _leavers.end());
    auto stillIn = std::remove_if(_joiners.begin(), _joiners.end(), [this](uint32_t entity) {
        _state[entity] &= static_cast<uint8_t>(~kJoining);
        return (_state[entity] & kMember) == 0;
    });
    _joiners.erase(stillIn, _joiners.end());

    std::size_t checkLinearFrom = _entities.size();
    if (!_leavers.empty()) {
        RemoveLeavers();
        checkLinearFrom = 0;
    }
    if (!_joiners.empty()) {
        SortIndices(_joiners);
        if (_entities.empty() || _joiners.front() > _entities.back()) {
            for (uint32_t entity : _joiners) AppendEntry(_entities, _slots, entity);
        } else {
            // Both sorted by index: copy the runs of the old list between the newcomers.
            ClearNext();
            std::size_t position = 0;
            for (uint32_t entity : _joiners) {
                const std::size_t at = Gallop(_entities, position, entity);
                CopyRun(position, at);
                AppendEntry(_nextEntities, _nextSlots, entity);
                position = at;
            }
            CopyRun(position, _entities.size());
            SwapNext();
            checkLinearFrom = 0;
        }
    }
    UpdateLinear(checkLinearFrom);
    _joiners.clear();
    _leavers.clear();
    _leaverCount = 0;
    _dirty = false;
    RefreshViews();
}

void FilterData::RemoveLeavers() {
    if (_leavers.size() * 8 >= _entities.size()) {
        // Many left: one compacting pass over the list.
        std::size_t kept = 0;
        for (std::size_t i = 0; i < _entities.size(); ++i) {
            const uint32_t entity = _entities[i];
            if (_state[entity] & kMember) {
                _entities[kept] = entity;
                for (std::size_t k = 0; k < _included.size(); ++k) _slots[k][kept] = _slots[k][i];
                ++kept;
            } else {
                _state[entity] &= static_cast<uint8_t>(~kInList);
            }
        }
        _entities.resize(kept);
        for (std::size_t k = 0; k < _included.size(); ++k) _slots[k].resize(kept);
        return;
    }
    SortIndices(_leavers);
    ClearNext();
    std::size_t position = 0;
    for (uint32_t entity : _leavers) {
        const std::size_t at = Gallop(_entities, position, entity);
        WH_ASSERT(at < _entities.size() && _entities[at] == entity, "filter list out of step");
        CopyRun(position, at);
        _state[entity] &= static_cast<uint8_t>(~kInList);
        position = at + 1;
    }
    CopyRun(position, _entities.size());
    SwapNext();
}

void FilterData::AppendEntry(std::vector<uint32_t>& entities, std::vector<uint32_t>* slots, uint32_t entity) {
    _state[entity] |= kInList;
    entities.push_back(entity);
    for (std::size_t k = 0; k < _included.size(); ++k) slots[k].push_back(_included[k]->SlotOfPresent(entity));
}

void FilterData::ClearNext() {
    _nextEntities.clear();
    for (std::size_t k = 0; k < _included.size(); ++k) _nextSlots[k].clear();
}

void FilterData::SwapNext() {
    _entities.swap(_nextEntities);
    for (std::size_t k = 0; k < _included.size(); ++k) _slots[k].swap(_nextSlots[k]);
}

// Entity indices are small, so a radix sort beats comparison sorting for the large batches (bulk
// creation, one-frame components on many entities).
void FilterData::SortIndices(std::vector<uint32_t>& values) {
    if (std::is_sorted(values.begin(), values.end())) return;
    if (values.size() < 64) {
        std::sort(values.begin(), values.end());
        return;
    }
    const uint32_t largest = *std::max_element(values.begin(), values.end());
    _sortScratch.resize(values.size());
    constexpr uint32_t kBits = 11, kBuckets = 1u << kBits;
    uint32_t counts[kBuckets];
    for (uint32_t shift = 0; shift < 32 && (largest >> shift) != 0; shift += kBits) {
        std::fill(std::begin(counts), std::end(counts), 0u);
        for (uint32_t value : values) ++counts[(value >> shift) & (kBuckets - 1)];
        uint32_t offset = 0;
        for (uint32_t& count : counts) {
            const uint32_t size = count;
            count = offset;
            offset += size;
        }
        for (uint32_t value : values) _sortScratch[counts[(value >> shift) & (kBuckets - 1)]++] = value;
        values.swap(_sortScratch);
    }
}

void FilterData::RefreshViews() {
    for (std::size_t k = 0; k < _included.size(); ++k) {
        _linearStart[k] = _linear[k] ? _linearBase[k] : kNone;
    }
}

void FilterData::UpdateLinear(std::size_t from) {
    for (std::size_t k = 0; k < _included.size(); ++k) {
        const std::vector<uint32_t>& slots = _slots[k];
        if (from == 0) {
            _linear[k] = true;
            _linearBase[k] = slots.empty() ? 0 : slots[0];
        }
        // Stops at the first break, so a list that is not linear costs little to check.
        for (std::size_t i = from; i < slots.size() && _linear[k]; ++i)
            if (slots[i] != _linearBase[k] + i) _linear[k] = false;
    }
}

void FilterData::Populate() {
    PoolBase* smallest = _included.front();
    for (auto* pool : _included)
        if (pool->Count() < smallest->Count()) smallest = pool;
    for (uint32_t entity : smallest->_owners)
        if (entity != kNone && Matches(entity)) Enter(entity);
    if (_dirty) Settle();
}

void FilterData::Lock() {
    if (_locks == 0 && _dirty) Settle();
    ++_locks;
    _world->LockIteration();
}

void FilterData::Unlock() {
    WH_ASSERT(_locks > 0, "unbalanced filter unlock");
    --_locks;
    _world->UnlockIteration();
}

} // namespace wh::ecs::detail
