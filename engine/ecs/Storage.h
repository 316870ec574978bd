// Component pools and filter membership lists: the storage behind World and Filter (not used directly).
//
// Pool: one per component type and world. A component lives in a slot that never moves while the
// component exists: `_sparse[entity]` gives the slot, slots sit in fixed-size pages (so growing a pool
// never moves existing components and references stay valid until that very component is removed), and a
// removed component's slot goes onto a free stack for reuse. `_owners[slot]` maps back to the entity.
//
// FilterData: the entity list of one filter, kept sorted by entity index so that iteration walks the pools
// in storage order and the order never depends on the history of additions and removals. Membership
// changes are recorded at once in a per-entity state byte; the list itself is brought up to date
// lazily (before the next count, access or iteration), and never while an iteration holds it locked:
// that is how changes made during an iteration are deferred to its end. Each entry also caches the slot
// of every included component, and while those slots run consecutively (entities created together) the
// access computes them instead of reading them.
#pragma once

#include "engine/core/Assert.h"
#include "engine/ecs/TypeId.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

// Checks on the per-entity iteration paths, compiled out of release builds; every other contract check is
// WH_ASSERT in all builds.
#ifdef NDEBUG
#define WH_ECS_DEBUG_CHECK(expression, message) static_cast<void>(0)
#else
#define WH_ECS_DEBUG_CHECK(expression, message) WH_ASSERT(expression, message)
#endif

namespace wh::ecs {

class World;

// A component type may declare `static void Reset(T&)`: it then runs on every fresh storage slot and on
// every removal of a T (Del, Destroy, one-frame removal, world destruction).
template <class T>
concept HasResetRoutine = requires(T& component) { T::Reset(component); };

namespace detail {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

class FilterData;

class PoolBase {
public:
    PoolBase(World& world, uint32_t typeId) : _world(&world), _typeId(typeId) {}
    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    bool Has(uint32_t entity) const { return entity < _sparse.size() && _sparse[entity] != kNone; }
    uint32_t SlotOf(uint32_t entity) const { return entity < _sparse.size() ? _sparse[entity] : kNone; }
    // The slot of an entity known to hold this component.
    uint32_t SlotOfPresent(uint32_t entity) const { return _sparse[entity]; }
    uint32_t Count() const { return _count; }
    uint32_t TypeIdValue() const { return _typeId; }

protected:
    // Gives the entity's component back to the pool: the reset routine (or value-initialisation) runs on it.
    virtual void ClearSlot(uint32_t slot) = 0;

    void Bind(uint32_t entity, uint32_t slot) {
        if (entity >= _sparse.size()) GrowSparse(entity);
        _sparse[entity] = slot;
        _owners[slot] = entity;
        ++_count;
    }
    void GrowSparse(uint32_t entity);

    World* _world;
    uint32_t _typeId;
    std::vector<uint32_t> _sparse; // entity index -> slot or kNone
    std::vector<uint32_t> _owners; // slot -> entity index or kNone
    std::vector<uint32_t> _free;   // free slots, reused last-freed first
    uint32_t _count = 0;
    std::vector<FilterData*> _includedBy; // filters that include this type
    std::vector<FilterData*> _excludedBy; // filters that exclude this type

    friend class ::wh::ecs::World;
    friend class FilterData;
};

template <class T>
class Pool final : public PoolBase {
public:
    static constexpr bool kIsTag = std::is_empty_v<T>;
    // Pages of about 64 KiB (a power of two elements each): large enough that walking a pool rarely changes
    // page, small enough that a type held by a handful of entities costs little.
    static constexpr uint32_t kPageShift = [] {
        uint32_t shift = 0;
        while ((std::size_t{2} << shift) * sizeof(T) <= 65536 && shift < 16) ++shift;
        return shift;
    }();
    static constexpr uint32_t kPageSize = 1u << kPageShift;
    static constexpr uint32_t kPageMask = kPageSize - 1;

    using PoolBase::PoolBase;

    T& At(uint32_t slot) {
        if constexpr (kIsTag)
            return _tag;
        else
            return _pages[slot >> kPageShift][slot & kPageMask];
    }

    // Takes a slot for the entity, which must not hold a T yet. The slot holds a value-initialised T (or
    // one reset by the reset routine).
    uint32_t Acquire(uint32_t entity) {
        uint32_t slot;
        if (!_free.empty()) {
            slot = _free.back();
            _free.pop_back();
        } else {
            slot = static_cast<uint32_t>(_owners.size());
            if constexpr (!kIsTag)
                if ((slot >> kPageShift) >= _pages.size()) _pages.push_back(std::make_unique<T[]>(kPageSize));
            _owners.push_back(kNone);
            if constexpr (HasResetRoutine<T>) T::Reset(At(slot));
        }
        Bind(entity, slot);
        return slot;
    }

private:
    void ClearSlot(uint32_t slot) override {
        if constexpr (HasResetRoutine<T>)
            T::Reset(At(slot));
        else if constexpr (!kIsTag)
            At(slot) = T{};
    }

    std::vector<std::unique_ptr<T[]>> _pages;
    [[no_unique_address]] T _tag{};
};

class FilterData {
public:
    static constexpr std::size_t kMaxIncluded = 3;
    static constexpr std::size_t kMaxExcluded = 4;

    FilterData(World& world, std::vector<PoolBase*> included, std::vector<PoolBase*> excluded);
    FilterData(const FilterData&) = delete;
    FilterData& operator=(const FilterData&) = delete;

    // The list brought up to date (unless an iteration holds it).
    uint32_t Count() {
        if (_dirty && _locks == 0) Settle();
        return static_cast<uint32_t>(_entities.size());
    }
    uint32_t EntityAt(int i) {
        if (_dirty && _locks == 0) Settle();
        WH_ASSERT(i >= 0 && static_cast<std::size_t>(i) < _entities.size(), "filter index out of range");
        return _entities[static_cast<std::size_t>(i)];
    }
    // The slot of entry i's k-th included component; i comes from Count() or an iteration.
    uint32_t SlotAt(std::size_t k, int i) const {
        WH_ECS_DEBUG_CHECK(i >= 0 && static_cast<std::size_t>(i) < _entities.size() && (!_dirty || _locks > 0),
                           "filter index out of range or taken before the last change");
        const uint32_t base = _linearStart[k];
        return base != kNone ? base + static_cast<uint32_t>(i) : _slots[k][static_cast<std::size_t>(i)];
    }
    // True when entry i of a locked list no longer belongs to the filter (it left during the iteration).
    bool LeftAt(uint32_t i) const { return (_state[_entities[i]] & kMember) == 0; }
    bool HasLeavers() const { return _leaverCount != 0; }
    // The first entry at or after `index` (below `count`) that still matches; `count` if none.
    [[gnu::pure]] static uint32_t FirstMemberFrom(const FilterData& data, uint32_t index, uint32_t count);

    void Lock();
    void Unlock();
    bool IsLocked() const { return _locks != 0; }

    bool Matches(uint32_t entity) const;
    // Includes one type and excludes none: holding that type is matching.
    bool IsSingle() const { return _single; }
    // Called by the world when an entity starts or stops matching.
    void Enter(uint32_t entity);
    void Leave(uint32_t entity);
    bool IsMember(uint32_t entity) const { return entity < _state.size() && (_state[entity] & kMember) != 0; }

    bool SameKey(const uint32_t* included, std::size_t includedCount, const uint32_t* excluded,
                 std::size_t excludedCount) const {
        return includedCount == _includedIds.size() && excludedCount == _excludedIds.size() &&
               std::equal(_includedIds.begin(), _includedIds.end(), included) &&
               std::equal(_excludedIds.begin(), _excludedIds.end(), excluded);
    }
    World& GetWorld() const { return *_world; }

private:
    static constexpr uint8_t kMember = 1;    // matches the filter now
    static constexpr uint8_t kInList = 2;    // present in _entities
    static constexpr uint8_t kJoining = 4;   // present in _joiners
    static constexpr uint8_t kLeaving = 8;   // present in _leavers

    void Settle();
    void Populate();
    // Every member leaves at once (its one type is removed from every entity); not while locked.
    void DropAll();
    void CopyRun(std::size_t from, std::size_t to);
    void RemoveLeavers();
    void AppendEntry(std::vector<uint32_t>& entities, std::vector<uint32_t>* slots, uint32_t entity);
    void ClearNext();
    void SwapNext();
    void SortIndices(std::vector<uint32_t>& values);
    void UpdateLinear(std::size_t from);

    World* _world;
    std::vector<PoolBase*> _included, _excluded;
    std::vector<uint32_t> _includedIds; // in declaration order (Get1 is the first): part of the sharing key
    std::vector<uint32_t> _excludedIds; // sorted
    std::vector<uint32_t> _entities;    // sorted by entity index
    std::vector<uint32_t> _slots[kMaxIncluded]; // per included type, parallel to _entities
    std::vector<uint8_t> _state;        // per entity index
    std::vector<uint32_t> _joiners;     // entered, not yet in the list
    std::vector<uint32_t> _leavers;     // in the list, left (possibly entered again since)
    std::vector<uint32_t> _nextEntities, _nextSlots[kMaxIncluded], _sortScratch;
    // Entities created together usually sit in consecutive slots of every pool: while _slots[k] is
    // _linearBase[k], _linearBase[k] + 1, ..., access skips the slot list (the common bulk case).
    bool _linear[kMaxIncluded] = {};
    uint32_t _linearBase[kMaxIncluded] = {};
    uint32_t _linearStart[kMaxIncluded] = {kNone, kNone, kNone}; // _linearBase[k] while linear, else kNone
    void RefreshViews();
    uint32_t _leaverCount = 0; // _leavers.size(), read on every iteration step
    int _locks = 0;
    bool _dirty = false;
    bool _single = false;
    bool _dropped = false; // emptied by DropAll during the current removal of its type

    friend class ::wh::ecs::World;
};

} // namespace detail
} // namespace wh::ecs
