// The generational slot map behind every handle: entities, scene objects, behaviours, tweens, routines.
//
// A slot holds a value and a generation. The generation is odd while the slot is in use and even while it
// is free; every allocation and every free step it by one, so a key (index, generation) names one use of
// one slot and goes stale for good once that use ends, however often the slot is reused. A slot whose
// generation would wrap is retired instead of reused: no key ever comes back to life.
//
// Freed indices are reused last-freed first (so the same sequence of operations gives the same indices).
// While reuse is held (HoldReuse, e.g. while a list of indices is being walked) freed indices wait and
// become reusable once the last hold ends.
//
// Values are never destroyed on free: a freed slot keeps its value (pooled records keep their buffers) and
// the next allocation hands it out as it is; a fresh slot starts value-initialised. Contiguous storage keeps
// the slots in one array (fastest; values move when it grows); Stable storage keeps them in fixed pages, so
// a value's address never changes (for records that callbacks may outlive a growth of).
#pragma once

#include "engine/core/Assert.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace wh {

struct SlotKey {
    uint32_t Index = 0;
    uint32_t Generation = 0; // odd for a key that was ever live; 0 for none
    friend bool operator==(const SlotKey&, const SlotKey&) = default;
};

enum class SlotStorage : uint8_t { Contiguous, Stable };

template <class T, SlotStorage Storage = SlotStorage::Contiguous, class Gen = uint32_t> class SlotMap {
    static_assert(std::is_unsigned_v<Gen> && sizeof(Gen) <= sizeof(uint32_t), "generations are unsigned");

public:
    // The last generation a slot may reach: even, so a retired slot reads as free to every key.
    static constexpr Gen kRetired = std::numeric_limits<Gen>::max() - 1;

    struct Slot {
        Gen Generation = 0;
        T Value{};
    };

    SlotMap() = default;
    SlotMap(const SlotMap&) = delete;
    SlotMap& operator=(const SlotMap&) = delete;

    // A slot for a new use; its value is as the last use left it (value-initialised when fresh).
    SlotKey Allocate() {
        uint32_t index;
        if (!_free.empty()) {
            index = _free.back();
            _free.pop_back();
        } else {
            WH_ASSERT(_size < std::numeric_limits<uint32_t>::max(), "slot map full");
            index = _size;
            Grow();
        }
        Slot& slot = At(index);
        ++slot.Generation;
        return {index, slot.Generation};
    }

    // Ends the use `key` names; false (and nothing done) for a stale or foreign key.
    bool Free(SlotKey key) {
        if (!IsLive(key)) return false;
        FreeAt(key.Index);
        return true;
    }
    // Ends the use of a slot known to be in use.
    void FreeAt(uint32_t index) {
        Slot& slot = At(index);
        WH_ASSERT(slot.Generation & 1u, "freeing a slot that is not in use");
        ++slot.Generation;
        if (slot.Generation == kRetired) return; // never reused: its next generation would wrap
        if (_holds > 0)
            _held.push_back(index);
        else
            _free.push_back(index);
    }

    bool IsLive(SlotKey key) const {
        return key.Index < _size && (key.Generation & 1u) != 0 && At(key.Index).Generation == key.Generation;
    }
    T* Find(SlotKey key) { return IsLive(key) ? &At(key.Index).Value : nullptr; }
    const T* Find(SlotKey key) const { return IsLive(key) ? &At(key.Index).Value : nullptr; }

    // Slot access by index (every index below Size(), in use or not).
    uint32_t Size() const { return _size; }
    std::size_t Capacity() const {
        if constexpr (Storage == SlotStorage::Contiguous)
            return _slots.capacity();
        else
            return std::size_t{_pages.size()} << kPageShift;
    }
    bool InUseAt(uint32_t index) const { return (At(index).Generation & 1u) != 0; }
    SlotKey KeyAt(uint32_t index) const { return {index, At(index).Generation}; }
    Gen GenerationAt(uint32_t index) const { return At(index).Generation; }
    T& ValueAt(uint32_t index) { return At(index).Value; }
    const T& ValueAt(uint32_t index) const { return At(index).Value; }

    // While held, freed indices are not reused; they become reusable when the last hold ends.
    void HoldReuse() { ++_holds; }
    void ReleaseReuse() {
        WH_ASSERT(_holds > 0, "unbalanced release of slot reuse");
        if (--_holds == 0 && !_held.empty()) {
            _free.insert(_free.end(), _held.begin(), _held.end());
            _held.clear();
        }
    }

    void ReserveFree(std::size_t count) { _free.reserve(count); }

private:
    static constexpr uint32_t kPageShift = 6;
    static constexpr uint32_t kPageMask = (1u << kPageShift) - 1;

    Slot& At(uint32_t index) {
        if constexpr (Storage == SlotStorage::Contiguous)
            return _slots[index];
        else
            return _pages[index >> kPageShift][index & kPageMask];
    }
    const Slot& At(uint32_t index) const { return const_cast<SlotMap*>(this)->At(index); }

    void Grow() {
        if constexpr (Storage == SlotStorage::Contiguous) {
            _slots.emplace_back();
        } else {
            if ((_size >> kPageShift) >= _pages.size())
                _pages.push_back(std::make_unique<Slot[]>(std::size_t{1} << kPageShift));
        }
        ++_size;
    }

    struct Empty {};
    using Slots = std::conditional_t<Storage == SlotStorage::Contiguous, std::vector<Slot>, Empty>;
    using Pages =
        std::conditional_t<Storage == SlotStorage::Stable, std::vector<std::unique_ptr<Slot[]>>, Empty>;

    [[no_unique_address]] Slots _slots;
    [[no_unique_address]] Pages _pages;
    uint32_t _size = 0;
    int _holds = 0;
    std::vector<uint32_t> _free; // reused from the back
    std::vector<uint32_t> _held; // freed while reuse is held
};

} // namespace wh
