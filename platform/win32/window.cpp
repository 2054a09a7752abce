// USER on Windows: classes, windows, hooks, window text, default handling.
#include "platform/trace/trace.h"
#include "platform/win32/shim.h"

#include <cstddef>

namespace w16 {

// The layer's CREATESTRUCT and CBT_CREATEWND are read where the system
// wrote its own: the layouts must be the same.
static_assert(sizeof(CREATESTRUCT) == sizeof(::CREATESTRUCTA));
static_assert(offsetof(CREATESTRUCT, cy) == offsetof(::CREATESTRUCTA, cy));
static_assert(offsetof(CREATESTRUCT, style) == offsetof(::CREATESTRUCTA, style));
static_assert(offsetof(CREATESTRUCT, lpszName) == offsetof(::CREATESTRUCTA, lpszName));
static_assert(offsetof(CREATESTRUCT, dwExStyle) == offsetof(::CREATESTRUCTA, dwExStyle));
static_assert(sizeof(CBT_CREATEWND) == sizeof(::CBT_CREATEWNDA));

namespace {

constexpr int kLayerDefault = -32768;  // the layer's CW_USEDEFAULT (16 bits)

int SysPosition(int v) { return v == kLayerDefault ? static_cast<int>(0x80000000) : v; }

void ToSys(const WNDCLASS& in, ::WNDCLASSA& out)
{
    out = {};
    out.style = in.style;
    out.lpfnWndProc = As<::WNDPROC>(in.lpfnWndProc);
    out.cbClsExtra = in.cbClsExtra;
    out.cbWndExtra = in.cbWndExtra;
    out.hInstance = As<::HINSTANCE>(in.hInstance);
    out.hIcon = As<::HICON>(in.hIcon);
    out.hCursor = As<::HCURSOR>(in.hCursor);
    out.hbrBackground = As<::HBRUSH>(in.hbrBackground);
    out.lpszMenuName = in.lpszMenuName;
    out.lpszClassName = in.lpszClassName;
}

}  // namespace

// RegisterClass (user)
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc) return 0;
    ::WNDCLASSA sys;
    ToSys(*wc, sys);
    return ::RegisterClassA(&sys);
}

// GetClassInfo (user)
// wc may be NULL: the answer is then only whether the class exists.
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR className, WNDCLASS* wc)
{
    ::WNDCLASSA sys{};
    if (!::GetClassInfoA(As<::HINSTANCE>(hInstance), className, &sys)) return FALSE;
    if (wc) {
        wc->style = sys.style;
        wc->lpfnWndProc = As<WNDPROC>(sys.lpfnWndProc);
        wc->cbClsExtra = sys.cbClsExtra;
        wc->cbWndExtra = sys.cbWndExtra;
        wc->hInstance = As<HINSTANCE>(sys.hInstance);
        wc->hIcon = As<HICON>(sys.hIcon);
        wc->hCursor = As<HCURSOR>(sys.hCursor);
        wc->hbrBackground = As<HBRUSH>(sys.hbrBackground);
        wc->lpszMenuName = sys.lpszMenuName;
        wc->lpszClassName = sys.lpszClassName;
    }
    return TRUE;
}

// CreateWindowEx (user)
// The program's full-screen top-level window shows the screen the layer
// draws on (screen.cpp), at the device's size whatever the scale. In a
// preview it becomes a child of the host's window, of the host's client
// size.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE hInstance, LPVOID param)
{
    ::SIZE screen = session::ScreenSize();
    bool topLevel = !parent && !(style & WS_CHILD);
    bool isScreen = topLevel && !session::ScreenWindow() && x == 0 && y == 0 && width >= screen.cx && height >= screen.cy;
    ::HWND sysParent = Sys(parent);
    if (isScreen) {
        ::SIZE device = session::DeviceScreenSize();
        width = device.cx;
        height = device.cy;
    }
    bool preview = isScreen && session::PreviewHost();
    if (preview) {
        style = (style & ~(WS_POPUP | WS_CAPTION | WS_SYSMENU)) | WS_CHILD;
        exStyle &= ~WS_EX_TOPMOST;
        sysParent = session::PreviewHost();
    }
    ::HWND hwnd = ::CreateWindowExA(exStyle, className, windowName, style, SysPosition(x), SysPosition(y),
                                    SysPosition(width), SysPosition(height), sysParent, As<::HMENU>(menu),
                                    As<::HINSTANCE>(hInstance), param);
    if (hwnd && isScreen) screen::Adopt(hwnd);
    VTRACE(trace::Window, "CreateWindowEx")
        .UInt("exstyle", exStyle)
        .UInt("style", style)
        .Int("x", x)
        .Int("y", y)
        .Int("w", width)
        .Int("h", height)
        .UInt("parent", As<uintptr_t>(sysParent))
        .UInt("result", As<uintptr_t>(hwnd));
    return Ours(hwnd);
}

// DestroyWindow (user)
BOOL DestroyWindow(HWND hwnd) { return ::DestroyWindow(Sys(hwnd)); }

// IsWindow (user)
BOOL IsWindow(HWND hwnd) { return ::IsWindow(Sys(hwnd)); }

// ShowWindow (user)
BOOL ShowWindow(HWND hwnd, int cmdShow) { return ::ShowWindow(Sys(hwnd), cmdShow); }

// IsWindowVisible (user)
BOOL IsWindowVisible(HWND hwnd) { return ::IsWindowVisible(Sys(hwnd)); }

// GetWindowRect (user)
BOOL GetWindowRect(HWND hwnd, LPRECT rect)
{
    ::RECT r{};
    if (!rect || !::GetWindowRect(Sys(hwnd), &r)) return FALSE;
    *rect = OurRect(r);
    return TRUE;
}

// GetClientRect (user)
BOOL GetClientRect(HWND hwnd, LPRECT rect)
{
    ::RECT r{};
    if (!rect || !::GetClientRect(Sys(hwnd), &r)) return FALSE;
    *rect = OurRect(r);
    return TRUE;
}

// GetParent (user)
HWND GetParent(HWND hwnd) { return Ours(::GetParent(Sys(hwnd))); }

// GetClassName (user)
int GetClassName(HWND hwnd, LPSTR buffer, int size) { return ::GetClassNameA(Sys(hwnd), buffer, size); }

// GetWindowLongPtr (user)
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) { return ::GetWindowLongPtrA(Sys(hwnd), index); }

// SetWindowLongPtr (user)
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) { return ::SetWindowLongPtrA(Sys(hwnd), index, value); }

// GetActiveWindow (user)
// Started with "/c:HWND", the program takes that window as the active one
// while it has none of its own: the configuration dialog's parent.
HWND GetActiveWindow()
{
    ::HWND active = ::GetActiveWindow();
    return Ours(active ? active : session::ConfigureParent());
}

// GetFocus (user)
HWND GetFocus() { return Ours(::GetFocus()); }

// EnableWindow (user)
BOOL EnableWindow(HWND hwnd, BOOL enable) { return ::EnableWindow(Sys(hwnd), enable); }

// IsWindowEnabled (user)
BOOL IsWindowEnabled(HWND hwnd) { return ::IsWindowEnabled(Sys(hwnd)); }

// GetCurrentThreadId (kernel)
DWORD GetCurrentThreadId() { return ::GetCurrentThreadId(); }

// SetWindowsHookEx (user)
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE hMod, DWORD threadId)
{
    return As<HHOOK>(::SetWindowsHookExA(idHook, As<::HOOKPROC>(proc), As<::HINSTANCE>(hMod), threadId));
}

// UnhookWindowsHookEx (user)
BOOL UnhookWindowsHookEx(HHOOK hook) { return ::UnhookWindowsHookEx(As<::HHOOK>(hook)); }

// CallNextHookEx (user)
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    return ::CallNextHookEx(As<::HHOOK>(hook), code, wParam, lParam);
}

// SetWindowText (user)
BOOL SetWindowText(HWND hwnd, LPCSTR text) { return ::SetWindowTextA(Sys(hwnd), text); }

// GetWindowText (user)
int GetWindowText(HWND hwnd, LPSTR buffer, int size) { return ::GetWindowTextA(Sys(hwnd), buffer, size); }

// GetWindowTextLength (user)
int GetWindowTextLength(HWND hwnd) { return ::GetWindowTextLengthA(Sys(hwnd)); }

// DefWindowProc (user)
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::DefWindowProcA(Sys(hwnd), msg, wParam, lParam);
}

// CallWindowProc (user)
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::CallWindowProcA(As<::WNDPROC>(proc), Sys(hwnd), msg, wParam, lParam);
}

}  // namespace w16
