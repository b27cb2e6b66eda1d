// Advice to the operating system about how the process uses its memory.
#pragma once

#include <cstddef>

// Asks that [data, data + bytes) be backed by huge pages where the system
// offers them on request (Linux transparent huge pages in madvise mode), so
// that a large array filled once costs a few page faults instead of
// thousands. Only a hint: the contents and every result stay the same, and
// arrays too small to hold a huge page are left alone.
void prefer_huge_pages(void* data, size_t bytes);

// Readies a fresh array that is written whole right away: every page made
// present in one go, which costs less than the page fault each page would
// take where the writing first reaches it (a 5 MB frame: 1.25 ms instead of
// 1.75). Only a hint: the contents and every result stay the same; arrays
// below PREFAULT_MIN_BYTES are left alone, and so is everything where the
// system has no such request. Not for an array written in part, whose every
// page would count as resident at once. (Huge pages are not asked for: where
// the machine is a virtual one, fresh huge pages can cost far more than the
// faults they save.)
constexpr size_t PREFAULT_MIN_BYTES = size_t(256) << 10;
void prefault_for_writing(void* data, size_t bytes);

// Makes every allocation of 128 KiB or more its own mapping, returned to the
// system when it is freed. glibc otherwise raises that threshold each time
// such a block is freed, after which a page's large tables (cells, lines,
// pictures) come from the heap and leave it fragmented: across 10,000 page
// loads the reader grew by about 0.6 MB for that alone. The reader sets it
// once at start; does nothing where the C library offers no such setting.
void keep_heap_compact();
