// What tests ask of the layer on Windows that no Windows call tells
// (probe.h): drawing surfaces of a known size.
#include "platform/win32/probe.h"
#include "platform/win32/shim.h"

#include <map>

namespace w16::probe {

namespace {

struct Surface {
    ::HBITMAP bitmap;
    ::HGDIOBJ previous;
    // Points into the bitmap's own memory, so it is valid only until the bitmap is deleted.
    const uint32_t* pixels;
    int width, height;
};

std::map<::HDC, Surface>& Surfaces()
{
    static std::map<::HDC, Surface> surfaces;
    return surfaces;
}

}  // namespace

void* MakeSurface(int width, int height)
{
    ::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, which the index in SurfacePixel relies on.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ::HDC dc = ::CreateCompatibleDC(nullptr);
    ::HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!dc || !bitmap) return nullptr;
    Surfaces()[dc] = {bitmap, ::SelectObject(dc, bitmap), static_cast<const uint32_t*>(bits), width, height};
    return dc;
}

// GDI may batch drawing calls, so they are flushed before the memory is read directly.
unsigned SurfacePixel(void* surface, int x, int y)
{
    auto it = Surfaces().find(static_cast<::HDC>(surface));
    // No pixel can equal this answer, since real ones are masked to 24 bits.
    if (it == Surfaces().end() || x < 0 || y < 0 || x >= it->second.width || y >= it->second.height) return 0xFFFFFFFF;
    ::GdiFlush();
    // Rows of 32-bit pixels need no padding: at width 100, pixel (3, 2) is element 203.
    return it->second.pixels[y * it->second.width + x] & 0xFFFFFF;
}

// The old bitmap goes back first, because GDI cannot delete one still selected into a context.
void FreeSurface(void* surface)
{
    auto it = Surfaces().find(static_cast<::HDC>(surface));
    if (it == Surfaces().end()) return;
    ::SelectObject(it->first, it->second.previous);
    ::DeleteObject(it->second.bitmap);
    ::DeleteDC(it->first);
    Surfaces().erase(it);
}

}  // namespace w16::probe
