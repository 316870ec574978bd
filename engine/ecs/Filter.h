// Filters: the entities that hold every included component type and none of the excluded ones.
#pragma once

#include "engine/ecs/World.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace wh::ecs {

namespace detail {

struct FilterEnd {};

// The range-for iterator over a filter's indices. While one exists the filter's list is locked: entries
// that stop matching are skipped, entities that start matching join when the last iterator is gone.
// A step stays inline while the next entry is inside the filter's view (the run being walked, whose
// component addresses the accesses use); leaving the view (end of a run, an entry that left, the end)
// takes the out-of-line path.
class FilterIterator {
public:
    explicit FilterIterator(FilterData& data) : _data(&data) {
        data.Lock();
        _count = data.Count();
        Step(0);
    }
    FilterIterator(const FilterIterator& other)
        : _data(other._data), _index(other._index), _stop(other._stop), _count(other._count) {
        _data->Lock();
    }
    FilterIterator& operator=(const FilterIterator&) = delete;
    ~FilterIterator() { _data->Unlock(); }

    int operator*() const { return static_cast<int>(_index); }
    FilterIterator& operator++() {
        ++_index;
        if (_index >= _stop || _data->HasLeavers()) [[unlikely]]
            Step(static_cast<uint32_t>(_index));
        return *this;
    }
    bool operator==(FilterEnd) const { return _index >= _count; }

private:
    void Step(uint32_t from) {
        const FilterData::Step step = _data->Advance(from, static_cast<uint32_t>(_count));
        _index = step.Index;
        _stop = step.Stop;
    }

    // std::size_t, a type no component or list field has, so a store to the iterator never looks as if it
    // could change them.
    FilterData* _data;
    std::size_t _index = 0;
    std::size_t _stop = 0;
    std::size_t _count = 0;
};

} // namespace detail

// A typed view of a world's shared filter; a system declares it as a member and receives it at Init.
//   for (int i : _filter) { auto& position = _filter.Get1(i); ... }
// While a range-for runs, the entities that enter or leave the filter because of changes made in the loop
// join or leave at the end of the loop; an entity that leaves is not visited after it left. Entities are
// kept in the order of their indices. A plain index loop sees changes at once (no deferral).
template <class... I, class... E> class Filter<Inc<I...>, Exc<E...>> {
    static_assert(sizeof...(I) >= 1 && sizeof...(I) <= 3, "a filter includes one to three component types");
    static_assert(sizeof...(E) <= detail::FilterData::kMaxExcluded, "a filter excludes at most four types");

public:
    Filter() = default;
    explicit Filter(World& world) : _pools(&world.PoolOf<I>()...) {
        detail::PoolBase* const included[] = {&world.PoolOf<I>()...};
        detail::PoolBase* const excluded[] = {static_cast<detail::PoolBase*>(nullptr), &world.PoolOf<E>()...};
        _data = &world.FilterFor(included, sizeof...(I), excluded + 1, sizeof...(E));
    }

    bool IsBound() const { return _data != nullptr; }
    // Keeps the members' components next to each other, like an owning group: from the next
    // World::Repack on (the end of every top-level Systems run), the members hold the first slots of each
    // included type's pool, in the filter's order, so a walk is one long run. The walk order stays entity
    // order. A reference to a component of these types stays valid until it is removed or the next repack
    // that moves it. A pool can be kept packed for one filter only (shared filters are one filter).
    void KeepPacked() const { _data->KeepPacked(); }
    bool IsKeptPacked() const { return _data->IsKeptPacked(); }
    World& GetWorld() const { return _data->GetWorld(); }

    int Count() const { return static_cast<int>(_data->Count()); }
    bool IsEmpty() const { return _data->Count() == 0; }
    Entity GetEntity(int i) const { return _data->GetWorld().HandleOf(_data->EntityAt(i)); }

    auto& Get1(int i) const { return GetAt<0>(i); }
    auto& Get2(int i) const requires(sizeof...(I) >= 2) { return GetAt<1>(i); }
    auto& Get3(int i) const requires(sizeof...(I) >= 3) { return GetAt<2>(i); }

    detail::FilterIterator begin() const { return detail::FilterIterator(*_data); }
    detail::FilterEnd end() const { return {}; }

    // Calls fn(component1, component2, ...) for every entity, with the range-for's rules for changes made
    // during the walk. Inside a run of consecutive slots the component addresses stay in registers, which
    // makes this the fastest way through a large filter.
    template <class Fn> void ForEach(Fn&& fn) const { ForEachIn(fn, std::index_sequence_for<I...>{}); }

private:
    struct LockGuard {
        detail::FilterData& Data;
        explicit LockGuard(detail::FilterData& d) : Data(d) { Data.Lock(); }
        ~LockGuard() { Data.Unlock(); }
        LockGuard(const LockGuard&) = delete;
        LockGuard& operator=(const LockGuard&) = delete;
    };

    template <std::size_t N> using TypeAt = std::tuple_element_t<N, std::tuple<I...>>;

    // The first component of a run; for a tag, the one object all entities share.
    template <std::size_t N> TypeAt<N>* RunBase(const detail::FilterData::Run& run) const {
        if constexpr (detail::Pool<TypeAt<N>>::kIsTag) {
            return &std::get<N>(_pools)->Tag();
        } else {
            return &std::get<N>(_pools)->At(run.Slot[N]);
        }
    }
    template <class T> static T& Element(T* base, uint32_t j) {
        if constexpr (detail::Pool<T>::kIsTag)
            return *base;
        else
            return base[j];
    }

    // Walks the run table: each run gives the first slot of every included type, so a long run is a walk
    // over consecutive components. Short runs are taken in stretches: where their entities lie close
    // together the sparse arrays are read in order (each entry costs a few cached reads and no branch on
    // the run lengths); where they lie far apart (few scattered matches) each run's slots come from the
    // table, so no entry waits for memory through a chain of lookups (the hardware prefetchers follow the
    // slots' steady strides; fetching ahead by hand measured slower). Once an entity leaves (a change made by
    // fn) the rest is walked one entry at a time, skipping those that left; the run table itself only changes
    // after such a leave.
    template <class Fn, std::size_t... N> void ForEachIn(Fn& fn, std::index_sequence<N...>) const {
        detail::FilterData& data = *_data;
        LockGuard lock(data);
        const uint32_t count = data.Count();
        const std::size_t runCount = data.RunCount();
        uint32_t entry = 0;
        std::size_t r = 0;
        while (r < runCount && !data.HasLeavers()) {
            const detail::FilterData::Run* runs = data.Runs();
            // The stretch [r, end): one long run, or short runs.
            std::size_t end = r + 1;
            if (runs[r].Count < kShortRun) {
                while (end < runCount && runs[end].Count < kShortRun && end - r < kStretch) ++end;
                const uint32_t first = runs[r].First;
                const uint32_t last = runs[end - 1].First + runs[end - 1].Count;
                const uint32_t* entities = data.Entities();
                if (entities[last - 1] - entities[first] < kCloseFactor * (last - first)) {
                    uint32_t i = first;
                    for (; i < last && !data.HasLeavers(); ++i) fn(SparseElement<N>(entities[i])...);
                    entry = i;
                    r = end;
                    continue;
                }
            }
            for (; r < end && !data.HasLeavers(); ++r) {
                // Read before fn runs: an entity that leaves and comes back splits runs, which may move
                // the table.
                const detail::FilterData::Run& run = runs[r];
                const std::tuple<TypeAt<N>*...> bases{RunBase<N>(run)...};
                const uint32_t first = run.First;
                const uint32_t n = run.Count;
                if (n >= kOwnLoopRun && !detail::Pool<TypeAt<0>>::kIsTag)
                    entry = first + WalkLongRun(fn, data, n, std::get<N>(bases)...);
                else
                    entry = first + WalkRun(fn, data, n, std::get<N>(bases)...);
            }
        }
        if (!data.HasLeavers()) return;
        for (; entry < count; ++entry) {
            if (data.LeftAt(entry)) continue;
            fn(GetAt<N>(static_cast<int>(entry))...);
        }
    }
    // Calls fn on the first n components from the bases on, stopping after a call that made an entity
    // leave; returns how many it called.
    template <class Fn, class... T>
    __attribute__((always_inline)) static uint32_t WalkRun(Fn& fn, const detail::FilterData& data, uint32_t n,
                                                           T*... bases) {
        for (uint32_t j = 0; j < n; ++j) {
            fn(Element(bases, j)...);
            if (data.HasLeavers()) [[unlikely]]
                return j + 1;
        }
        return n;
    }
    // The same for a long run (n > 0) whose first type has storage, compiled on its own so that the loop's
    // constants stay in registers, with the first type's address as the loop counter. A callback that can
    // be copied bytewise is walked as a private copy, whose state goes back to the caller's at the end:
    // nothing the walk writes can reach the copy, so its captures are read once, not once per entry.
    template <class Fn, class T0, class... T>
    __attribute__((noinline)) static uint32_t WalkLongRun(Fn& fn, const detail::FilterData& data, uint32_t n,
                                                          T0* first, T*... rest) {
        if constexpr (std::is_trivially_copyable_v<Fn>) {
            using Copy = std::remove_const_t<Fn>;
            struct Private {
                Fn& Caller;
                Copy Own;
                ~Private() {
                    if constexpr (!std::is_const_v<Fn> && !std::is_empty_v<Copy>)
                        std::memcpy(static_cast<void*>(&Caller), &Own, sizeof(Copy));
                }
            } callback{fn, fn};
            return WalkLongRunWith(callback.Own, data, n, first, rest...);
        } else {
            return WalkLongRunWith(fn, data, n, first, rest...);
        }
    }
    template <class Fn, class T0, class... T>
    __attribute__((always_inline)) static uint32_t WalkLongRunWith(Fn& fn, const detail::FilterData& data,
                                                                   uint32_t n, T0* first, T*... rest) {
        T0* const start = first;
        T0* const end = first + n;
        const auto visit = [&] {
            fn(*first, Element(rest, 0)...);
            ++first;
            (StepOn(rest), ...);
            return !data.HasLeavers();
        };
        // Two entries a round (one comparison with the end for both); an odd first one alone.
        if ((n & 1) != 0 && !visit()) return 1;
        if (first == end) return n;
        do {
            if (!visit() || !visit()) [[unlikely]]
                break;
        } while (first != end);
        return static_cast<uint32_t>(first - start);
    }
    template <class T> static void StepOn(T*& pointer) {
        if constexpr (!detail::Pool<T>::kIsTag) ++pointer;
    }
    // Runs at least this long get the loop of their own (a call per run is nothing against them).
    static constexpr uint32_t kOwnLoopRun = 64;
    // Runs shorter than this are taken in stretches of at most kStretch runs; a stretch whose entity
    // indices span less than kCloseFactor times its entries counts as close.
    static constexpr uint32_t kShortRun = detail::FilterData::kLongRun;
    static constexpr std::size_t kStretch = 64;
    static constexpr uint32_t kCloseFactor = 4;
    template <std::size_t N> TypeAt<N>& SparseElement(uint32_t entity) const {
        auto& pool = *std::get<N>(_pools);
        if constexpr (detail::Pool<TypeAt<N>>::kIsTag)
            return pool.Tag();
        else
            return pool.At(pool.SlotOfPresent(entity));
    }
    template <std::size_t N> auto& GetAt(int i) const {
        using T = std::tuple_element_t<N, std::tuple<I...>>;
        if constexpr (detail::Pool<T>::kIsTag) {
            WH_ECS_DEBUG_CHECK(i >= 0 && i < Count(), "filter index out of range");
            return std::get<N>(_pools)->Tag();
        } else {
            return _data->ComponentAt(*std::get<N>(_pools), N, i);
        }
    }

    detail::FilterData* _data = nullptr;
    std::tuple<detail::Pool<I>*...> _pools{};
};

template <class IncList, class ExcList> Filter<IncList, ExcList> World::GetFilter() {
    return Filter<IncList, ExcList>(*this);
}

} // namespace wh::ecs
