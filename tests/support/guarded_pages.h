// Memory with a page after it that cannot be read or written, for tests
// that show a read past the end at once: the system's part, one source file
// for POSIX and Windows (guarded_pages.cpp).
#pragma once

#include <cstddef>

namespace test_support {

size_t PageSize();
// dataPages readable and writable pages followed by one guard page; NULL
// when the system refuses.
unsigned char* MapGuardedPages(size_t dataPages);
void UnmapGuardedPages(unsigned char* base, size_t dataPages);

}  // namespace test_support
