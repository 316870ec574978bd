// Counts heap allocations for the allocation tests. Include from exactly one source file of a test program:
// it replaces the global operator new and delete for the whole program.
//
//     wh::testsupport::AllocationCount count;   // counting starts
//     ... steady-state work ...
//     EXPECT_EQ(count.Stop(), 0);
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

// The replacement pair below is malloc/free on purpose; g++ cannot see that once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

namespace wh::testsupport::detail {
inline std::atomic<bool> g_counting{false};
inline std::atomic<long> g_allocations{0};
inline void* CountedAlloc(std::size_t size) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
} // namespace wh::testsupport::detail

void* operator new(std::size_t size) {
    if (void* p = wh::testsupport::detail::CountedAlloc(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return wh::testsupport::detail::CountedAlloc(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return wh::testsupport::detail::CountedAlloc(size);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace wh::testsupport {

// Counts the allocations made between its construction and Stop (one counter at a time).
class AllocationCount {
public:
    AllocationCount() {
        detail::g_allocations = 0;
        detail::g_counting = true;
    }
    ~AllocationCount() { detail::g_counting = false; }
    AllocationCount(const AllocationCount&) = delete;
    AllocationCount& operator=(const AllocationCount&) = delete;
    // So far, while counting goes on.
    long Now() const { return detail::g_allocations.load(); }
    long Stop() {
        detail::g_counting = false;
        return detail::g_allocations.load();
    }
};

} // namespace wh::testsupport
