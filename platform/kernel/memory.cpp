// Global and local memory blocks (kernel).
#include "platform/kernel/kernel.h"
#include "platform/trace/trace.h"

#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

struct Block {
    void* data = nullptr;
    DWORD size = 0;
    UINT flags = 0;
    unsigned locks = 0;
    unsigned long serial = 0;
};

// Movable handles are small odd numbers shifted away from any address that
// malloc could return (malloc's blocks are 16-byte aligned); a fixed
// block's handle is its address.
struct Registry {
    std::unordered_map<uintptr_t, Block> blocks;
    uintptr_t nextMovable = 1;
    unsigned long serial = 0;
};

// The registry outlives every static object of the program (it is never
// destroyed), so that blocks freed by destructors at exit are still found.
Registry& Blocks()
{
    static Registry* registry = new Registry;
    return *registry;
}

#ifndef NDEBUG
constexpr unsigned char kFreshFill = 0xCD;
#endif

void* NewMemory(size_t bytes, bool zero)
{
    // One byte at least, so that a block of size 0 still has an address.
    void* p = std::malloc(bytes ? bytes : 1);
    if (!p) return nullptr;
    if (zero) {
        std::memset(p, 0, bytes);
    } else {
#ifndef NDEBUG
        std::memset(p, kFreshFill, bytes);
#endif
    }
    return p;
}

Block* Find(uintptr_t handle)
{
    auto& blocks = Blocks().blocks;
    auto it = blocks.find(handle);
    return it == blocks.end() ? nullptr : &it->second;
}

uintptr_t Allocate(UINT flags, size_t bytes, bool movable)
{
    void* data = NewMemory(bytes, (flags & GMEM_ZEROINIT) != 0);
    if (!data) return 0;
    Registry& r = Blocks();
    uintptr_t handle;
    if (movable) {
        handle = (r.nextMovable << 4) | 0x2;
        r.nextMovable++;
    } else {
        handle = reinterpret_cast<uintptr_t>(data);
    }
    Block b;
    b.data = data;
    b.size = static_cast<DWORD>(bytes);
    b.flags = flags;
    b.serial = ++r.serial;
    r.blocks.emplace(handle, b);
    return handle;
}

bool Release(uintptr_t handle)
{
    auto& blocks = Blocks().blocks;
    auto it = blocks.find(handle);
    if (it == blocks.end()) return false;
    std::free(it->second.data);
    blocks.erase(it);
    return true;
}

}  // namespace

// GlobalAlloc (kernel)
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes)
{
    uintptr_t h = Allocate(flags, bytes, (flags & GMEM_MOVEABLE) != 0);
    VTRACE(trace::Mem, "GlobalAlloc").UInt("flags", flags).UInt("size", bytes).UInt("result", h ? Find(h)->serial : 0);
    return reinterpret_cast<HGLOBAL>(h);
}

// GlobalLock (kernel)
void* GlobalLock(HGLOBAL h)
{
    Block* b = Find(reinterpret_cast<uintptr_t>(h));
    if (!b) {
        VTRACE(trace::Mem, "GlobalLock").Str("warn", "unknown handle");
        return nullptr;
    }
    // A movable block of size 0 is discarded: it has no address to lock.
    if ((b->flags & GMEM_MOVEABLE) && b->size == 0) {
        VTRACE(trace::Mem, "GlobalLock").UInt("h", b->serial).Null("result");
        return nullptr;
    }
    if (b->flags & GMEM_MOVEABLE) b->locks++;
    VTRACE(trace::Mem, "GlobalLock").UInt("h", b->serial).UInt("locks", b->locks);
    return b->data;
}

// GlobalUnlock (kernel)
BOOL GlobalUnlock(HGLOBAL h)
{
    Block* b = Find(reinterpret_cast<uintptr_t>(h));
    if (!b) return FALSE;
    if (b->locks > 0) b->locks--;
    VTRACE(trace::Mem, "GlobalUnlock").UInt("h", b->serial).UInt("locks", b->locks);
    return b->locks > 0 ? TRUE : FALSE;
}

// GlobalSize (kernel)
DWORD GlobalSize(HGLOBAL h)
{
    Block* b = Find(reinterpret_cast<uintptr_t>(h));
    return b ? b->size : 0;
}

// GlobalFlags (kernel)
UINT GlobalFlags(HGLOBAL h)
{
    Block* b = Find(reinterpret_cast<uintptr_t>(h));
    return b ? (b->locks & 0xFF) : 0;
}

// GlobalFree (kernel)
// A block that is still locked is freed all the same, as on Windows; the
// trace says so.
HGLOBAL GlobalFree(HGLOBAL h)
{
    Block* b = Find(reinterpret_cast<uintptr_t>(h));
    if (!b) {
        VTRACE(trace::Mem, "GlobalFree").Str("warn", "unknown handle");
        return h;
    }
    if (trace::On(trace::Mem)) {
        trace::Event e(trace::Mem, "GlobalFree");
        e.UInt("h", b->serial);
        if (b->locks) e.UInt("locks", b->locks).Str("warn", "freed while locked");
    }
    Release(reinterpret_cast<uintptr_t>(h));
    return nullptr;
}

// LocalAlloc (kernel)
HLOCAL LocalAlloc(UINT flags, UINT bytes)
{
    uintptr_t h = Allocate(flags, bytes, false);
    VTRACE(trace::Mem, "LocalAlloc").UInt("flags", flags).UInt("size", bytes).UInt("result", h ? Find(h)->serial : 0);
    return reinterpret_cast<HLOCAL>(h);
}

// LocalFree (kernel)
HLOCAL LocalFree(HLOCAL h)
{
    if (!h) return nullptr;
    Block* b = Find(reinterpret_cast<uintptr_t>(h));
    if (!b) {
        VTRACE(trace::Mem, "LocalFree").Str("warn", "unknown handle");
        return h;
    }
    VTRACE(trace::Mem, "LocalFree").UInt("h", b->serial);
    Release(reinterpret_cast<uintptr_t>(h));
    return nullptr;
}
