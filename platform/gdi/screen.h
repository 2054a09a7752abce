// The screen surface: one 32-bit picture (0x00RRGGBB) of the screen's size,
// owned by the layer. Drawing calls record the rectangles they touch; the
// backend is shown only those (screen.cpp).
#pragma once

#include "platform/backend/backend.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace gdi {

// Memory for the surface's pixels. A sprite's rows each lie on a page of
// their own (a row of 1024 pixels is 4 KB), and every tick finds their
// address translations gone from the processor's caches after the 100 ms
// of other work between two ticks: on a virtual machine each costs a walk
// of two levels of page tables. A surface of 2 MB and more is therefore
// laid on whole huge pages where the system offers them (transparent huge
// pages on Linux, asked for), and a tick's rows share one or two.
struct SurfaceMemory {
    static void* Allocate(size_t bytes);
    static void Free(void* p, size_t bytes);
};

template <typename T>
struct SurfaceAllocator {
    using value_type = T;
    SurfaceAllocator() = default;
    template <typename U>
    SurfaceAllocator(const SurfaceAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(SurfaceMemory::Allocate(n * sizeof(T))); }
    void deallocate(T* p, size_t n) { SurfaceMemory::Free(p, n * sizeof(T)); }
    bool operator==(const SurfaceAllocator&) const { return true; }
};

struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t, SurfaceAllocator<uint32_t>> pixels;  // rows top to bottom, width pixels each
    uint32_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width); }
};

// The surface, made (black) at the backend's screen size on first use.
Surface& Screen();
// Records that a rectangle of the surface changed (clipped to it).
void MarkDirty(backend::Rect r);
// The rectangles that changed since the last present.
const std::vector<backend::Rect>& DirtyRects();
// Hands the changed rectangles to the backend and forgets them.
void PresentScreen();
// The backend's screen changed size (a window it draws into was resized):
// the surface keeps what fits, the rest is black, and all of it is dirty.
// GetSystemMetrics reports the new size; drawing clips to it.
void ResizeScreen(int width, int height);
void ResetScreen();

// The dirty list merges a rectangle into one it overlaps or touches when
// their bounding box wastes little, and collapses to one bounding box past
// this many rectangles.
constexpr size_t kMaxDirtyRects = 16;

}  // namespace gdi
