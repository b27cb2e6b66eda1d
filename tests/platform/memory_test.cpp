// Page arrays: blocks on both sides of the own-mapping size hold what is
// written to their first and last bytes, a vector that grows from the heap
// into a mapping and shrinks back keeps its cells, and a large block starts
// on a huge-page boundary (outside AddressSanitizer, which keeps every block
// on the heap).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/memory.h"

namespace {

struct Cell {
    uint32_t colour;
    uint8_t code;
};

TEST(PageArray, BlocksOfEverySizeHoldTheirBytes) {
    const size_t sizes[] = {2, 4096, PAGE_ARRAY_OWN_MAPPING - 1, PAGE_ARRAY_OWN_MAPPING, (size_t(2) << 20) + 1,
                            (size_t(5) << 20) + 3};
    for (size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto* data = static_cast<uint8_t*>(allocate_page_array(bytes));
        ASSERT_NE(data, nullptr);
        std::memset(data, 0xA5, bytes);
        data[bytes - 1] = 0x5A;
        EXPECT_EQ(data[0], 0xA5);
        EXPECT_EQ(data[(bytes - 1) / 2], 0xA5);
        EXPECT_EQ(data[bytes - 1], 0x5A);
        free_page_array(data, bytes);
    }
}

TEST(PageArray, AVectorKeepsItsCellsWhenItMovesBetweenHeapAndMapping) {
    std::vector<Cell, PageArrayAllocator<Cell>> cells;
    const size_t count = PAGE_ARRAY_OWN_MAPPING / sizeof(Cell) * 3;
    for (size_t k = 0; k < count; ++k) cells.push_back(Cell{uint32_t(k * 7), uint8_t(k)});
    cells.resize(10);
    cells.shrink_to_fit();
    ASSERT_EQ(cells.size(), 10u);
    for (size_t k = 0; k < cells.size(); ++k) {
        EXPECT_EQ(cells[k].colour, uint32_t(k * 7));
        EXPECT_EQ(cells[k].code, uint8_t(k));
    }
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_ONLY_BUILD 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HEAP_ONLY_BUILD 1
#endif

TEST(PageArray, ALargeBlockStartsOnAHugePageBoundary) {
#ifdef HEAP_ONLY_BUILD
    GTEST_SKIP() << "AddressSanitizer keeps page arrays on the heap";
#else
    const size_t bytes = PAGE_ARRAY_OWN_MAPPING * 3;
    void* data = allocate_page_array(bytes);
    EXPECT_EQ(uintptr_t(data) % (size_t(2) << 20), 0u);
    free_page_array(data, bytes);
#endif
}

}  // namespace
