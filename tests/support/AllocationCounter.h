// The allocation counter of the allocation tests, for any source file of a test program; the program's
// one CountAllocations.h include replaces operator new and delete so that the counter sees every
// allocation.
//
//     wh::testsupport::AllocationCount count;   // counting starts
//     ... steady-state work ...
//     EXPECT_EQ(count.Stop(), 0);
#pragma once

#include <atomic>
#include <cstdlib>

namespace wh::testsupport::detail {
inline std::atomic<bool> g_counting{false};
inline std::atomic<long> g_allocations{0};
// Called on every counted allocation when set: a test can stop there (raise SIGTRAP under gdb) to see
// the allocation's call stack.
inline void (*g_onCountedAllocation)() = nullptr;
inline void* CountedAlloc(std::size_t size) noexcept {
    if (g_counting.load(std::memory_order_relaxed)) {
        g_allocations.fetch_add(1, std::memory_order_relaxed);
        if (g_onCountedAllocation) g_onCountedAllocation();
    }
    return std::malloc(size ? size : 1);
}
} // namespace wh::testsupport::detail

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
