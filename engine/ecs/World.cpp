#include "engine/ecs/World.h"

#include <algorithm>

namespace wh::ecs {

World::World() = default;

World::~World() {
    // Filters are torn down with the world, so nobody can observe them during the teardown: skip their
    // updates, but run every reset routine.
    _tearingDown = true;
    for (uint32_t index = 0; index < _records.Size(); ++index)
        if (_records.InUseAt(index)) Destroy(HandleOf(index));
    _filters.clear();
    _pools.clear();
}

Entity World::NewEntity() {
    const std::size_t capacity = _records.Capacity();
    const SlotKey key = _records.Allocate();
    if (_records.Capacity() != capacity) ReserveEntityIndices();
    ComponentsOf(key.Index) = 0;
    ++_alive;
    return Entity{key.Index, key.Generation, _serial.Value()};
}

// The tables follow the records as they grow (when entities are made, as a level spawns), not when a
// component first reaches a high entity index: a component added in play, long after the entities were
// made, then finds its pool's and filters' tables long enough, and adding it allocates nothing.
void World::ReserveEntityIndices() {
    const std::size_t capacity = _records.Capacity();
    for (auto& pool : _pools)
        if (pool->_sparse.size() < capacity) pool->_sparse.resize(capacity, detail::kNone);
    for (auto& filter : _filters)
        if (!filter->_single && filter->_state.size() < capacity) filter->_state.resize(capacity, 0);
}

void World::Destroy(Entity e) {
    if (!IsAlive(e)) return;
    uint32_t& components = ComponentsOf(e.Index);
    components |= kDying;
    for (auto& pool : _pools) {
        if ((components & ~kDying) == 0) break;
        if (pool->Has(e.Index)) Remove(*pool, e.Index);
    }
    FreeIndex(e.Index);
}

void World::Added(detail::PoolBase& pool, uint32_t entity, Record& record) {
    const bool dying = (++record.Components & kDying) != 0;
    for (detail::FilterData* filter : pool._includedBy) {
        if (filter->IsSingle()) {
            if (!dying) filter->EnterSingle(entity);
        } else if (filter->Matches(entity)) {
            filter->Enter(entity);
        }
    }
    for (detail::FilterData* filter : pool._excludedBy) filter->Leave(entity);
}

// Forced inline: it sits on the per-removal path of Del and of the one-frame sweep.
__attribute__((always_inline)) inline void World::NotifyLeft(detail::PoolBase& pool, uint32_t entity,
                                                             bool includingFilters) {
    if (includingFilters) {
        for (detail::FilterData* filter : pool._includedBy) {
            if (filter->_dropped) continue;
            if (filter->IsSingle())
                filter->LeaveSingle(entity);
            else
                filter->Leave(entity);
        }
    }
    for (detail::FilterData* filter : pool._excludedBy)
        if (filter->Matches(entity)) filter->Enter(entity);
}

void World::Remove(detail::PoolBase& pool, uint32_t entity) {
    const uint32_t slot = pool._sparse[entity];
    pool._sparse[entity] = detail::kNone;
    if (pool.StoresData()) {
        pool._owners[slot] = detail::kNone;
        pool._free.push_back(slot);
    } else {
        // The last holder fills the hole.
        const uint32_t last = pool._owners.back();
        pool._owners.pop_back();
        if (last != entity) {
            pool._owners[slot] = last;
            pool._sparse[last] = slot;
        }
    }
    --pool._count;
    pool.ClearSlot(slot);
    if (!_tearingDown) NotifyLeft(pool, entity, true);
    if (--ComponentsOf(entity) == 0) FreeIndex(entity);
}

void World::RemoveAll(detail::PoolBase& pool) {
    if (pool._count == 0) return;
    // Every filter that includes this type loses all its members: each is emptied in one pass, not entity
    // by entity, unless it is being iterated (its members then leave one by one, deferred as usual).
    bool leaveOneByOne = false;
    for (detail::FilterData* filter : pool._includedBy) {
        if (filter->IsLocked()) {
            leaveOneByOne = true;
        } else {
            filter->DropAll();
            filter->_dropped = true;
        }
    }
    constexpr std::size_t kAhead = 8; // the entity records and sparse entries are scattered: fetch them early
    const auto prefetch = [&](uint32_t ahead) {
        if (ahead == detail::kNone) return;
        __builtin_prefetch(&pool._sparse[ahead], 1);
        __builtin_prefetch(&ComponentsOf(ahead), 1);
    };
    const auto release = [&](uint32_t entity) {
        pool._sparse[entity] = detail::kNone;
        NotifyLeft(pool, entity, leaveOneByOne);
        if (--ComponentsOf(entity) == 0) FreeIndex(entity);
    };
    if (!pool.StoresData()) {
        // A tag pool is a dense list of holders: cleared in one pass, no slot to give back. With no filter
        // to tell (none excludes the tag, none including it is iterated) each holder costs its sparse entry
        // and its component count.
        const std::size_t holders = pool._owners.size();
        const uint32_t* owners = pool._owners.data();
        if (!leaveOneByOne && pool._excludedBy.empty()) {
            uint32_t* sparse = pool._sparse.data();
            for (std::size_t i = holders; i-- > 0;) {
                if (i >= kAhead) prefetch(owners[i - kAhead]);
                const uint32_t entity = owners[i];
                sparse[entity] = detail::kNone;
                if (--ComponentsOf(entity) == 0) FreeIndex(entity);
            }
        } else {
            for (std::size_t i = holders; i-- > 0;) {
                if (i >= kAhead) prefetch(owners[i - kAhead]);
                release(owners[i]);
            }
        }
        pool.ClearSlots(pool._owners.data(), holders);
        pool._owners.clear();
    } else {
        // Walking the slots from the top leaves the free stack with the lowest slots on top.
        const std::size_t firstFreed = pool._free.size();
        for (std::size_t slot = pool._owners.size(); slot-- > 0;) {
            if (slot >= kAhead) prefetch(pool._owners[slot - kAhead]);
            const uint32_t entity = pool._owners[slot];
            if (entity == detail::kNone) continue;
            pool._owners[slot] = detail::kNone;
            pool._free.push_back(static_cast<uint32_t>(slot));
            release(entity);
        }
        pool.ClearSlots(pool._free.data() + firstFreed, pool._free.size() - firstFreed);
    }
    pool._count = 0;
    for (detail::FilterData* filter : pool._includedBy) filter->_dropped = false;
}

void World::Repack() {
    if (_packedFilters.empty()) return;
    WH_ASSERT(_walks == 0, "the world is repacked during a filter walk: components would move under it");
    for (detail::FilterData* filter : _packedFilters)
        if (filter->_packStale) filter->Pack();
}

void World::FreeIndex(uint32_t entity) {
    ComponentsOf(entity) = 0;
    _records.FreeAt(entity);
    --_alive;
}

void World::RegisterPool(std::unique_ptr<detail::PoolBase> pool, uint32_t id) {
    if (id >= _poolsById.size()) _poolsById.resize(id + 1, nullptr);
    _poolsById[id] = pool.get();
    _pools.push_back(std::move(pool));
}

detail::FilterData& World::FilterFor(detail::PoolBase* const* included, std::size_t includedCount,
                                     detail::PoolBase* const* excluded, std::size_t excludedCount) {
    WH_ASSERT(includedCount >= 1 && includedCount <= detail::FilterData::kMaxIncluded,
              "a filter includes one to three types");
    WH_ASSERT(excludedCount <= detail::FilterData::kMaxExcluded, "a filter excludes at most four types");
    uint32_t includedIds[detail::FilterData::kMaxIncluded], sortedIncluded[detail::FilterData::kMaxIncluded];
    uint32_t excludedIds[detail::FilterData::kMaxExcluded];
    for (std::size_t i = 0; i < includedCount; ++i)
        includedIds[i] = sortedIncluded[i] = included[i]->TypeIdValue();
    for (std::size_t i = 0; i < excludedCount; ++i) excludedIds[i] = excluded[i]->TypeIdValue();
    std::sort(sortedIncluded, sortedIncluded + includedCount);
    std::sort(excludedIds, excludedIds + excludedCount);
    for (auto& filter : _filters)
        if (filter->SameKey(includedIds, includedCount, excludedIds, excludedCount)) return *filter;

    WH_ASSERT(std::adjacent_find(sortedIncluded, sortedIncluded + includedCount) ==
                  sortedIncluded + includedCount,
              "a filter includes a type twice");
    WH_ASSERT(std::adjacent_find(excludedIds, excludedIds + excludedCount) == excludedIds + excludedCount,
              "a filter excludes a type twice");
    for (std::size_t i = 0; i < excludedCount; ++i)
        WH_ASSERT(!std::binary_search(sortedIncluded, sortedIncluded + includedCount, excludedIds[i]),
                  "a filter includes and excludes the same type");
    auto filter = std::make_unique<detail::FilterData>(
        *this, std::vector<detail::PoolBase*>(included, included + includedCount),
        std::vector<detail::PoolBase*>(excluded, excluded + excludedCount));
    detail::FilterData& ref = *filter;
    _filters.push_back(std::move(filter));
    for (auto* pool : ref._included) pool->_includedBy.push_back(&ref);
    for (auto* pool : ref._excluded) pool->_excludedBy.push_back(&ref);
    ref.Populate();
    return ref;
}

namespace detail {

void PoolBase::GrowSparse(uint32_t entity) {
    const std::size_t size =
        std::max<std::size_t>({std::size_t{entity} + 1, _sparse.size() * 2, _world->_records.Capacity()});
    _sparse.resize(size, kNone);
}

} // namespace detail
} // namespace wh::ecs
