#include "engine/ecs/Storage.h"
#include "engine/ecs/World.h"

#include <algorithm>

namespace wh::ecs::detail {

FilterData::FilterData(World& world, std::vector<PoolBase*> included, std::vector<PoolBase*> excluded)
    : _world(&world), _included(std::move(included)), _excluded(std::move(excluded)) {
    for (auto* pool : _included) _includedIds.push_back(pool->TypeIdValue());
    for (auto* pool : _excluded) _excludedIds.push_back(pool->TypeIdValue());
    std::sort(_includedIds.begin(), _includedIds.end());
    std::sort(_excludedIds.begin(), _excludedIds.end());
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
        --_leavers; // left and came back before the list was settled: it keeps its place
    } else if (!(state & kQueued)) {
        state |= kQueued;
        _queue.push_back(entity);
    }
    _dirty = _leavers != 0 || !_queue.empty();
}

void FilterData::Leave(uint32_t entity) {
    if (entity >= _state.size()) return;
    uint8_t& state = _state[entity];
    if (!(state & kMember)) return;
    state &= static_cast<uint8_t>(~kMember);
    if (state & kInList) ++_leavers;
    _dirty = _leavers != 0 || !_queue.empty();
}

void FilterData::Settle() {
    WH_ASSERT(_locks == 0, "a filter list is settled while it is iterated");
    if (!std::is_sorted(_queue.begin(), _queue.end())) std::sort(_queue.begin(), _queue.end());
    if (_leavers == 0 && (_entities.empty() || _queue.empty() || _queue.front() > _entities.back())) {
        for (uint32_t entity : _queue) {
            uint8_t& state = _state[entity];
            state &= static_cast<uint8_t>(~kQueued);
            if (state & kMember) {
                state |= kInList;
                _entities.push_back(entity);
            }
        }
    } else {
        // Merge the surviving entries with the newcomers, both sorted by index.
        _scratch.clear();
        auto takeOld = [this](uint32_t entity) {
            uint8_t& state = _state[entity];
            if (state & kMember)
                _scratch.push_back(entity);
            else
                state &= static_cast<uint8_t>(~kInList);
        };
        auto takeNew = [this](uint32_t entity) {
            uint8_t& state = _state[entity];
            state &= static_cast<uint8_t>(~kQueued);
            if (state & kMember) {
                state |= kInList;
                _scratch.push_back(entity);
            }
        };
        std::size_t i = 0, j = 0;
        while (i < _entities.size() && j < _queue.size()) {
            if (_entities[i] < _queue[j])
                takeOld(_entities[i++]);
            else
                takeNew(_queue[j++]);
        }
        while (i < _entities.size()) takeOld(_entities[i++]);
        while (j < _queue.size()) takeNew(_queue[j++]);
        _entities.swap(_scratch);
    }
    _queue.clear();
    _leavers = 0;
    _dirty = false;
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
