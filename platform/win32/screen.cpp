// The screen on Windows: the layer's own surface that the program's
// screen device context draws on, and the window it is shown in.
//
// The program draws on the whole screen through GetDC(NULL) and never
// repaints: what it drew must survive its window being covered, resized
// or shown after the drawing. So the screen is a surface in memory (a
// 32-bit DIB section of the screen's size, black at first), as on Linux;
// each drawing call shows what it changed in the window that covers the
// screen, and that window's WM_PAINT and WM_PRINTCLIENT are answered from
// the surface. In a preview the window is the child in the host's window,
// which takes no input and follows the host's size.
//
// The surface has the program's (logical) size; the window, the device's.
// At a scale S above 1 each pixel of the surface is shown as an S x S
// block (StretchBlt of whole multiples, which repeats pixels and blends
// none), and the device pixels right of and below the last whole block
// stay black. The other monitors are covered while the window exists
// (monitors.cpp); on WM_DISPLAYCHANGE the window takes the primary
// monitor's new size and the covers follow the new layout.
#include "platform/trace/trace.h"
#include "platform/win32/scale.h"
#include "platform/win32/shim.h"

namespace w16::screen {

namespace {

struct Surface {
    ::HDC memory = nullptr;
    ::HBITMAP bitmap = nullptr;
    ::HGDIOBJ previous = nullptr;
    int width = 0;
    int height = 0;
};

Surface g_surface;
::HPALETTE g_palette = nullptr;
BOOL g_background = FALSE;

WNDPROC g_super = nullptr;
constexpr UINT kFollowPeriodMs = 250;

// A surface of the screen's size, keeping what fits of the old one.
void Fit()
{
    ::SIZE size = session::ScreenSize();
    if (g_surface.memory && size.cx == g_surface.width && size.cy == g_surface.height) return;
    Surface next;
    next.width = size.cx > 0 ? size.cx : 1;
    next.height = size.cy > 0 ? size.cy : 1;
    ::BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = next.width;
    info.bmiHeader.biHeight = -next.height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    next.memory = ::CreateCompatibleDC(nullptr);
    next.bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!next.memory || !next.bitmap) {
        if (next.memory) ::DeleteDC(next.memory);
        if (next.bitmap) ::DeleteObject(next.bitmap);
        return;
    }
    next.previous = ::SelectObject(next.memory, next.bitmap);
    if (g_surface.memory) {
        ::BitBlt(next.memory, 0, 0, g_surface.width, g_surface.height, g_surface.memory, 0, 0, SRCCOPY);
        ::SelectObject(g_surface.memory, g_surface.previous);
        ::DeleteObject(g_surface.bitmap);
        ::DeleteDC(g_surface.memory);
    }
    g_surface = next;
    if (g_palette) ::SelectPalette(g_surface.memory, g_palette, g_background);
}

// Shows a rectangle of the surface (logical pixels) in a context of the
// window (device pixels).
BOOL CopyTo(::HDC dc, const ::RECT& r)
{
    if (g_palette) {
        ::SelectPalette(dc, g_palette, g_background);
        ::RealizePalette(dc);
    }
    const int s = session::Scale();
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (s == 1) return ::BitBlt(dc, r.left, r.top, w, h, g_surface.memory, r.left, r.top, SRCCOPY);
    ::SetStretchBltMode(dc, COLORONCOLOR);
    return ::StretchBlt(dc, r.left * s, r.top * s, w * s, h * s, g_surface.memory, r.left, r.top, w, h, SRCCOPY);
}

// The device pixels of the window beyond the surface's last whole blocks,
// in black.
void FillMargins(::HDC dc, ::HWND w)
{
    ::RECT client{};
    ::GetClientRect(w, &client);
    const int s = session::Scale();
    auto black = static_cast<::HBRUSH>(::GetStockObject(BLACK_BRUSH));
    ::RECT right{g_surface.width * s, 0, client.right, client.bottom};
    ::RECT below{0, g_surface.height * s, client.right, client.bottom};
    if (right.left < right.right) ::FillRect(dc, &right, black);
    if (below.top < below.bottom) ::FillRect(dc, &below, black);
}

// The surface's part (logical pixels) under a rectangle of the window
// (device pixels).
::RECT SurfaceUnder(const ::RECT& device)
{
    const int s = session::Scale();
    return {std::max(0, scale::ToLogical(device.left, s)), std::max(0, scale::ToLogical(device.top, s)),
            std::min(g_surface.width, scale::ToLogicalEnd(device.right, s)),
            std::min(g_surface.height, scale::ToLogicalEnd(device.bottom, s))};
}

// The layout changed: the window covers the primary monitor at its new
// size, the surface follows, the other monitors are covered anew.
void FollowDisplay(::HWND w)
{
    if (session::PreviewHost()) return;
    ::SIZE device = session::DeviceScreenSize();
    ::RECT have{};
    ::GetWindowRect(w, &have);
    if (have.left != 0 || have.top != 0 || have.right != device.cx || have.bottom != device.cy)
        ::SetWindowPos(w, reinterpret_cast<::HWND>(static_cast<intptr_t>(-1)) /* HWND_TOPMOST */, 0, 0, device.cx,
                       device.cy, SWP_NOACTIVATE);
    Fit();
    monitors::Follow();
    ::InvalidateRect(w, nullptr, FALSE);
}

// The screen window's own handling before (or after) the program's.
LRESULT ScreenProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ::HWND w = Sys(hwnd);
    WNDPROC super = g_super;
    if (session::PreviewHost()) {
        if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) || (msg >= WM_KEYFIRST && msg <= WM_KEYLAST)) return 0;
        if (msg == WM_SETCURSOR) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
            return TRUE;
        }
    }
    switch (msg) {
    case WM_PAINT: {
        ::RECT dirty{};
        bool any = ::GetUpdateRect(w, &dirty, FALSE) != 0;
        LRESULT result = ::CallWindowProcA(As<::WNDPROC>(super), w, msg, wParam, lParam);
        if (any && g_surface.memory) {
            ::HDC dc = ::GetDC(w);
            ::RECT part = SurfaceUnder(dirty);
            if (part.left < part.right && part.top < part.bottom) CopyTo(dc, part);
            FillMargins(dc, w);
            ::ReleaseDC(w, dc);
        }
        return result;
    }
    case WM_PRINTCLIENT:
        if (g_surface.memory) {
            auto dc = reinterpret_cast<::HDC>(wParam);
            CopyTo(dc, {0, 0, g_surface.width, g_surface.height});
            FillMargins(dc, w);
        }
        return 0;
    case WM_MOUSEMOVE:
        if (!cursor::TakeMouseMove(wParam, lParam)) return 0;
        return ::CallWindowProcA(As<::WNDPROC>(super), w, msg, wParam, lParam);
    case WM_DISPLAYCHANGE:
        cursor::DisplayChanged();
        FollowDisplay(w);
        return ::CallWindowProcA(As<::WNDPROC>(super), w, msg, wParam, lParam);
    case WM_DESTROY:
        monitors::Uncover();
        return ::CallWindowProcA(As<::WNDPROC>(super), w, msg, wParam, lParam);
    case WM_NCDESTROY: {
        cursor::Stop();
        ::SetWindowLongPtrA(w, GWLP_WNDPROC, As<LONG_PTR>(super));
        session::SetScreenWindow(nullptr);
        return ::CallWindowProcA(As<::WNDPROC>(super), w, msg, wParam, lParam);
    }
    default: return ::CallWindowProcA(As<::WNDPROC>(super), w, msg, wParam, lParam);
    }
}

// The preview's child follows the host's size.
void CALLBACK FollowHost(::HWND, UINT, UINT_PTR, ::DWORD)
{
    ::HWND child = session::ScreenWindow();
    ::HWND host = session::PreviewHost();
    if (!child || !host) return;
    ::RECT want{}, have{};
    ::GetClientRect(host, &want);
    ::GetClientRect(child, &have);
    if (want.right == have.right && want.bottom == have.bottom) return;
    ::MoveWindow(child, 0, 0, want.right, want.bottom, TRUE);
    Fit();
}

}  // namespace

::HDC Memory()
{
    Fit();
    return g_surface.memory;
}

void Present(const ::RECT& r)
{
    ::HWND w = session::ScreenWindow();
    if (!w || !g_surface.memory) return;
    ::RECT clipped{std::max(r.left, 0L), std::max(r.top, 0L), std::min<LONG>(r.right, g_surface.width),
                   std::min<LONG>(r.bottom, g_surface.height)};
    if (clipped.left >= clipped.right || clipped.top >= clipped.bottom) return;
    ::HDC dc = ::GetDC(w);
    BOOL shown = CopyTo(dc, clipped);
    ::ReleaseDC(w, dc);
    VTRACE(trace::Gdi, "Present")
        .UInt("hwnd", As<uintptr_t>(w))
        .Ints("rect", {clipped.left, clipped.top, clipped.right, clipped.bottom})
        .Bool("result", shown != FALSE);
}

void SelectPalette(::HPALETTE palette, BOOL background)
{
    g_palette = palette;
    g_background = background;
    Fit();
}

void Adopt(::HWND window)
{
    session::SetScreenWindow(window);
    g_super = As<WNDPROC>(::SetWindowLongPtrA(window, GWLP_WNDPROC, As<LONG_PTR>(&ScreenProc)));
    if (session::PreviewHost()) {
        ::SetTimer(nullptr, 0, kFollowPeriodMs, FollowHost);
    } else {
        cursor::Start();
        monitors::Follow();
    }
    Fit();
}

}  // namespace w16::screen
