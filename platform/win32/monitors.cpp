// The monitors beside the screen on Windows. The program sees one screen,
// the primary monitor at (0, 0), as a program written for one screen does;
// while its screen window exists every other monitor is covered by a black
// window of the layer's, and input over a cover is input on the screen
// window: the cover hands its mouse messages on, and never takes the
// activation (so the screen window keeps the keyboard). The covers follow
// the layout at each WM_DISPLAYCHANGE (screen.cpp): monitors added,
// removed, moved or resized.
#include "platform/trace/trace.h"
#include "platform/win32/scale.h"
#include "platform/win32/shim.h"

#include <vector>

namespace w16::monitors {

namespace {

constexpr char kCoverClass[] = "VistraneMonitorCover";

struct Cover {
    ::HWND hwnd;
    ::RECT rect;
};

std::vector<Cover> g_covers;

bool IsMouseMessage(UINT msg) { return msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST; }
bool IsKeyMessage(UINT msg) { return msg >= WM_KEYFIRST && msg <= WM_KEYLAST; }

// A mouse message's position, from the cover's client area to the screen
// window's, in the program's pixels. The wheel's positions are the
// screen's already.
LPARAM ToScreenWindow(::HWND cover, UINT msg, LPARAM lParam)
{
    ::POINT p{static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))};
    if (msg != WM_MOUSEWHEEL && msg != WM_MOUSEHWHEEL) ::ClientToScreen(cover, &p);
    const int s = session::Scale();
    int x = scale::ToLogical(p.x, s), y = scale::ToLogical(p.y, s);
    return static_cast<LPARAM>(static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}

LRESULT CALLBACK CoverProc(::HWND w, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_SETCURSOR: ::SetCursor(nullptr); return TRUE;
    case WM_ERASEBKGND: {
        ::RECT r{};
        ::GetClientRect(w, &r);
        ::FillRect(reinterpret_cast<::HDC>(wParam), &r, static_cast<::HBRUSH>(::GetStockObject(BLACK_BRUSH)));
        return 1;
    }
    default: break;
    }
    ::HWND screen = session::ScreenWindow();
    if (screen && IsMouseMessage(msg)) return ::SendMessageA(screen, msg, wParam, ToScreenWindow(w, msg, lParam));
    if (screen && IsKeyMessage(msg)) return ::SendMessageA(screen, msg, wParam, lParam);
    return ::DefWindowProcA(w, msg, wParam, lParam);
}

const char* CoverClass()
{
    static const bool registered = [] {
        ::WNDCLASSA wc{};
        wc.lpfnWndProc = CoverProc;
        wc.hInstance = ::GetModuleHandleA(nullptr);
        wc.hbrBackground = static_cast<::HBRUSH>(::GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kCoverClass;
        return ::RegisterClassA(&wc) != 0;
    }();
    return registered ? kCoverClass : nullptr;
}

BOOL CALLBACK AddMonitor(::HMONITOR monitor, ::HDC, ::LPRECT, LPARAM list)
{
    ::MONITORINFO info{};
    info.cbSize = sizeof info;
    if (::GetMonitorInfoA(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY))
        reinterpret_cast<std::vector<::RECT>*>(list)->push_back(info.rcMonitor);
    return TRUE;
}

// Every monitor but the primary, in the system's order.
std::vector<::RECT> Others()
{
    std::vector<::RECT> others;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&others));
    return others;
}

bool Same(const ::RECT& a, const ::RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

void Trace(const char* fn, const ::RECT& r, ::HWND hwnd)
{
    VTRACE(trace::Window, fn)
        .Ints("rect", {r.left, r.top, r.right, r.bottom})
        .UInt("result", As<uintptr_t>(hwnd));
}

}  // namespace

// Covers every monitor but the primary, keeping the covers that still fit
// one; the screen window stays the active one.
void Follow()
{
    ::HWND screen = session::ScreenWindow();
    if (!screen || session::PreviewHost()) {
        Uncover();
        return;
    }
    std::vector<::RECT> others = Others();
    std::vector<Cover> kept;
    for (const Cover& c : g_covers) {
        bool still = false;
        for (const ::RECT& r : others) still = still || Same(r, c.rect);
        bool duplicate = false;
        for (const Cover& k : kept) duplicate = duplicate || Same(k.rect, c.rect);
        if (still && !duplicate && ::IsWindow(c.hwnd)) {
            kept.push_back(c);
        } else {
            ::DestroyWindow(c.hwnd);
            Trace("UncoverMonitor", c.rect, c.hwnd);
        }
    }
    g_covers = kept;
    const char* cls = CoverClass();
    for (const ::RECT& r : others) {
        bool covered = false;
        for (const Cover& c : g_covers) covered = covered || Same(c.rect, r);
        if (covered || !cls) continue;
        // Shown apart from its creation: a window made visible is made
        // active too (under wine even with WS_EX_NOACTIVATE).
        ::HWND hwnd = ::CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, cls, "", WS_POPUP, r.left,
                                        r.top, r.right - r.left, r.bottom - r.top, nullptr, nullptr,
                                        ::GetModuleHandleA(nullptr), nullptr);
        if (hwnd) ::ShowWindow(hwnd, SW_SHOWNOACTIVATE);
        Trace("CoverMonitor", r, hwnd);
        if (hwnd) g_covers.push_back({hwnd, r});
    }
}

// Removes every cover.
void Uncover()
{
    for (const Cover& c : g_covers) {
        ::DestroyWindow(c.hwnd);
        Trace("UncoverMonitor", c.rect, c.hwnd);
    }
    g_covers.clear();
}

}  // namespace w16::monitors
