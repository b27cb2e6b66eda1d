// Advice to the operating system about how the process uses its memory.
#pragma once

#include <cstddef>

// Asks that [data, data + bytes) be backed by huge pages where the system
// offers them on request (Linux transparent huge pages in madvise mode), so
// that a large array filled once costs a few page faults instead of
// thousands. Only a hint: the contents and every result stay the same, and
// arrays too small to hold a huge page are left alone.
void prefer_huge_pages(void* data, size_t bytes);
