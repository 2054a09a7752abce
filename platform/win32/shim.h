// The layer on Windows: what its files share. Each of them includes this
// header first, and nothing of the framework.
//
// The layer's own declarations (win.h) are seen here as w16:: names, the
// system's (windows.h) as :: names; the shims are written inside namespace
// w16 and call the system with ::. The program and the framework, which
// never see windows.h, take the w16 names as global ones (wintypes.h).
//
// Handles pass through unchanged: a w16 handle holds the system's handle
// as its value (the screen's device context excepted, gdi.cpp). Window,
// hook, timer and dialog procedures are called by the system as they are,
// which holds because on x86-64 every procedure has the one calling
// convention and the layer's types have the sizes of the system's
// (UINT 32 bits, WPARAM, LPARAM and LRESULT 64); a dialog procedure's BOOL
// result alone is widened (dialog.cpp).
#pragma once

#ifndef _WIN64
#error "the layer's Windows shims are for x86-64 Windows"
#endif

#define VISTRANE_WIN32_SHIM
#include "platform/win.h"
#include "platform/win32/session.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commdlg.h>

#include <algorithm>
#include <type_traits>

// The system's names for its ANSI and wide variants, which would rename
// the layer's own functions and structures in these files.
#undef CreateFile
#undef GetModuleFileName
#undef GetModuleHandle
#undef GetWindowsDirectory
#undef GetPrivateProfileString
#undef GetPrivateProfileInt
#undef WritePrivateProfileString
#undef wsprintf
#undef wvsprintf
#undef RegisterClass
#undef GetClassInfo
#undef GetClassName
#undef WNDCLASS
#undef CREATESTRUCT
#undef CreateWindowEx
#undef DefWindowProc
#undef CallWindowProc
#undef PostMessage
#undef SendMessage
#undef GetMessage
#undef PeekMessage
#undef DispatchMessage
#undef LoadCursor
#undef LoadIcon
#undef LoadString
#undef SetWindowText
#undef GetWindowText
#undef GetWindowTextLength
#undef GetWindowLongPtr
#undef SetWindowLongPtr
#undef SetWindowsHookEx
#undef DialogBoxParam
#undef DialogBoxIndirectParam
#undef DefDlgProc
#undef SetDlgItemText
#undef GetDlgItemText
#undef SendDlgItemMessage
#undef GetOpenFileName
#undef OPENFILENAME
#undef LPOPENFILENAME
#undef GetFileTitle
#undef FormatMessage
#undef MessageBox
#undef MAKEINTRESOURCE
#undef IS_INTRESOURCE
#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue
#undef LOWORD
#undef HIWORD
#undef LOBYTE
#undef HIBYTE
#undef MAKELONG
#undef MAKEWPARAM
#undef MAKELPARAM

namespace w16 {

// A w16 handle and the system's, either way: As<::HWND>(hwnd),
// As<HWND>(systemHwnd).
// Procedures pass through a procedure type of no arguments, which the
// compiler takes as a cast between procedure types on purpose.
template <typename To, typename From>
To As(From value)
{
    if constexpr (std::is_function_v<std::remove_pointer_t<From>> || std::is_function_v<std::remove_pointer_t<To>>)
        return reinterpret_cast<To>(reinterpret_cast<void (*)()>(value));
    else
        return reinterpret_cast<To>(value);
}

inline ::HWND Sys(HWND h) { return reinterpret_cast<::HWND>(h); }
inline HWND Ours(::HWND h) { return reinterpret_cast<HWND>(h); }

inline ::RECT SysRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
// The system's coordinates cut to 16 bits, with the wrap-around a 16-bit
// program sees.
inline RECT OurRect(const ::RECT& r)
{
    return {static_cast<int16_t>(r.left), static_cast<int16_t>(r.top), static_cast<int16_t>(r.right),
            static_cast<int16_t>(r.bottom)};
}

inline void ToSys(const MSG& in, ::MSG& out)
{
    out = {};
    out.hwnd = Sys(in.hwnd);
    out.message = in.message;
    out.wParam = in.wParam;
    out.lParam = in.lParam;
    out.time = in.time;
    out.pt = {in.pt.x, in.pt.y};
}

inline void ToOurs(const ::MSG& in, MSG& out)
{
    out.hwnd = Ours(in.hwnd);
    out.message = in.message;
    out.wParam = in.wParam;
    out.lParam = in.lParam;
    out.time = in.time;
    out.pt = {static_cast<int16_t>(in.pt.x), static_cast<int16_t>(in.pt.y)};
}

namespace session {

// The run as the command line set it up (session.cpp).
//
// Preview ("/p HWND"): the system's window that the saver draws into, as a
// child of it; NULL outside a preview.
::HWND PreviewHost();
// The parent for the configuration dialog ("/c:HWND"); NULL when none.
::HWND ConfigureParent();
// For tests: a run as if started with this command line.
void MapForTest(const char* text);

// The window that stands for the screen: the full-screen top-level window
// the program made (in a preview, the child that takes its place); NULL
// while there is none.
::HWND ScreenWindow();
void SetScreenWindow(::HWND hwnd);

// The display's scale (scale.h): VISTRANE_SCALE, else the DPI of the
// screen's monitor; found once a run.
int Scale();
// The screen in device pixels: the primary monitor, or the preview
// window's client area.
::SIZE DeviceScreenSize();
// The screen's size as the program sees it: the device size divided by the
// scale, rounded down.
::SIZE ScreenSize();

}  // namespace session

namespace screen {

// The screen's surface (screen.cpp): the memory context that the screen's
// device context draws on, of the screen's size.
::HDC Memory();
// Shows a rectangle of the surface in the screen window, if there is one.
void Present(const ::RECT& rect);
// The palette that the screen's device context holds; the window shows the
// surface with it.
void SelectPalette(::HPALETTE palette, BOOL background);
// Makes the window the screen window: it shows the surface (and in a
// preview takes no input and follows the host's size).
void Adopt(::HWND window);

}  // namespace screen

namespace monitors {

// The other monitors (monitors.cpp): each covered in black while the
// screen window exists, outside a preview; input over them goes to the
// screen window. Follow makes the covers fit the current layout.
void Follow();
void Uncover();

}  // namespace monitors

namespace cursor {

// The cursor as the program reads and sets it (cursor_jumps.cpp): the
// system's own moves of it for a change of the layout are no movement.
// From Start (the screen window is made, outside a preview) to Stop.
void Start();
void Stop();
// A mouse movement reached the screen window; false when the layer holds
// it back for now (it comes again once it is known to be a movement).
bool TakeMouseMove(WPARAM wParam, LPARAM lParam);
// WM_DISPLAYCHANGE reached the screen window.
void DisplayChanged();
// Where the program has the cursor, in device pixels.
bool Read(::POINT& p);
// A position of the program's, in device pixels, on the desktop.
::POINT ToDesktop(::POINT p);
// The program moved the cursor (SetCursorPos).
void Moved();

}  // namespace cursor

}  // namespace w16
