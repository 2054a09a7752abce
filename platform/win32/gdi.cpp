// GDI on Windows: palettes, device contexts, brushes, filling and
// StretchDIBits, through the system's calls.
//
// The screen's device context (GetDC(NULL)) is the layer's own object: it
// stands for the window that covers the screen once the program has made
// it (in a preview, the child in the host's window), and for the system's
// screen before that. Drawing into that window's own context, rather than
// over the whole desktop, is what current Windows composes reliably; the
// palette selected into the object follows it to each context it uses.
#include "platform/trace/trace.h"
#include "platform/win32/probe.h"
#include "platform/win32/shim.h"

#include <cstdio>

#include <set>
#include <string>

namespace w16 {

namespace {

struct ScreenDc {
    ::HWND target = nullptr;  // NULL: the system's screen
    ::HDC real = nullptr;
    ::HPALETTE palette = nullptr;
    BOOL background = FALSE;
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

// The system's context to draw with now.
::HDC Resolve(HDC dc)
{
    ScreenDc* s = FindScreenDc(dc);
    if (!s) return As<::HDC>(dc);
    ::HWND want = session::ScreenWindow();
    if (!s->real || want != s->target) {
        if (s->real) ::ReleaseDC(s->target, s->real);
        s->target = want;
        s->real = ::GetDC(want);
        if (s->real && s->palette) {
            ::SelectPalette(s->real, s->palette, s->background);
            ::RealizePalette(s->real);
        }
    }
    return s->real;
}

}  // namespace

// CreatePalette (gdi)
HPALETTE CreatePalette(const LOGPALETTE* logPalette)
{
    static_assert(sizeof(LOGPALETTE) == sizeof(::LOGPALETTE));
    ::HPALETTE p = ::CreatePalette(reinterpret_cast<const ::LOGPALETTE*>(logPalette));
    if (p) Made().insert(p);
    if (logPalette)
        VTRACE(trace::Gdi, "CreatePalette").UInt("version", logPalette->palVersion).UInt("entries", logPalette->palNumEntries);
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
    ::HDC real = Resolve(dc);
    if (ScreenDc* s = FindScreenDc(dc)) {
        s->palette = As<::HPALETTE>(palette);
        s->background = forceBackground;
    }
    return As<HPALETTE>(::SelectPalette(real, As<::HPALETTE>(palette), forceBackground));
}

// RealizePalette (gdi)
UINT RealizePalette(HDC dc) { return ::RealizePalette(Resolve(dc)); }

// GetDC (gdi)
HDC GetDC(HWND hwnd)
{
    if (hwnd) return As<HDC>(::GetDC(Sys(hwnd)));
    auto* s = new ScreenDc;
    ScreenDcs().insert(s);
    if (!Resolve(As<HDC>(s))) {
        ScreenDcs().erase(s);
        delete s;
        return nullptr;
    }
    return As<HDC>(s);
}

// ReleaseDC (gdi)
int ReleaseDC(HWND hwnd, HDC dc)
{
    ScreenDc* s = FindScreenDc(dc);
    if (!s) return ::ReleaseDC(Sys(hwnd), As<::HDC>(dc));
    if (s->real) ::ReleaseDC(s->target, s->real);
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
    return ::FillRect(Resolve(dc), &r, As<::HBRUSH>(brush));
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
    return ::StretchDIBits(Resolve(dc), xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, bits,
                           reinterpret_cast<const ::BITMAPINFO*>(info), usage, rop);
}

}  // namespace w16

namespace w16::probe {

size_t LiveGdiObjects() { return Made().size(); }

}  // namespace w16::probe
