#include "app/main/MemoryUse.h"

#include <cstddef>
#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define WH_ASAN_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WH_ASAN_HEAP 1
#endif
#endif

#if defined(WH_ASAN_HEAP)
// The sanitizer runtime's own count (sanitizer/allocator_interface.h, which gcc does not install).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

#if defined(__linux__)
#include <unistd.h>
#endif

namespace wh::app {
namespace {

int64_t ResidentBytes() {
#if defined(__linux__)
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return -1;
    long long size = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lld %lld", &size, &resident) == 2;
    std::fclose(statm);
    const long page = sysconf(_SC_PAGESIZE);
    return read && page > 0 ? static_cast<int64_t>(resident) * page : -1;
#else
    return -1;
#endif
}

int64_t HeapBytes() {
#if defined(WH_ASAN_HEAP)
    return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
    // Small blocks in use plus the large ones glibc maps on their own.
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
#else
    return -1;
#endif
}

} // namespace

MemoryUse MeasureMemory() {
    return {ResidentBytes(), HeapBytes()};
}

} // namespace wh::app
