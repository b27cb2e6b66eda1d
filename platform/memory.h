// Advice to the operating system about how the process uses its memory, and
// the storage of a page's large arrays.
#pragma once

#include <cstddef>

// Storage for an array that is filled once, front to back, such as the cells
// of a page. A block of PAGE_ARRAY_OWN_MAPPING bytes or more is a mapping of
// its own, aligned to and rounded up to whole huge pages and advised for
// them (Linux transparent huge pages in madvise mode), so that filling it
// costs one page fault per 2 MiB instead of one per 4 KiB: on this machine a
// 4 KiB fault costs about 2.5 us, the 140 of a 100 KB page's cells 340 us,
// one huge page 60 us. Smaller blocks come from the heap. Only touched pages
// are backed; where the system gives no huge pages the mapping simply has
// small ones. Throws std::bad_alloc as operator new does when there is no
// memory.
void* allocate_page_array(size_t bytes);
// Frees a block of allocate_page_array; `bytes` as it was allocated.
void free_page_array(void* data, size_t bytes) noexcept;

constexpr size_t PAGE_ARRAY_OWN_MAPPING = size_t(512) << 10;

// The allocator of std::vector for such arrays.
template <class T>
struct PageArrayAllocator {
    using value_type = T;
    PageArrayAllocator() = default;
    template <class U>
    PageArrayAllocator(const PageArrayAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(allocate_page_array(n * sizeof(T))); }
    void deallocate(T* data, size_t n) noexcept { free_page_array(data, n * sizeof(T)); }
    template <class U>
    bool operator==(const PageArrayAllocator<U>&) const {
        return true;
    }
    template <class U>
    bool operator!=(const PageArrayAllocator<U>&) const {
        return false;
    }
};

// Makes every allocation of 128 KiB or more its own mapping, returned to the
// system when it is freed. glibc otherwise raises that threshold each time
// such a block is freed, after which a page's large tables (cells, lines,
// pictures) come from the heap and leave it fragmented: across 10,000 page
// loads the reader grew by about 0.6 MB for that alone. The reader sets it
// once at start; does nothing where the C library offers no such setting.
void keep_heap_compact();
