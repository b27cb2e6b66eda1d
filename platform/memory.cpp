// The mappings of large page arrays, advised for huge pages, and the heap
// setting of the long-running reader.
#include "platform/memory.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>
#include <unistd.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr size_t HUGE_PAGE_BYTES = size_t(2) << 20;  // 2 MiB on x86-64
constexpr int OWN_MAPPING_FROM = 128 * 1024;

// Under AddressSanitizer every page array comes from the heap, where each
// access is checked; it cannot guard a mapping of our own.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZINBREL_HEAP_ONLY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || !defined(MADV_HUGEPAGE)
#define ZINBREL_HEAP_ONLY 1
#endif
#ifdef ZINBREL_HEAP_ONLY
constexpr bool OWN_MAPPINGS = false;
#else
constexpr bool OWN_MAPPINGS = true;
#endif

bool own_mapping(size_t bytes) { return OWN_MAPPINGS && bytes >= PAGE_ARRAY_OWN_MAPPING; }

}  // namespace

// The mapping is made one huge page larger than needed and trimmed to the
// aligned part: mmap itself aligns only to 4 KiB.
void* allocate_page_array(size_t bytes) {
    if (!own_mapping(bytes)) return ::operator new(bytes);
#ifndef ZINBREL_HEAP_ONLY
    size_t size = (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    if (size < bytes || size > SIZE_MAX - HUGE_PAGE_BYTES) throw std::bad_alloc();
    void* mapped = mmap(nullptr, size + HUGE_PAGE_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    uintptr_t start = uintptr_t(mapped);
    uintptr_t aligned = (start + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    if (aligned > start) munmap(mapped, aligned - start);
    size_t tail = start + size + HUGE_PAGE_BYTES - (aligned + size);
    if (tail > 0) munmap(reinterpret_cast<void*>(aligned + size), tail);
    void* data = reinterpret_cast<void*>(aligned);
    madvise(data, size, MADV_HUGEPAGE);
    return data;
#else
    return nullptr;  // not reached: own_mapping() is false
#endif
}

void free_page_array(void* data, size_t bytes) noexcept {
    if (!data) return;
#ifndef ZINBREL_HEAP_ONLY
    if (own_mapping(bytes)) {
        munmap(data, (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES);
        return;
    }
#endif
    ::operator delete(data);
}

void keep_heap_compact() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, OWN_MAPPING_FROM);
#endif
}
