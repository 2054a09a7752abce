// The screen surface, dirty rectangles and presenting (gdi).
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"

#include <algorithm>
#include <new>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace gdi {

namespace {

#ifdef __linux__
constexpr size_t kHugePage = size_t{2} << 20;
#endif

Surface g_screen;
// False until Screen() has asked the backend for its size; ResetScreen sets it back.
bool g_made = false;
std::vector<backend::Rect> g_dirty;

int64_t Area(const backend::Rect& r) { return static_cast<int64_t>(r.right - r.left) * (r.bottom - r.top); }

backend::Rect Union(const backend::Rect& a, const backend::Rect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

bool TouchOrOverlap(const backend::Rect& a, const backend::Rect& b)
{
    // right and bottom are exclusive, so equality means a shared edge or corner, which counts as
    // touching.
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Merging pays when the bounding box is not much more than the two: a
// sprite and the strips it uncovered become one rectangle.
bool WorthMerging(const backend::Rect& a, const backend::Rect& b)
{
    if (!TouchOrOverlap(a, b)) return false;
    // The box may cover 1.25 times the sum of both areas plus 1024 pixels. Two 10 × 10 squares
    // meeting at a corner merge (1600 against 5096); two of 100 × 100 do not (160000 against
    // 104096).
    return Area(Union(a, b)) * 4 <= (Area(a) + Area(b)) * 5 + 4096;
}

}  // namespace

// SurfaceMemory (gdi)
void* SurfaceMemory::Allocate(size_t bytes)
{
#ifdef __linux__
    if (bytes >= kHugePage) {
        // A mapping one huge page longer than the pixels, trimmed to start
        // on a huge page's boundary and end on the next.
        const size_t size = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        // The spare huge page leaves room to round the start up, wherever the system puts the
        // mapping.
        void* m = mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) throw std::bad_alloc();
        auto* start = static_cast<char*>(m);
        auto* aligned = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + kHugePage - 1) & ~(kHugePage - 1));
        // munmap refuses a length of 0, so an already aligned start is skipped; the whole spare
        // page is then cut off as the tail.
        if (aligned > start) munmap(start, static_cast<size_t>(aligned - start));
        const size_t tail = static_cast<size_t>(start + size + kHugePage - (aligned + size));
        if (tail) munmap(aligned + size, tail);
        // Only a wish: without huge pages the pixels lie on small ones.
        madvise(aligned, size, MADV_HUGEPAGE);
        return aligned;
    }
#endif
    return ::operator new(bytes);
}

void SurfaceMemory::Free(void* p, size_t bytes)
{
#ifdef __linux__
    // The threshold and the rounding must match Allocate, and bytes must be the size asked for
    // there: they decide how the memory is given back and how much is unmapped.
    if (bytes >= kHugePage) {
        munmap(p, (bytes + kHugePage - 1) / kHugePage * kHugePage);
        return;
    }
#endif
    ::operator delete(p);
}

Surface& Screen()
{
    if (!g_made) {
        int w = 0, h = 0;
        backend::Get().ScreenSize(w, h);
        // At least 1 × 1, so the surface has a pixel even when the backend reports no size.
        g_screen.width = std::max(w, 1);
        g_screen.height = std::max(h, 1);
        g_screen.pixels.assign(static_cast<size_t>(g_screen.width) * static_cast<size_t>(g_screen.height), 0);
        g_made = true;
    }
    return g_screen;
}

void MarkDirty(backend::Rect r)
{
    Surface& s = Screen();
    r.left = std::max(r.left, 0);
    r.top = std::max(r.top, 0);
    r.right = std::min(r.right, s.width);
    r.bottom = std::min(r.bottom, s.height);
    if (r.left >= r.right || r.top >= r.bottom) return;
    // Merge until nothing more merges: one merge can make another pay.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < g_dirty.size(); i++) {
            // A merged rectangle has grown, so the search starts over from the first entry. Each
            // merge takes one entry off the list, so the loop ends.
            if (!WorthMerging(g_dirty[i], r)) continue;
            r = Union(g_dirty[i], r);
            g_dirty.erase(g_dirty.begin() + static_cast<ptrdiff_t>(i));
            merged = true;
            break;
        }
    }
    g_dirty.push_back(r);
    // The seventeenth rectangle turns the list into one bounding box, which may cover unchanged
    // pixels.
    if (g_dirty.size() > kMaxDirtyRects) {
        backend::Rect all = g_dirty[0];
        for (const auto& d : g_dirty) all = Union(all, d);
        g_dirty.assign(1, all);
    }
}

const std::vector<backend::Rect>& DirtyRects() { return g_dirty; }

void PresentScreen()
{
    if (g_dirty.empty()) return;
    Surface& s = Screen();
    VTRACE(trace::Gdi, "Present").UInt("rects", g_dirty.size());
    backend::Get().Present(s.pixels.data(), s.width, g_dirty.data(), static_cast<int>(g_dirty.size()));
    // Cleared only after Present, which reads the list through the pointer.
    g_dirty.clear();
}

void ResizeScreen(int width, int height)
{
    Surface& s = Screen();
    Surface n;
    n.width = std::max(width, 1);
    n.height = std::max(height, 1);
    n.pixels.assign(static_cast<size_t>(n.width) * static_cast<size_t>(n.height), 0);
    // Copied row by row, since a new width moves the start of each row after the first.
    for (int y = 0; y < std::min(s.height, n.height); y++)
        std::copy(s.Row(y), s.Row(y) + std::min(s.width, n.width), n.Row(y));
    VTRACE(trace::Gdi, "ResizeScreen").Int("w", n.width).Int("h", n.height);
    // Row pointers taken before this are no longer valid. The old rectangles may lie outside the
    // new size and are dropped, and MarkDirty comes last because it clips to the new surface.
    g_screen = std::move(n);
    g_dirty.clear();
    MarkDirty({0, 0, g_screen.width, g_screen.height});
}

void ResetScreen()
{
    // Frees the pixels; the next Screen() call asks the backend for its size again.
    g_screen = Surface{};
    g_made = false;
    g_dirty.clear();
}

}  // namespace gdi
