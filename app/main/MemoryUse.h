// What the process holds in memory: the pages resident in RAM, and the bytes the allocator has handed out
// and not yet taken back.
#pragma once

#include <cstdint>

namespace wh::app {

struct MemoryUse {
    int64_t ResidentBytes = -1; // -1: not known on this platform
    int64_t HeapBytes = -1;     // -1: not known with this allocator
};

// Now, from /proc/self/statm and the allocator (glibc's malloc statistics, or the sanitizer's allocator
// under the address sanitizer, whose quarantine would otherwise show as heap).
MemoryUse MeasureMemory();

} // namespace wh::app
