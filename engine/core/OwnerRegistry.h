// The live owners of handles (worlds, scene runtimes, tween managers, routine runners), by serial.
//
// Every owner takes a serial that is never handed out twice in a process, and every handle it gives out
// carries that serial. A handle that needs its owner asks here: a destroyed owner is no longer listed, so
// the handle reads null instead of following a pointer into freed memory or into a newer owner that took
// the same address. Owners are few; each owner type keeps the last owner it found in a cache of its own,
// so the usual look-up is one comparison. Owners and their handles live on the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wh {

namespace detail {
struct OwnerCache {
    uint32_t Serial = 0;
    void* Owner = nullptr;
};
// One cache per owner type; its address is also the type's key in the registry.
template <class T> inline constinit OwnerCache OwnerCacheOf{};
} // namespace detail

class OwnerRegistry {
public:
    // The live owner of type T with this serial, or null (serial 0 is nobody's).
    template <class T> static T* Find(uint32_t serial) {
        detail::OwnerCache& cache = detail::OwnerCacheOf<T>;
        if (cache.Serial == serial) [[likely]]
            return static_cast<T*>(cache.Owner);
        return static_cast<T*>(FindSlow(serial, cache));
    }
    static bool IsLive(uint32_t serial);
    // How many owners are registered; for tests.
    static std::size_t LiveCount();

private:
    friend class OwnerSerial;
    static uint32_t NewSerial();
    static void Add(uint32_t serial, detail::OwnerCache& kind, void* owner);
    static void Remove(uint32_t serial, detail::OwnerCache& kind);
    static void* FindSlow(uint32_t serial, detail::OwnerCache& kind);
};

// An owner's registration, held as a member: a fresh serial from construction, listed until destruction.
// Neither copied nor moved, so a serial always names the one object that registered it.
class OwnerSerial {
public:
    template <class T>
    explicit OwnerSerial(T* owner) : _serial(OwnerRegistry::NewSerial()), _kind(&detail::OwnerCacheOf<T>) {
        OwnerRegistry::Add(_serial, *_kind, owner);
    }
    ~OwnerSerial() { OwnerRegistry::Remove(_serial, *_kind); }
    OwnerSerial(const OwnerSerial&) = delete;
    OwnerSerial& operator=(const OwnerSerial&) = delete;

    uint32_t Value() const { return _serial; }

private:
    uint32_t _serial;
    detail::OwnerCache* _kind;
};

} // namespace wh
