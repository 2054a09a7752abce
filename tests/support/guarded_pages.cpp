// Guarded pages: mmap and mprotect on POSIX, VirtualAlloc and VirtualProtect
// on Windows. This file sees the system's headers only.
#include "tests/support/guarded_pages.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace test_support {

size_t PageSize()
{
#ifdef _WIN32
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

unsigned char* MapGuardedPages(size_t dataPages)
{
    size_t page = PageSize();
    // One page more for the guard: with 4096-byte pages and dataPages 2, 12288 bytes, the guard at
    // offset 8192.
    size_t bytes = (dataPages + 1) * page;
#ifdef _WIN32
    auto* base = static_cast<unsigned char*>(VirtualAlloc(nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    // VirtualProtect fails without somewhere to store the old protection, though nothing here
    // reads it.
    DWORD old;
    if (base) VirtualProtect(base + dataPages * page, page, PAGE_NOACCESS, &old);
#else
    void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap signals failure with MAP_FAILED, which is not null, so it is turned into the null that
    // callers get.
    auto* base = mapped == MAP_FAILED ? nullptr : static_cast<unsigned char*>(mapped);
    if (base) mprotect(base + dataPages * page, page, PROT_NONE);
#endif
    return base;
}

void UnmapGuardedPages(unsigned char* base, size_t dataPages)
{
    if (!base) return;
#ifdef _WIN32
    (void)dataPages;
    // MEM_RELEASE demands size 0 and frees the whole reservation, guard included.
    VirtualFree(base, 0, MEM_RELEASE);
#else
    // dataPages must equal the value given to MapGuardedPages; a smaller one leaves the guard
    // mapped.
    munmap(base, (dataPages + 1) * PageSize());
#endif
}

}  // namespace test_support
