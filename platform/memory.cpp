// Memory advice through madvise, and the heap setting of the long-running
// reader.
#include "platform/memory.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;  // 2 MiB on x86-64

}  // namespace

// The advice covers whole pages: the start is rounded up and the end down
// to the page size, so only memory of the array itself is named.
void prefer_huge_pages(void* data, size_t bytes) {
#ifdef MADV_HUGEPAGE
    if (!data || bytes < 2 * HUGE_PAGE_BYTES) return;
    uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t first = (uintptr_t(data) + page - 1) / page * page;
    uintptr_t end = (uintptr_t(data) + bytes) / page * page;
    if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

// The advice covers every page the array touches, the first and last in
// part too (their other bytes are the allocator's or a neighbour's, whose
// contents the advice leaves as they are).
void prefault_for_writing(void* data, size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    if (!data || bytes < PREFAULT_MIN_BYTES) return;
    uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
    uintptr_t first = uintptr_t(data) / page * page;
    uintptr_t end = (uintptr_t(data) + bytes + page - 1) / page * page;
    madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE);
#else
    (void)data;
    (void)bytes;
#endif
}

void keep_heap_compact() {
#if defined(__GLIBC__)
    constexpr int OWN_MAPPING_FROM = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, OWN_MAPPING_FROM);
#endif
}
