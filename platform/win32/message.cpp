// USER on Windows: the message queue, timers, the keyboard's state, the
// cursor and the system's metrics.
#include "platform/win32/shim.h"

namespace w16 {

// PostMessage (user)
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::PostMessageA(Sys(hwnd), msg, wParam, lParam);
}

// SendMessage (user)
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::SendMessageA(Sys(hwnd), msg, wParam, lParam);
}

// PostQuitMessage (user)
void PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

// GetMessage (user)
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    ::MSG sys{};
    BOOL result = ::GetMessageA(&sys, Sys(hwnd), filterMin, filterMax);
    if (msg) ToOurs(sys, *msg);
    return result;
}

// PeekMessage (user)
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    ::MSG sys{};
    BOOL result = ::PeekMessageA(&sys, Sys(hwnd), filterMin, filterMax, removeFlags);
    if (result && msg) ToOurs(sys, *msg);
    return result;
}

// TranslateMessage (user)
BOOL TranslateMessage(const MSG* msg)
{
    if (!msg) return FALSE;
    ::MSG sys;
    ToSys(*msg, sys);
    return ::TranslateMessage(&sys);
}

// DispatchMessage (user)
LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    ::MSG sys;
    ToSys(*msg, sys);
    return ::DispatchMessageA(&sys);
}

// GetTickCount (user)
DWORD GetTickCount() { return ::GetTickCount(); }

// SetTimer (user)
// A window's timer answers with its identifier, as for a 16-bit program
// (Win32 only promises a nonzero value).
UINT SetTimer(HWND hwnd, UINT id, UINT periodMs, TIMERPROC proc)
{
    UINT_PTR result = ::SetTimer(Sys(hwnd), id, periodMs, As<::TIMERPROC>(proc));
    if (result == 0) return 0;
    return hwnd ? id : static_cast<UINT>(result);
}

// KillTimer (user)
BOOL KillTimer(HWND hwnd, UINT id) { return ::KillTimer(Sys(hwnd), id); }

// GetKeyState (user)
int16_t GetKeyState(int vk) { return ::GetKeyState(vk); }

// LoadCursor (user)
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name) { return As<HCURSOR>(::LoadCursorA(As<::HINSTANCE>(hInstance), name)); }

// SetCursor (user)
HCURSOR SetCursor(HCURSOR cursor) { return As<HCURSOR>(::SetCursor(As<::HCURSOR>(cursor))); }

// ShowCursor (user)
int ShowCursor(BOOL show) { return ::ShowCursor(show); }

// GetCursorPos (user)
// Cut to 16 bits, as a 16-bit program sees it.
BOOL GetCursorPos(LPPOINT point)
{
    ::POINT p{};
    if (!point || !::GetCursorPos(&p)) return FALSE;
    *point = {static_cast<int16_t>(p.x), static_cast<int16_t>(p.y)};
    return TRUE;
}

// SetCursorPos (user)
BOOL SetCursorPos(int x, int y) { return ::SetCursorPos(x, y); }

// GetSystemMetrics (user)
// The screen's size is the preview window's in a preview.
int GetSystemMetrics(int index)
{
    if (index == SM_CXSCREEN) return session::ScreenSize().cx;
    if (index == SM_CYSCREEN) return session::ScreenSize().cy;
    return ::GetSystemMetrics(index);
}

}  // namespace w16
