#include "engine/ecs/Storage.h"
#include "engine/ecs/World.h"

#include <algorithm>
#include <string>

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
                                                     values.begin() + static_cast<std::ptrdiff_t>(high),
                                                     value) -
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
    for (uint32_t k = 0; k < _included.size(); ++k)
        if (_included[k]->StoresData()) _stored[_storedCount++] = k;
}

FilterData::Step FilterData::Advance(uint32_t entry, uint32_t count) {
    if (_leaverCount != 0)
        while (entry < count && LeftAt(entry)) ++entry;
    if (entry >= count) return {count, count};
    const std::size_t r = RunOf(entry);
    const Run& run = _runs[r];
    // Entries ahead may have left: one entry at a time until the iteration ends.
    if (_leaverCount != 0 || run.Count >= kLongRun) {
        MoveView(r);
        return {entry, _leaverCount != 0 ? entry + 1 : std::min(count, run.First + run.Count)};
    }
    std::size_t end = r + 1;
    while (end < _runs.size() && _runs[end].Count < kLongRun && end - r < 64) ++end;
    InvalidateView();
    _viewRun = end - 1;
    return {entry, end < _runs.size() ? std::min(count, _runs[end].First) : count};
}

void FilterData::DropAll() {
    WH_ASSERT(_locks == 0, "a filter is emptied while it is iterated");
    if (!_single) {
        for (uint32_t entity : _entities) _state[entity] = 0;
        for (uint32_t entity : _joiners) _state[entity] = 0;
        for (uint32_t entity : _leavers) _state[entity] = 0;
    }
    _entities.clear();
    _runs.clear();
    _joiners.clear();
    _leavers.clear();
    _leaverCount = 0;
    _dirty = false;
    _packStale = true;
    InvalidateView();
}

bool FilterData::Matches(uint32_t entity) const {
    if (_world->ComponentsOf(entity) & World::kDying) return false;
    for (const PoolBase* pool : _included)
        if (!pool->Has(entity)) return false;
    for (const PoolBase* pool : _excluded)
        if (pool->Has(entity)) return false;
    return true;
}

void FilterData::Enter(uint32_t entity) {
    if (_single) {
        // Membership is the pool's: only the change is recorded (the settle sorts duplicates out).
        _joiners.push_back(entity);
        if (_locks == 0)
            InvalidateView();
        else if (InList(entity))
            Repoint(static_cast<std::size_t>(std::lower_bound(_entities.begin(), _entities.end(), entity) -
                                             _entities.begin()));
        _dirty = true;
        _packStale = true;
        return;
    }
    if (entity >= _state.size())
        _state.resize(
            std::max<std::size_t>({std::size_t{entity} + 1, _state.size() * 2, _world->_records.Capacity()}),
            0);
    uint8_t& state = _state[entity];
    if (state & kMember) return;
    state |= kMember;
    if (!(state & kJoining)) {
        // A newcomer, or one that left and came back before the list was settled: the settle takes it out
        // and puts it back (a component removed and added again may sit in another slot).
        state |= kJoining;
        _joiners.push_back(entity);
    }
    if (_locks == 0) {
        InvalidateView();
    } else if (state & kInList) {
        // Back in a list that is being iterated: it keeps its place, with its current components.
        Repoint(static_cast<std::size_t>(std::lower_bound(_entities.begin(), _entities.end(), entity) -
                                         _entities.begin()));
    }
    _dirty = true;
    _packStale = true;
}

void FilterData::Leave(uint32_t entity) {
    if (_single) {
        _leavers.push_back(entity);
        ++_leaverCount;
        InvalidateView();
        _dirty = true;
        _packStale = true;
        return;
    }
    if (entity >= _state.size()) return;
    uint8_t& state = _state[entity];
    if (!(state & kMember)) return;
    state &= static_cast<uint8_t>(~kMember);
    if ((state & kInList) && !(state & kLeaving)) {
        state |= kLeaving;
        _leavers.push_back(entity);
        ++_leaverCount;
    }
    // An iteration steps over it from now on; outside iterations the list changes.
    InvalidateView();
    _dirty = true;
    _packStale = true;
}

void FilterData::EmitRun(std::vector<Run>& runs, uint32_t first, uint32_t count,
                         const uint32_t* slots) const {
    if (!runs.empty()) {
        Run& last = runs.back();
        bool joins = true;
        for (uint32_t s = 0; s < _storedCount && joins; ++s) {
            const uint32_t k = _stored[s];
            joins = last.Slot[k] + last.Count == slots[k] &&
                    _included[k]->PageOf(last.Slot[k]) == _included[k]->PageOf(slots[k]);
        }
        if (joins) {
            last.Count += count;
            return;
        }
    }
    Run run{first, count, {0, 0, 0}};
    for (uint32_t s = 0; s < _storedCount; ++s) run.Slot[_stored[s]] = slots[_stored[s]];
    runs.push_back(run);
}

void FilterData::EmitJoiner(std::vector<uint32_t>& entities, std::vector<Run>& runs, uint32_t entity) {
    if (!_single) _state[entity] |= kInList;
    uint32_t slots[kMaxIncluded] = {0, 0, 0};
    for (uint32_t s = 0; s < _storedCount; ++s)
        slots[_stored[s]] = _included[_stored[s]]->SlotOfPresent(entity);
    EmitRun(runs, static_cast<uint32_t>(entities.size()), 1, slots);
    entities.push_back(entity);
}

// Copies entries [from, to) of the settled list, with their runs, onto the next list.
void FilterData::EmitOld(std::size_t from, std::size_t to, std::size_t& runCursor) {
    if (from >= to) return;
    _nextEntities.insert(_nextEntities.end(), _entities.begin() + static_cast<std::ptrdiff_t>(from),
                         _entities.begin() + static_cast<std::ptrdiff_t>(to));
    // Entry j of the old list becomes entry j + shift of the next one (wrapping arithmetic).
    const uint32_t shift =
        static_cast<uint32_t>(_nextEntities.size() - (to - from)) - static_cast<uint32_t>(from);
    // The first piece may join what was emitted before it.
    while (_runs[runCursor].First + _runs[runCursor].Count <= from) ++runCursor;
    {
        const Run& run = _runs[runCursor];
        const std::size_t end = std::min<std::size_t>(to, run.First + run.Count);
        const uint32_t offset = static_cast<uint32_t>(from - run.First);
        uint32_t slots[kMaxIncluded] = {run.Slot[0] + offset, run.Slot[1] + offset, run.Slot[2] + offset};
        EmitRun(_nextRuns, static_cast<uint32_t>(from) + shift, static_cast<uint32_t>(end - from), slots);
        from = end;
        if (from == run.First + run.Count) ++runCursor;
    }
    if (from >= to) return;
    // The whole runs after it follow their own predecessor, which they did not join: copied as they are.
    const auto firstWhole = _runs.begin() + static_cast<std::ptrdiff_t>(runCursor);
    const auto afterWhole =
        std::upper_bound(firstWhole, _runs.end(), static_cast<uint32_t>(to),
                         [](uint32_t value, const Run& run) { return value < run.First + run.Count; });
    const std::size_t copiedFrom = _nextRuns.size();
    _nextRuns.insert(_nextRuns.end(), firstWhole, afterWhole);
    for (std::size_t r = copiedFrom; r < _nextRuns.size(); ++r) _nextRuns[r].First += shift;
    runCursor = static_cast<std::size_t>(afterWhole - _runs.begin());
    if (afterWhole != firstWhole) from = afterWhole[-1].First + afterWhole[-1].Count;
    if (from < to) {
        // The head of a run cut by the next change.
        Run head = _runs[runCursor];
        head.First = static_cast<uint32_t>(from) + shift;
        head.Count = static_cast<uint32_t>(to - from);
        _nextRuns.push_back(head);
    }
}

void FilterData::Settle() {
    WH_ASSERT(_locks == 0, "a filter list is settled while it is iterated");
    if (_single) return SettleSingle();
    KeepLargerBuffers();
    // Every leaver goes out of the list (one that came back is also a joiner); joiners that left again
    // before the settle are dropped.
    for (uint32_t entity : _leavers) _state[entity] &= static_cast<uint8_t>(~(kLeaving | kInList));
    auto stillIn = std::remove_if(_joiners.begin(), _joiners.end(), [this](uint32_t entity) {
        _state[entity] &= static_cast<uint8_t>(~kJoining);
        return (_state[entity] & kMember) == 0;
    });
    _joiners.erase(stillIn, _joiners.end());
    SortIndices(_joiners);

    if (_leavers.empty() && (_entities.empty() || _joiners.empty() || _joiners.front() > _entities.back())) {
        for (uint32_t entity : _joiners) EmitJoiner(_entities, _runs, entity);
    } else {
        // Both sorted by index: copy the runs of the old list between the changes.
        SortIndices(_leavers);
        _nextEntities.clear();
        _nextRuns.clear();
        std::size_t position = 0, runCursor = 0, leaver = 0, joiner = 0;
        for (;;) {
            const uint32_t nextLeaver = leaver < _leavers.size() ? _leavers[leaver] : kNone;
            const uint32_t nextJoiner = joiner < _joiners.size() ? _joiners[joiner] : kNone;
            const uint32_t next = std::min(nextLeaver, nextJoiner);
            if (next == kNone) break;
            const std::size_t at = Gallop(_entities, position, next);
            EmitOld(position, at, runCursor);
            position = at;
            if (nextLeaver == next) {
                WH_ASSERT(at < _entities.size() && _entities[at] == next, "filter list out of step");
                ++position;
                ++leaver;
            } else {
                EmitJoiner(_nextEntities, _nextRuns, next);
                ++joiner;
            }
        }
        EmitOld(position, _entities.size(), runCursor);
        _entities.swap(_nextEntities);
        _runs.swap(_nextRuns);
    }
    _joiners.clear();
    _leavers.clear();
    _leaverCount = 0;
    _dirty = false;
    InvalidateView();
}

// A single filter's changes: leavers (some perhaps never listed, some back again) and joiners (some
// perhaps gone again, or listed twice). Every listed leaver goes out, and every joiner that holds the
// type now goes in, once.
// A merge builds the new lists in the scratch ones and swaps them in, so an emptied list can be a scratch
// buffer that never held much while its old buffer sits unused: the larger one is put to use, so that a
// filter (of one type or several) that empties and fills again allocates nothing.
void FilterData::KeepLargerBuffers() {
    // The scratch buffers still hold the lists of before the last merge: emptied once in use.
    if (_entities.empty() && _entities.capacity() < _nextEntities.capacity()) {
        _entities.swap(_nextEntities);
        _entities.clear();
    }
    if (_runs.empty() && _runs.capacity() < _nextRuns.capacity()) {
        _runs.swap(_nextRuns);
        _runs.clear();
    }
}

void FilterData::SettleSingle() {
    const PoolBase& pool = *_included[0];
    KeepLargerBuffers();
    if (_entities.empty() && _joiners.empty() && _leavers.empty()) {
        // Nothing recorded: the members are the pool's holders, each once.
        for (uint32_t entity : pool._owners)
            if (entity != kNone) _entities.push_back(entity);
        SortIndices(_entities);
        if (_storedCount == 0) {
            if (!_entities.empty())
                _runs.push_back(Run{0, static_cast<uint32_t>(_entities.size()), {0, 0, 0}});
        } else {
            for (std::size_t i = 0; i < _entities.size(); ++i) {
                uint32_t slots[kMaxIncluded] = {pool.SlotOfPresent(_entities[i]), 0, 0};
                EmitRun(_runs, static_cast<uint32_t>(i), 1, slots);
            }
        }
        _dirty = false;
        InvalidateView();
        return;
    }
    SortIndices(_joiners);
    _joiners.erase(std::unique(_joiners.begin(), _joiners.end()), _joiners.end());
    _joiners.erase(std::remove_if(_joiners.begin(), _joiners.end(),
                                  [&pool](uint32_t entity) { return !pool.Has(entity); }),
                   _joiners.end());
    if (_leavers.empty() && (_entities.empty() || _joiners.empty() || _joiners.front() > _entities.back())) {
        if (_storedCount == 0) {
            // A tag: one run, nothing to look up.
            if (!_joiners.empty()) {
                if (_runs.empty()) _runs.push_back(Run{0, 0, {0, 0, 0}});
                _runs.back().Count += static_cast<uint32_t>(_joiners.size());
                _entities.insert(_entities.end(), _joiners.begin(), _joiners.end());
            }
        } else {
            for (uint32_t entity : _joiners) EmitJoiner(_entities, _runs, entity);
        }
    } else {
        SortIndices(_leavers);
        _leavers.erase(std::unique(_leavers.begin(), _leavers.end()), _leavers.end());
        _nextEntities.clear();
        _nextRuns.clear();
        std::size_t position = 0, runCursor = 0, leaver = 0, joiner = 0;
        for (;;) {
            const uint32_t nextLeaver = leaver < _leavers.size() ? _leavers[leaver] : kNone;
            const uint32_t nextJoiner = joiner < _joiners.size() ? _joiners[joiner] : kNone;
            const uint32_t next = std::min(nextLeaver, nextJoiner);
            if (next == kNone) break;
            const std::size_t at = Gallop(_entities, position, next);
            EmitOld(position, at, runCursor);
            position = at;
            if (nextLeaver == next) {
                if (at < _entities.size() && _entities[at] == next) ++position; // listed: out
                ++leaver;
            } else {
                EmitJoiner(_nextEntities, _nextRuns, next);
                ++joiner;
            }
        }
        EmitOld(position, _entities.size(), runCursor);
        _entities.swap(_nextEntities);
        _runs.swap(_nextRuns);
    }
    _joiners.clear();
    _leavers.clear();
    _leaverCount = 0;
    _dirty = false;
    InvalidateView();
}

std::size_t FilterData::RunOf(uint32_t entry) const {
    if (_viewRun < _runs.size()) {
        const Run& near = _runs[_viewRun];
        if (entry >= near.First && entry - near.First < near.Count) return _viewRun;
        if (entry >= near.First + near.Count && _viewRun + 1 < _runs.size() &&
            entry - _runs[_viewRun + 1].First < _runs[_viewRun + 1].Count)
            return _viewRun + 1;
    }
    const auto after = std::upper_bound(_runs.begin(), _runs.end(), entry,
                                        [](uint32_t value, const Run& run) { return value < run.First; });
    return static_cast<std::size_t>(after - _runs.begin()) - 1;
}

void FilterData::MoveView(std::size_t r) {
    const Run& run = _runs[r];
    _viewRun = r;
    _viewFirst = run.First;
    _viewCount = run.Count;
    for (uint32_t s = 0; s < _storedCount; ++s) {
        const uint32_t k = _stored[s];
        _viewBase[k] = _included[k]->AddressOf(run.Slot[k]);
    }
}

void FilterData::Repoint(std::size_t position) {
    const std::size_t r = RunOf(static_cast<uint32_t>(position));
    const Run old = _runs[r];
    const uint32_t offset = static_cast<uint32_t>(position - old.First);
    const uint32_t entity = _entities[position];
    Run single{static_cast<uint32_t>(position), 1, {0, 0, 0}};
    bool moved = false;
    for (uint32_t s = 0; s < _storedCount; ++s) {
        const uint32_t k = _stored[s];
        single.Slot[k] = _included[k]->SlotOfPresent(entity);
        moved = moved || single.Slot[k] != old.Slot[k] + offset;
    }
    if (!moved) return;
    Run pieces[3];
    std::size_t count = 0;
    if (offset > 0) pieces[count++] = Run{old.First, offset, {old.Slot[0], old.Slot[1], old.Slot[2]}};
    pieces[count++] = single;
    if (offset + 1 < old.Count) {
        const uint32_t skip = offset + 1;
        pieces[count++] = Run{
            old.First + skip, old.Count - skip, {old.Slot[0] + skip, old.Slot[1] + skip, old.Slot[2] + skip}};
    }
    _runs[r] = pieces[0];
    _runs.insert(_runs.begin() + static_cast<std::ptrdiff_t>(r) + 1, pieces + 1, pieces + count);
    InvalidateView();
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

void FilterData::PatchRuns(const SlotChange* const* changes) {
    if (_runs.empty()) return;
    // A run is touched when its slots of a moved type meet the range, or when it holds an entity that
    // moved into or out of a slot outside the range (a few: found by search). Only the touched runs' entries
    // are read; an entry's new slot is its move's (the moves and this list are both sorted by entity, so
    // one cursor per type finds them), or else the run's: no sparse array is read.
    _patchRuns.clear();
    for (uint32_t s = 0; s < _storedCount; ++s) {
        const SlotChange* change = changes[_stored[s]];
        if (change == nullptr) continue;
        for (uint32_t entity : change->Outside) {
            const auto at = std::lower_bound(_entities.begin(), _entities.end(), entity);
            if (at != _entities.end() && *at == entity)
                _patchRuns.push_back(
                    static_cast<uint32_t>(RunOf(static_cast<uint32_t>(at - _entities.begin()))));
        }
    }
    std::sort(_patchRuns.begin(), _patchRuns.end());
    std::size_t cursor[kMaxIncluded] = {0, 0, 0};
    std::size_t patchCursor = 0;
    const auto advance = [&](uint32_t k, uint32_t entity) {
        const std::vector<SlotMove>& list = changes[k]->Moves;
        while (cursor[k] < list.size() && list[cursor[k]].Entity < entity) ++cursor[k];
        return cursor[k] < list.size() ? list[cursor[k]].Entity : kNone;
    };
    const auto touched = [&](const Run& run) {
        const std::size_t r = static_cast<std::size_t>(&run - _runs.data());
        while (patchCursor < _patchRuns.size() && _patchRuns[patchCursor] < r) ++patchCursor;
        if (patchCursor < _patchRuns.size() && _patchRuns[patchCursor] == r) return true;
        for (uint32_t s = 0; s < _storedCount; ++s) {
            const uint32_t k = _stored[s];
            const SlotChange* change = changes[k];
            if (change != nullptr && run.Slot[k] < change->To && change->From < run.Slot[k] + run.Count)
                return true;
        }
        return false;
    };
    const auto slotsOf = [&](const Run& run, uint32_t i, uint32_t* slots) {
        for (uint32_t s = 0; s < _storedCount; ++s) {
            const uint32_t k = _stored[s];
            slots[k] = run.Slot[k] + (i - run.First);
            if (changes[k] != nullptr && advance(k, _entities[i]) == _entities[i])
                slots[k] = changes[k]->Moves[cursor[k]].Slot;
        }
    };
    // First in place: a touched run whose entries still sit in consecutive slots of one page (a single
    // entry, or a stretch that moved together) only gets its new first slots.
    bool split = false;
    for (Run& run : _runs) {
        if (!touched(run)) continue;
        uint32_t first[kMaxIncluded] = {0, 0, 0}, slots[kMaxIncluded] = {0, 0, 0};
        slotsOf(run, run.First, first);
        bool together = true;
        for (uint32_t i = run.First + 1; i < run.First + run.Count && together; ++i) {
            slotsOf(run, i, slots);
            for (uint32_t s = 0; s < _storedCount; ++s) {
                const uint32_t k = _stored[s];
                together = together && slots[k] == first[k] + (i - run.First) &&
                           _included[k]->PageOf(slots[k]) == _included[k]->PageOf(first[k]);
            }
        }
        if (!together) {
            split = true;
            continue;
        }
        for (uint32_t s = 0; s < _storedCount; ++s) run.Slot[_stored[s]] = first[_stored[s]];
    }
    InvalidateView();
    if (!split) return;
    // Then the runs that came apart are cut into pieces; the stretches between are copied as they are.
    // A run patched in place above may be found touched again: taking an entry's slot from its move (by
    // entity), not from its old slot, gives it the same slot again.
    std::fill(std::begin(cursor), std::end(cursor), 0);
    patchCursor = 0;
    auto copiedTo = _runs.begin();
    auto run = std::find_if(_runs.begin(), _runs.end(), touched);
    _nextRuns.clear();
    _nextRuns.reserve(_runs.size() + 64);
    while (run != _runs.end()) {
        _nextRuns.insert(_nextRuns.end(), copiedTo, run);
        for (uint32_t i = run->First; i < run->First + run->Count; ++i) {
            uint32_t slots[kMaxIncluded] = {0, 0, 0};
            slotsOf(*run, i, slots);
            // A listed leaver keeps a slot that may be stale: the settle takes it out, so it is never read,
            // and its neighbours' slots stay right whatever run it joins.
            EmitRun(_nextRuns, i, 1, slots);
        }
        copiedTo = run + 1;
        run = std::find_if(copiedTo, _runs.end(), touched);
    }
    _nextRuns.insert(_nextRuns.end(), copiedTo, _runs.end());
    _runs.swap(_nextRuns);
}

void FilterData::BuildPackedRuns() {
    _runs.clear();
    const uint32_t count = static_cast<uint32_t>(_entities.size());
    for (uint32_t first = 0; first < count;) {
        uint32_t end = count;
        for (uint32_t s = 0; s < _storedCount; ++s)
            end = std::min(end, _included[_stored[s]]->NextPageStart(first));
        Run run{first, end - first, {0, 0, 0}};
        for (uint32_t s = 0; s < _storedCount; ++s) run.Slot[_stored[s]] = first;
        _runs.push_back(run);
        first = end;
    }
    InvalidateView();
}

void FilterData::Pack() {
    Settle();
    _packStale = false;
    if (_storedCount == 0) return;
    std::vector<uint32_t>& freed = _sortScratch; // scratch: no sort runs during the pack
    bool movedAny[kMaxIncluded] = {false, false, false};
    _packOthers.clear();
    for (uint32_t s = 0; s < _storedCount; ++s) {
        const uint32_t k = _stored[s];
        PoolBase& pool = *_included[k];
        // Only the stretch of the list from the first run whose slots differ from its entries to the last
        // one (the settled run table gives every entry's slot; the rest is already packed).
        std::size_t first = 0, last = _runs.size();
        while (first < last && _runs[first].Slot[k] == _runs[first].First) ++first;
        while (last > first && _runs[last - 1].Slot[k] == _runs[last - 1].First) --last;
        if (first == last) continue;
        const uint32_t from = _runs[first].First;
        const uint32_t to = _runs[last - 1].First + _runs[last - 1].Count;
        _packSources.clear();
        for (std::size_t r = first; r < last; ++r) _packSources.push_back({_runs[r].Slot[k], _runs[r].Count});
        freed.clear();
        if (pool.PackRange(_entities.data(), _packSources.data(), _packSources.size(), from, to, freed,
                           _packMarks) == 0)
            continue;
        pool.SettleFreeSlots(freed);
        if (pool._includedBy.size() == 1) continue; // no other filter to tell
        // What the other filters need: the range, every moved component's entity and new slot (the members
        // in the range, and the holders of the sources outside it, the ones that took the holes' places),
        // and the entities that moved into or out of slots outside the range.
        SlotChange& change = _packChanges[k];
        change.From = from;
        change.To = to;
        change.Outside.clear();
        _packOutside.clear();
        uint32_t entry = from;
        for (const SlotSpan& span : _packSources) {
            const uint32_t end = span.First + span.Count;
            for (uint32_t slot = span.First; slot < end; ++slot, ++entry) {
                if (slot >= from && slot < to) continue;
                change.Outside.push_back(_entities[entry]);
                const uint32_t owner = pool._owners[slot];
                if (owner != kNone) {
                    _packOutside.push_back({owner, slot});
                    change.Outside.push_back(owner);
                }
            }
        }
        const auto byEntity = [](const SlotMove& a, const SlotMove& b) { return a.Entity < b.Entity; };
        std::sort(_packOutside.begin(), _packOutside.end(), byEntity);
        std::sort(change.Outside.begin(), change.Outside.end());
        std::vector<SlotMove>& moves = change.Moves;
        moves.clear();
        std::size_t o = 0;
        for (uint32_t member = from; member < to; ++member) {
            while (o < _packOutside.size() && _packOutside[o].Entity < _entities[member])
                moves.push_back(_packOutside[o++]);
            moves.push_back({_entities[member], member});
        }
        moves.insert(moves.end(), _packOutside.begin() + static_cast<std::ptrdiff_t>(o), _packOutside.end());
        movedAny[k] = true;
        for (FilterData* other : pool._includedBy)
            if (other != this &&
                std::find(_packOthers.begin(), _packOthers.end(), other) == _packOthers.end())
                _packOthers.push_back(other);
    }
    // Each other filter over a moved pool patches its run table once, with the changes of every pool it
    // includes.
    for (FilterData* other : _packOthers) {
        const SlotChange* changes[kMaxIncluded] = {nullptr, nullptr, nullptr};
        for (std::size_t otherK = 0; otherK < other->_included.size(); ++otherK)
            for (uint32_t k = 0; k < _included.size(); ++k)
                if (movedAny[k] && _included[k] == other->_included[otherK])
                    changes[otherK] = &_packChanges[k];
        other->PatchRuns(changes);
    }
    BuildPackedRuns();
}

void FilterData::KeepPacked() {
    if (_keptPacked) return;
    for (uint32_t s = 0; s < _storedCount; ++s) {
        const PoolBase& pool = *_included[_stored[s]];
        WH_ASSERT(pool._packedBy == nullptr,
                  ("a pool is kept packed for one filter only: " + pool.TypeNameText() + " is packed for " +
                   (pool._packedBy ? pool._packedBy->Describe() : std::string()) + ", asked again for " +
                   Describe())
                      .c_str());
    }
    for (uint32_t s = 0; s < _storedCount; ++s) _included[_stored[s]]->_packedBy = this;
    _keptPacked = true;
    _packStale = true;
    _world->_packedFilters.push_back(this);
}

std::string FilterData::Describe() const {
    std::string text = "Inc<";
    for (std::size_t k = 0; k < _included.size(); ++k) text += (k ? ", " : "") + _included[k]->TypeNameText();
    text += ">";
    if (!_excluded.empty()) {
        text += ", Exc<";
        for (std::size_t k = 0; k < _excluded.size(); ++k)
            text += (k ? ", " : "") + _excluded[k]->TypeNameText();
        text += ">";
    }
    return text;
}

void PoolBase::SettleFreeSlots(std::vector<uint32_t>& freed) {
    if (freed.empty()) return;
    // Every freed slot took the place of a free one that is now filled.
    _free.erase(
        std::remove_if(_free.begin(), _free.end(), [this](uint32_t slot) { return _owners[slot] != kNone; }),
        _free.end());
    // A freed slot may have been filled again later in the pack.
    freed.erase(
        std::remove_if(freed.begin(), freed.end(), [this](uint32_t slot) { return _owners[slot] != kNone; }),
        freed.end());
    // The lowest slots on top of the stack (its end), as after a one-frame removal.
    std::sort(freed.begin(), freed.end(), [](uint32_t a, uint32_t b) { return a > b; });
    _free.insert(_free.end(), freed.begin(), freed.end());
    freed.clear();
}

} // namespace wh::ecs::detail
