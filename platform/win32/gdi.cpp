// GDI on Windows: palettes, device contexts, brushes, filling and
// StretchDIBits, through the system's calls.
//
// The screen's device context (GetDC(NULL)) is the layer's own object: it
// draws on the layer's screen surface (screen.cpp), and each drawing shows
// what it changed in the window that covers the screen. Drawing into that
// window rather than over the whole desktop is what current Windows
// composes reliably.
#include "platform/trace/trace.h"
#include "platform/win32/probe.h"
#include "platform/win32/shim.h"

#include <cstdio>

#include <cstdlib>
#include <set>
#include <string>

namespace w16 {

namespace {

// A screen context: the palette it holds, for SelectPalette's answer.
struct ScreenDc {
    ::HPALETTE palette = nullptr;
};

// The palettes and brushes made here and not yet deleted (probe.h).
std::set<::HGDIOBJ>& Made()
{
    static std::set<::HGDIOBJ> made;
    return made;
}

std::string ColorText(COLORREF c)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    return text;
}

std::set<ScreenDc*>& ScreenDcs()
{
    static std::set<ScreenDc*> dcs;
    return dcs;
}

ScreenDc* FindScreenDc(HDC dc)
{
    auto* s = reinterpret_cast<ScreenDc*>(dc);
    return ScreenDcs().count(s) ? s : nullptr;
}

// The system's context to draw with: the surface's for a screen context.
::HDC Resolve(HDC dc) { return FindScreenDc(dc) ? screen::Memory() : As<::HDC>(dc); }

// The destination of a drawing, left to right and top to bottom, one pixel
// wider on each side for the rounding of a stretch.
::RECT Touched(int x, int y, int w, int h)
{
    int left = w < 0 ? x + w : x, top = h < 0 ? y + h : y;
    return {left - 1, top - 1, left + std::abs(w) + 1, top + std::abs(h) + 1};
}

}  // namespace

// CreatePalette (gdi)
HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    static_assert(sizeof(LOGPALETTE) == sizeof(::LOGPALETTE));
    ::HPALETTE p = ::CreatePalette(reinterpret_cast<const ::LOGPALETTE*>(logPalette));
    if (p) Made().insert(p);
    if (logPalette) {
        VTRACE(trace::Gdi, "CreatePalette").UInt("version", logPalette->palVersion).UInt("entries", logPalette->palNumEntries);
    }
    return As<HPALETTE>(p);
}

// GetPaletteEntries (gdi)
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    return ::GetPaletteEntries(As<::HPALETTE>(palette), start, count, reinterpret_cast<::PALETTEENTRY*>(entries));
}

// SelectPalette (gdi)
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground)
{
    ScreenDc* s = FindScreenDc(dc);
    if (!s) return As<HPALETTE>(::SelectPalette(As<::HDC>(dc), As<::HPALETTE>(palette), forceBackground));
    ::HPALETTE old = s->palette ? s->palette : static_cast<::HPALETTE>(::GetStockObject(DEFAULT_PALETTE));
    s->palette = As<::HPALETTE>(palette);
    screen::SelectPalette(s->palette, forceBackground);
    ::SelectPalette(screen::Memory(), s->palette, forceBackground);
    return As<HPALETTE>(old);
}

// RealizePalette (gdi)
// For the screen's context, the palette is realised in the window that
// shows the screen (the surface itself has true colour).
UINT RealizePalette(HDC dc)
{
    if (!FindScreenDc(dc)) return ::RealizePalette(As<::HDC>(dc));
    ::HWND window = session::ScreenWindow();
    if (!window) return ::RealizePalette(screen::Memory());
    ::HDC real = ::GetDC(window);
    UINT result = 0;
    if (ScreenDc* s = FindScreenDc(dc); s && s->palette) {
        ::SelectPalette(real, s->palette, FALSE);
        result = ::RealizePalette(real);
    }
    ::ReleaseDC(window, real);
    return result;
}

// GetDC (gdi)
HDC GetDC(HWND hwnd)
{
    if (hwnd) return As<HDC>(::GetDC(Sys(hwnd)));
    if (!screen::Memory()) return nullptr;
    auto* s = new ScreenDc;
    ScreenDcs().insert(s);
    return As<HDC>(s);
}

// ReleaseDC (gdi)
int ReleaseDC(HWND hwnd, HDC dc)
{
    ScreenDc* s = FindScreenDc(dc);
    if (!s) return ::ReleaseDC(Sys(hwnd), As<::HDC>(dc));
    ScreenDcs().erase(s);
    delete s;
    return 1;
}

// CreateSolidBrush (gdi)
HBRUSH CreateSolidBrush(COLORREF color)
{
    ::HBRUSH b = ::CreateSolidBrush(color);
    if (b) Made().insert(b);
    VTRACE(trace::Gdi, "CreateSolidBrush").Str("color", ColorText(color)).UInt("result", As<uintptr_t>(b));
    return As<HBRUSH>(b);
}

// FillRect (gdi)
int FillRect(HDC dc, const RECT* rect, HBRUSH brush)
{
    if (!rect) return FALSE;
    ::RECT r = SysRect(*rect);
    int result = ::FillRect(Resolve(dc), &r, As<::HBRUSH>(brush));
    if (result && FindScreenDc(dc)) screen::Present(r);
    return result;
}

// DeleteObject (gdi)
BOOL DeleteObject(HGDIOBJ object)
{
    BOOL ok = ::DeleteObject(As<::HGDIOBJ>(object));
    if (ok) Made().erase(As<::HGDIOBJ>(object));
    VTRACE(trace::Gdi, "DeleteObject").UInt("object", As<uintptr_t>(object)).Bool("result", ok != FALSE);
    return ok;
}

// GetStockObject (gdi)
HGDIOBJ GetStockObject(int index) { return As<HGDIOBJ>(::GetStockObject(index)); }

// StretchDIBits (gdi)
int StretchDIBits(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc, int hSrc,
                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    static_assert(sizeof(BITMAPINFOHEADER) == sizeof(::BITMAPINFOHEADER));
    int result = ::StretchDIBits(Resolve(dc), xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, bits,
                                 reinterpret_cast<const ::BITMAPINFO*>(info), usage, rop);
    if (result && FindScreenDc(dc)) screen::Present(Touched(xDest, yDest, wDest, hDest));
    return result;
}

}  // namespace w16

namespace w16::probe {

size_t LiveGdiObjects() { return Made().size(); }

}  // namespace w16::probe
