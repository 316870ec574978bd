// Component pools and filter membership lists: the storage behind World and Filter (not used directly).
//
// Pool: one per component type and world. A component lives in a slot that never moves while the
// component exists: `_sparse[entity]` gives the slot, slots sit in pages that double in size, the first
// small (so growing a pool never moves existing components and references stay valid until that very
// component is removed, a type held by a handful of entities costs little, and a large pool is a few long
// stretches of memory that a walk crosses rarely), and a removed component's slot goes onto a free stack
// for reuse. `_owners[slot]` maps back to the entity.
// The one exception is a pool kept packed for a filter (Filter::KeepPacked): at World::Repack, a safe point
// between frames, its components are moved (not removed: no reset routine runs) so that the filter's members
// hold its first slots in the filter's order. Between two repacks addresses are as stable as anywhere else.
// Empty types (tags) have no storage: every entity's tag is one shared object, and a tag pool is just its
// holders: `_owners` lists them densely (a removal moves the last holder into the hole) and
// `_sparse[entity]` is the entity's position in that list, so adding, removing and clearing touch no slot.
//
// FilterData: the entity list of one filter, kept sorted by entity index so that iteration walks the pools
// in storage order and the order never depends on the history of additions and removals. Next to the
// list, a run table cuts it into runs of entries whose components sit in consecutive slots of one page of
// every included pool ([first entry, count, first slot per included type]): component access inside a run
// is a base address plus an offset. Filter::ForEach walks the run table itself; the range-for and indexed
// access use the filter's view (the addresses of the run being walked), and where runs are short they take
// each slot from the pools' sparse arrays, through the compact entity list. Entities created together
// share runs. Membership changes are recorded at once in a per-entity state byte and the list is brought up
// to date lazily (before the next count, access or iteration) by copying the runs between the changes, never
// while an iteration holds it locked: that is how changes made during an iteration are deferred to its end.
// A filter kept packed owns the pools of its stored types: after a repack its run table is one run per page
// stretch, entry i at slot i of every one of them. The other filters over a repacked pool take apart the runs
// over the slots that changed, at once.
#pragma once

#include "engine/core/Assert.h"
#include "engine/ecs/TypeId.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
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
concept HasResetRoutine = requires(T& component) {
    T::Reset(component);
};

namespace detail {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;

class FilterData;

// Consecutive slots of one page.
struct SlotSpan {
    uint32_t First;
    uint32_t Count;
};

class PoolBase {
public:
    PoolBase(World& world, uint32_t typeId, uint32_t elementSize, uint32_t firstPageShift,
             std::string (*typeName)())
        : _world(&world), _typeId(typeId), _elementSize(elementSize), _firstPageShift(firstPageShift),
          _typeName(typeName) {}
    virtual ~PoolBase() = default;
    PoolBase(const PoolBase&) = delete;
    PoolBase& operator=(const PoolBase&) = delete;

    bool Has(uint32_t entity) const { return entity < _sparse.size() && _sparse[entity] != kNone; }
    uint32_t SlotOf(uint32_t entity) const { return entity < _sparse.size() ? _sparse[entity] : kNone; }
    // The slot of an entity known to hold this component.
    uint32_t SlotOfPresent(uint32_t entity) const { return _sparse[entity]; }
    uint32_t Count() const { return _count; }
    uint32_t TypeIdValue() const { return _typeId; }
    // False for tags: nothing is stored, so slots need not line up.
    bool StoresData() const { return _elementSize != 0; }
    // Page p holds 2^(firstShift + p) slots from slot (2^p - 1) << firstShift on: with s = slot +
    // 2^firstShift, the page is the position of s's top bit less firstShift.
    static uint32_t PageOf(uint32_t slot, uint32_t firstShift) {
        // slot + 2^firstShift is never zero, so the top bit is defined.
        return static_cast<uint32_t>(31 - __builtin_clz(slot + (1u << firstShift))) - firstShift;
    }
    uint32_t PageOf(uint32_t slot) const { return PageOf(slot, _firstPageShift); }
    uint32_t ElementSize() const { return _elementSize; }
    // The first slot of the page after the one holding `slot`.
    uint32_t NextPageStart(uint32_t slot) const {
        const uint64_t page = PageOf(slot);
        return static_cast<uint32_t>(
            std::min<uint64_t>(((uint64_t{2} << page) - 1) << _firstPageShift, kNone));
    }
    std::string TypeNameText() const { return _typeName(); }
    // The address of a slot's component (types with storage only).
    void* AddressOf(uint32_t slot) const {
        return reinterpret_cast<void*>(_pageBases[PageOf(slot)] + std::uintptr_t{slot} * _elementSize);
    }

protected:
    // Gives the entity's component back to the pool: the reset routine (or value-initialisation) runs on it.
    virtual void ClearSlot(uint32_t slot) = 0;
    virtual void ClearSlots(const uint32_t* slots, std::size_t count) = 0;
    // Moves the components of entries [from, to) of a filter's list into slots from, from + 1, ...; the
    // spans give the entries' current slots in order (each span consecutive slots of one page). Every
    // source is read before anything is written: the components go through a scratch list a span at a
    // time, and whatever held a target slot without being a source (a non-member, or a free slot with its
    // cleared value) takes a source slot outside the range. Appends the slots that became free to `freed`;
    // returns how many components changed slot.
    virtual uint32_t PackRange(const uint32_t* entities, const SlotSpan* spans, std::size_t spanCount,
                               uint32_t from, uint32_t to, std::vector<uint32_t>& freed,
                               std::vector<uint8_t>& isSource) = 0;
    // After PackRange: the free stack loses the slots that were filled and gains the freed ones.
    void SettleFreeSlots(std::vector<uint32_t>& freed);

    void Bind(uint32_t entity, uint32_t slot) {
        if (entity >= _sparse.size()) GrowSparse(entity);
        _sparse[entity] = slot;
        _owners[slot] = entity;
        ++_count;
    }
    void GrowSparse(uint32_t entity);

    World* _world;
    uint32_t _typeId;
    uint32_t _elementSize; // 0 for tags
    uint32_t _firstPageShift;
    std::string (*_typeName)(); // for messages
    // The typed pool owns the pages; per page, its address less its first slot times the element size
    // (wrapping arithmetic), so that a slot's address is its page's base plus the slot times the size.
    std::vector<std::uintptr_t> _pageBases;
    std::vector<uint32_t> _sparse; // entity index -> slot or kNone
    std::vector<uint32_t> _owners; // slot -> entity index or kNone; for tags the dense list of holders
    std::vector<uint32_t> _free;   // free slots, reused last-freed first
    uint32_t _count = 0;
    std::vector<FilterData*> _includedBy; // filters that include this type
    std::vector<FilterData*> _excludedBy; // filters that exclude this type
    FilterData* _packedBy = nullptr;      // the filter this pool is kept packed for, if any

    friend class ::wh::ecs::World;
    friend class FilterData;
};

template <class T> class Pool final : public PoolBase {
public:
    static constexpr bool kIsTag = std::is_empty_v<T>;
    // A first page of about 16 KiB (a power of two elements, at least 16); each next page doubles.
    static constexpr uint32_t kFirstPageShift = [] {
        uint32_t shift = 4;
        while ((std::size_t{2} << shift) * sizeof(T) <= 16384 && shift < 16) ++shift;
        return shift;
    }();

    Pool(World& world, uint32_t typeId)
        : PoolBase(world, typeId, kIsTag ? 0 : sizeof(T), kFirstPageShift, &TypeName<T>) {}

    T& At(uint32_t slot) {
        if constexpr (kIsTag) {
            return _tag;
        } else {
            return *reinterpret_cast<T*>(_pageBases[PageOf(slot, kFirstPageShift)] +
                                         std::uintptr_t{slot} * sizeof(T));
        }
    }
    // The one object that stands for every entity's tag.
    T& Tag() requires kIsTag { return _tag; }

    // Takes a slot for the entity, which must not hold a T yet. The slot holds a value-initialised T (or
    // one reset by the reset routine).
    uint32_t Acquire(uint32_t entity) {
        if constexpr (kIsTag) {
            const uint32_t position = static_cast<uint32_t>(_owners.size());
            _owners.push_back(kNone);
            if constexpr (HasResetRoutine<T>) {
                // As for a fresh slot: the first time the pool holds this many.
                if (position >= _highWater) {
                    T::Reset(_tag);
                    ++_highWater;
                }
            }
            Bind(entity, position);
            return position;
        }
        uint32_t slot;
        if (!_free.empty()) {
            slot = _free.back();
            _free.pop_back();
        } else {
            slot = static_cast<uint32_t>(_owners.size());
            if constexpr (!kIsTag)
                if (PageOf(slot, kFirstPageShift) >= _pageBases.size()) AddPage();
            _owners.push_back(kNone);
            if constexpr (HasResetRoutine<T>) T::Reset(At(slot));
        }
        Bind(entity, slot);
        return slot;
    }

private:
    void AddPage() {
        const std::size_t page = _pageBases.size();
        _pageBases.reserve(page + 1);
        _ownedPages.push_back(std::make_unique<T[]>(std::size_t{1} << (kFirstPageShift + page)));
        const std::uintptr_t firstSlot = ((std::uintptr_t{1} << page) - 1) << kFirstPageShift;
        _pageBases.push_back(reinterpret_cast<std::uintptr_t>(_ownedPages.back().get()) -
                             firstSlot * sizeof(T));
    }
    void ClearSlot(uint32_t slot) override {
        if constexpr (HasResetRoutine<T>)
            T::Reset(At(slot));
        else if constexpr (!kIsTag)
            At(slot) = T{};
    }
    void ClearSlots(const uint32_t* slots, std::size_t count) override {
        if constexpr (HasResetRoutine<T>) {
            for (std::size_t i = 0; i < count; ++i) T::Reset(At(slots[i]));
        } else if constexpr (!kIsTag) {
            for (std::size_t i = 0; i < count; ++i) At(slots[i]) = T{};
        }
    }

    uint32_t PackRange(const uint32_t* entities, const SlotSpan* spans, std::size_t spanCount, uint32_t from,
                       uint32_t to, std::vector<uint32_t>& freed, std::vector<uint8_t>& isSource) override {
        if constexpr (kIsTag) {
            return 0;
        } else {
            const uint32_t count = to - from;
            if (_packScratch.size() < count) _packScratch.resize(count);
            isSource.assign(count, 0);
            uint32_t moved = 0;
            uint32_t entry = 0;
            for (std::size_t r = 0; r < spanCount; ++r) {
                const SlotSpan span = spans[r];
                T* const base = &At(span.First);
                std::move(base, base + span.Count, _packScratch.data() + entry);
                if (span.First != from + entry) moved += span.Count;
                const uint32_t low = std::max(span.First, from), high = std::min(span.First + span.Count, to);
                if (low < high)
                    std::fill(isSource.begin() + (low - from), isSource.begin() + (high - from), 1);
                entry += span.Count;
            }
            // Each source outside the range takes what a target that is no source holds.
            uint32_t hole = 0;
            const auto takeHole = [&](uint32_t source) {
                while (hole < count && isSource[hole]) ++hole;
                WH_ECS_DEBUG_CHECK(hole < count, "more sources outside the packed range than holes in it");
                const uint32_t target = from + hole++;
                const uint32_t owner = _owners[target];
                At(source) = std::move(At(target));
                _owners[source] = owner;
                if (owner != kNone)
                    _sparse[owner] = source;
                else
                    freed.push_back(source);
            };
            for (std::size_t r = 0; r < spanCount; ++r) {
                const uint32_t first = spans[r].First, end = first + spans[r].Count;
                for (uint32_t source = first; source < std::min(end, from); ++source) takeHole(source);
                for (uint32_t source = std::max(first, to); source < end; ++source) takeHole(source);
            }
            for (uint32_t target = from; target < to;) {
                const uint32_t pageEnd = std::min(to, NextPageStart(target));
                std::move(_packScratch.data() + (target - from), _packScratch.data() + (pageEnd - from),
                          &At(target));
                target = pageEnd;
            }
            std::copy(entities + from, entities + to, _owners.data() + from);
            for (uint32_t target = from; target < to; ++target) _sparse[entities[target]] = target;
            return moved;
        }
    }

    std::vector<std::unique_ptr<T[]>> _ownedPages;
    std::vector<T> _packScratch; // kept packed: the components on their way to their new slots
    [[no_unique_address]] T _tag{};
    uint32_t _highWater = 0; // tags with a reset routine: the most holders so far
};

class FilterData {
public:
    static constexpr std::size_t kMaxIncluded = 3;
    static constexpr std::size_t kMaxExcluded = 4;

    // Entries [First, First + Count) hold, for each included type k with storage, the consecutive slots
    // Slot[k], Slot[k] + 1, ... of one page.
    struct Run {
        uint32_t First;
        uint32_t Count;
        uint32_t Slot[kMaxIncluded];
    };
    // A component the repack moved: its entity and its new slot.
    struct SlotMove {
        uint32_t Entity;
        uint32_t Slot;
    };
    // What a repack moved in one pool: slots [From, To) got new contents; Moves lists every moved component
    // by entity; Outside the entities (sorted) whose components left or reached a slot outside the range.
    struct SlotChange {
        uint32_t From = 0, To = 0;
        std::vector<SlotMove> Moves;
        std::vector<uint32_t> Outside;
    };

    // Runs shorter than this are walked through the sparse arrays by the range-for (a view per entry or
    // two costs more); ForEach uses it to tell its stretches of short runs.
    static constexpr uint32_t kLongRun = 8;

    FilterData(World& world, std::vector<PoolBase*> included, std::vector<PoolBase*> excluded);
    FilterData(const FilterData&) = delete;
    FilterData& operator=(const FilterData&) = delete;

    // The list brought up to date (unless an iteration holds it).
    uint32_t Count() {
        // A single filter whose list was never asked for outside an iteration: its members are its pool's.
        if (_single && _locks == 0 && _entities.empty() && _joiners.empty() && _leavers.empty())
            return _included[0]->Count();
        if (_dirty && _locks == 0) Settle();
        return static_cast<uint32_t>(_entities.size());
    }
    uint32_t EntityAt(int i) {
        if (_dirty && _locks == 0) Settle();
        WH_ASSERT(i >= 0 && static_cast<std::size_t>(i) < _entities.size(), "filter index out of range");
        return _entities[static_cast<std::size_t>(i)];
    }
    // Entry i's k-th included component (a type with storage). Inside the view it is the run's base
    // address plus an offset; elsewhere (runs too short to be worth a view, a plain index loop, a list
    // changed under an iteration) the slot comes from the pool's sparse array.
    template <class T> T& ComponentAt(Pool<T>& pool, std::size_t k, int i) {
        const uint32_t offset = static_cast<uint32_t>(i) - _viewFirst;
        if (offset < _viewCount) [[likely]]
            return static_cast<T*>(_viewBase[k])[offset];
        if (_dirty && _locks == 0) [[unlikely]]
            Settle(); // a plain index loop that changed the list: it sees the change at once
        WH_ECS_DEBUG_CHECK(static_cast<uint32_t>(i) < _entities.size(), "filter index out of range");
        return pool.At(pool.SlotOfPresent(_entities[static_cast<uint32_t>(i)]));
    }
    // The run table of the settled list (read by ForEach under the lock).
    const Run* Runs() const { return _runs.data(); }
    const uint32_t* Entities() const { return _entities.data(); }
    std::size_t RunCount() const { return _runs.size(); }
    // True when entry i of a locked list no longer belongs to the filter (it left during the iteration).
    bool LeftAt(uint32_t i) const {
        return _single ? !_included[0]->Has(_entities[i]) : (_state[_entities[i]] & kMember) == 0;
    }
    bool HasLeavers() const { return _leaverCount != 0; }
    // The view the last Advance set up (empty when it chose the sparse arrays): entries
    // [ViewFirst, ViewFirst + ViewCount) with the k-th stored type's components from ViewBase(k) on.
    uint32_t ViewFirst() const { return _viewFirst; }
    uint32_t ViewCount() const { return _viewCount; }
    void* ViewBase(std::size_t k) const { return _viewBase[k]; }
    // The iteration step of a locked list: Index is the first entry at or after `entry` (below `count`)
    // that still matches (`count` if none); the iterator may step on without asking again while it stays
    // below Stop and nobody leaves. A long run gets the view; a stretch of short runs is walked through the
    // sparse arrays.
    struct Step {
        uint32_t Index;
        uint32_t Stop;
    };
    Step Advance(uint32_t entry, uint32_t count);

    void Lock();
    void Unlock();
    bool IsLocked() const { return _locks != 0; }

    bool Matches(uint32_t entity) const;
    // Includes one type and excludes none: holding that type is matching.
    bool IsSingle() const { return _single; }
    // Called by the world when an entity starts or stops matching.
    void Enter(uint32_t entity);
    void Leave(uint32_t entity);
    // The same for a single filter. While its list is empty and nothing is recorded, its members are
    // simply its pool's holders: the settle takes them from the pool, so changes need not be recorded.
    void EnterSingle(uint32_t entity) {
        if (_entities.empty() && _joiners.empty() && _leavers.empty()) {
            _dirty = true;
            _packStale = true;
            return;
        }
        Enter(entity);
    }
    void LeaveSingle(uint32_t entity) {
        if (_entities.empty() && _joiners.empty() && _leavers.empty()) return;
        Leave(entity);
    }

    bool SameKey(const uint32_t* included, std::size_t includedCount, const uint32_t* excluded,
                 std::size_t excludedCount) const {
        return includedCount == _includedIds.size() && excludedCount == _excludedIds.size() &&
               std::equal(_includedIds.begin(), _includedIds.end(), included) &&
               std::equal(_excludedIds.begin(), _excludedIds.end(), excluded);
    }
    World& GetWorld() const { return *_world; }

    // From now on the world's repacks keep this filter's members in the first slots of its stored types'
    // pools; a pool can be kept packed for one filter only.
    void KeepPacked();
    bool IsKeptPacked() const { return _keptPacked; }
    // "Inc<A, B>, Exc<C>", for messages.
    std::string Describe() const;

private:
    static constexpr uint8_t kMember = 1;  // matches the filter now
    static constexpr uint8_t kInList = 2;  // present in _entities
    static constexpr uint8_t kJoining = 4; // present in _joiners
    static constexpr uint8_t kLeaving = 8; // present in _leavers

    void Settle();
    void Populate();
    // The repack of a filter kept packed (World::Repack): settles the list, moves the members' components
    // of every stored type to slots 0, 1, ... in list order, and has the other filters over a pool that
    // moved patch their run tables.
    void Pack();
    // The run table of a packed list: entry i at slot i of every stored type, cut at the pages' ends.
    void BuildPackedRuns();
    // After a repack moved components: changes[k] tells what moved in included type k's pool (null when
    // nothing did); the runs over the moved components get their new slots, or are cut where they came
    // apart.
    void PatchRuns(const SlotChange* const* changes);
    // Every member leaves at once (its one type is removed from every entity); not while locked.
    void DropAll();
    // Appends entity entries with their runs to a list under construction.
    void EmitRun(std::vector<Run>& runs, uint32_t first, uint32_t count, const uint32_t* slots) const;
    void EmitJoiner(std::vector<uint32_t>& entities, std::vector<Run>& runs, uint32_t entity);
    void EmitOld(std::size_t from, std::size_t to, std::size_t& runCursor);
    // Entry `position` of a locked list came back with components in other slots: its run is split.
    void Repoint(std::size_t position);
    std::size_t RunOf(uint32_t entry) const;
    void MoveView(std::size_t run);
    void InvalidateView() { _viewCount = 0; }
    void SortIndices(std::vector<uint32_t>& values);
    void SettleSingle();
    // Puts the larger of the list buffers in use when the list is empty (see the definition).
    void KeepLargerBuffers();
    bool InList(uint32_t entity) const {
        return std::binary_search(_entities.begin(), _entities.end(), entity);
    }

    // The view: the run last used, entries [_viewFirst, _viewFirst + _viewCount) at these base addresses.
    // Read on every component access; kept first.
    uint32_t _viewFirst = 0;
    uint32_t _viewCount = 0;
    void* _viewBase[kMaxIncluded] = {};
    uint32_t _leaverCount = 0; // _leavers.size(), read on every iteration step
    int _locks = 0;
    bool _dirty = false;
    bool _single = false;
    bool _dropped = false; // emptied by DropAll during the current removal of its type
    bool _keptPacked = false;
    bool _packStale = false; // kept packed: the membership changed since the last repack
    std::size_t _viewRun = 0;

    World* _world;
    std::vector<PoolBase*> _included, _excluded;
    std::vector<uint32_t> _includedIds; // in declaration order (Get1 is the first): part of the sharing key
    std::vector<uint32_t> _excludedIds; // sorted
    // The included types with storage (the ones whose slots must line up in a run).
    uint32_t _stored[kMaxIncluded] = {};
    uint32_t _storedCount = 0;
    std::vector<uint32_t> _entities; // sorted by entity index
    std::vector<Run> _runs;          // covering _entities in order
    // Per entity index, for filters that are not single (a single filter's membership is its pool's).
    std::vector<uint8_t> _state;
    std::vector<uint32_t> _joiners; // entered, not yet in the list
    std::vector<uint32_t> _leavers; // in the list, left since the last settle (possibly entered again)
    std::vector<uint32_t> _nextEntities, _sortScratch;
    std::vector<SlotSpan> _packSources; // kept packed: the current slots of the entries being packed
    std::vector<uint8_t> _packMarks;
    // Kept packed: per included type, what the last repack moved; the filters to patch.
    SlotChange _packChanges[kMaxIncluded];
    std::vector<SlotMove> _packOutside;
    std::vector<uint32_t> _patchRuns; // the runs a patch takes apart for moves outside the packed range
    std::vector<FilterData*> _packOthers;
    std::vector<Run> _nextRuns;

    friend class ::wh::ecs::World;
};

} // namespace detail
} // namespace wh::ecs
