// USER on Windows: the message queue, timers, the keyboard's state, the
// cursor and the system's metrics.
//
// Positions are the program's (logical) pixels at any display scale: the
// cursor's, the messages' points, and a mouse message's position in the
// screen window (whose client area begins at the screen's origin).
#include "platform/trace/trace.h"
#include "platform/win32/scale.h"
#include "platform/win32/shim.h"

namespace w16 {

namespace {

int16_t Logical(LONG device) { return static_cast<int16_t>(scale::ToLogical(device, session::Scale())); }

// A message as the program sees it at the display's scale.
void ToProgram(const ::MSG& sys, MSG& msg)
{
    ToOurs(sys, msg);
    if (session::Scale() == 1) return;
    msg.pt = {Logical(sys.pt.x), Logical(sys.pt.y)};
    if (sys.message >= WM_MOUSEFIRST && sys.message <= WM_MOUSELAST && sys.hwnd && sys.hwnd == session::ScreenWindow()) {
        int16_t x = Logical(static_cast<int16_t>(LOWORD(sys.lParam)));
        int16_t y = Logical(static_cast<int16_t>(HIWORD(sys.lParam)));
        msg.lParam = static_cast<LPARAM>(static_cast<uint16_t>(x) | (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
    }
}

}  // namespace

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
    if (msg) ToProgram(sys, *msg);
    return result;
}

// PeekMessage (user)
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    ::MSG sys{};
    BOOL result = ::PeekMessageA(&sys, Sys(hwnd), filterMin, filterMax, removeFlags);
    if (result && msg) ToProgram(sys, *msg);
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
// In logical pixels, cut to 16 bits, as a 16-bit program sees it; the
// system's own moves of the cursor for a change of the layout leave it in
// place (cursor_jumps.cpp).
BOOL GetCursorPos(LPPOINT point)
{
    ::POINT p{};
    if (!point || !cursor::Read(p)) return FALSE;
    *point = {Logical(p.x), Logical(p.y)};
    VTRACE(trace::Cursor, "GetCursorPos").Int("x", point->x).Int("y", point->y);
    return TRUE;
}

// SetCursorPos (user)
// To the first device pixel of the logical pixel, so that GetCursorPos
// gives back the same position.
BOOL SetCursorPos(int x, int y)
{
    VTRACE(trace::Cursor, "SetCursorPos").Int("x", x).Int("y", y);
    const int s = session::Scale();
    ::POINT p = cursor::ToDesktop({x * s, y * s});
    BOOL done = ::SetCursorPos(p.x, p.y);
    cursor::Moved();
    return done;
}

// GetSystemMetrics (user)
// The screen's size is the preview window's in a preview.
int GetSystemMetrics(int index)
{
    if (index == SM_CXSCREEN) return session::ScreenSize().cx;
    if (index == SM_CYSCREEN) return session::ScreenSize().cy;
    return ::GetSystemMetrics(index);
}

}  // namespace w16
