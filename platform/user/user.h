// USER-side calls of the layer: window classes and windows, the message
// queue and loop, timers, input, the cursor, system metrics, resources.
//
//   window_class.cpp    RegisterClass
//   window.cpp          CreateWindowEx, DestroyWindow, IsWindow, ShowWindow,
//                       GetWindowRect, GetActiveWindow, GetFocus, GetParent,
//                       GetClassName,
//                       EnableWindow, IsWindowEnabled, GetWindowLongPtr,
//                       SetWindowLongPtr
//   window_text.cpp     SetWindowText, GetWindowText, GetWindowTextLength
//   hook.cpp            SetWindowsHookEx, UnhookWindowsHookEx, CallNextHookEx,
//                       GetCurrentThreadId
//   def_window_proc.cpp DefWindowProc, CallWindowProc
//   message_queue.cpp   PostMessage, SendMessage, GetMessage, PeekMessage,
//                       DispatchMessage, PostQuitMessage, GetTickCount
//   translate.cpp       TranslateMessage
//   timer.cpp           SetTimer, KillTimer
//   input.cpp           mouse and keyboard input into messages, activation,
//                       GetKeyState
//   cursor.cpp          LoadCursor, SetCursor, ShowCursor, GetCursorPos,
//                       SetCursorPos
//   metrics.cpp         GetSystemMetrics
//   resources.cpp       LoadIcon, LoadString and the resource registry
//   message_names.cpp   names of messages for the trace
//
// Dialog boxes, their controls and the file-open dialog: dialogs.h.
#pragma once

#include "platform/user/resources.h"
#include "platform/wintypes.h"

VISTRANE_LAYER_BEGIN

using ATOM = WORD;
using UINT_PTR = uintptr_t;
using LONG_PTR = intptr_t;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

inline LPCSTR MAKEINTRESOURCE(WORD id) { return reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(id)); }
inline bool IS_INTRESOURCE(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }
constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return static_cast<WPARAM>(MAKELONG(lo, hi)); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }

// ---- messages --------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_DISPLAYCHANGE = 0x007E;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_USER = 0x0400;

constexpr UINT WM_KEYFIRST = WM_KEYDOWN;
constexpr UINT WM_KEYLAST = 0x0108;
constexpr UINT WM_MOUSEFIRST = WM_MOUSEMOVE;
constexpr UINT WM_MOUSELAST = WM_MBUTTONDBLCLK;

// WM_SYSCOMMAND
constexpr WPARAM SC_CLOSE = 0xF060;
constexpr WPARAM SC_KEYMENU = 0xF100;
constexpr WPARAM SC_SCREENSAVE = 0xF140;

// WM_ACTIVATE
constexpr WORD WA_INACTIVE = 0;
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_NCHITTEST
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;

// WM_SIZE
constexpr WPARAM SIZE_RESTORED = 0;

// Mouse message key state (wParam)
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;

// ---- window and class styles -----------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;  // accepted; the layer sends no WM_PARENTNOTIFY
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_SAVEBITS = 0x0800;

constexpr int CW_USEDEFAULT = static_cast<int16_t>(0x8000);

// ShowWindow
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// ---- structures ------------------------------------------------------------

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};

// ---- window classes (window_class.cpp) -------------------------------------

// Registers a class under its name (matched regardless of case); 0 when a
// class of that name exists or the name is missing.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL GetClassInfo(HINSTANCE hInstance, LPCSTR className, WNDCLASS* wc);

// ---- windows (window.cpp) --------------------------------------------------

// Creates a window: WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE,
// and for WS_VISIBLE the showing sequence (WM_SHOWWINDOW,
// WM_WINDOWPOSCHANGING, activation of a top-level window, WM_ERASEBKGND,
// WM_WINDOWPOSCHANGED). NULL when the class is unknown, WM_NCCREATE returns
// FALSE or WM_CREATE returns -1.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE hInstance, LPVOID param);
// Hides and deactivates the window, sends WM_DESTROY, destroys its children,
// sends WM_NCDESTROY; its timers and posted messages go with it.
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL IsWindowVisible(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, LPRECT rect);
BOOL GetClientRect(HWND hwnd, LPRECT rect);
HWND GetParent(HWND hwnd);
// Copies the name of the window's class (cut to size - 1 characters);
// returns the number copied, 0 for a window that does not exist.
int GetClassName(HWND hwnd, LPSTR buffer, int size);
// A window's procedure (GWLP_WNDPROC), the one index kept: setting it
// subclasses the window, and the old procedure comes back for
// CallWindowProc. Other indexes give 0 and change nothing.
constexpr int GWLP_WNDPROC = -4;
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
// The active window of this program, NULL when none is (no window, or
// another program has the focus).
HWND GetActiveWindow();
HWND GetFocus();
// Sets or clears WS_DISABLED and sends WM_ENABLE; returns whether the
// window was disabled before.
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);

// ---- hooks (hook.cpp) ------------------------------------------------------

VISTRANE_DECLARE_HANDLE(HHOOK);
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);

// The computer-based-training hook, the one kind kept: it hears of each
// window of the thread right after the window is made, before its first
// message (HCBT_CREATEWND: wParam the window, lParam a CBT_CREATEWND).
constexpr int WH_CBT = 5;
constexpr int HCBT_CREATEWND = 3;

struct CBT_CREATEWND {
    CREATESTRUCT* lpcs;
    HWND hwndInsertAfter;
};

// The program has one thread: its id is 1.
DWORD GetCurrentThreadId();
// A hook of this thread (hMod NULL, threadId this thread's or 0); NULL for
// other kinds. The newest hook is called first and passes on with
// CallNextHookEx.
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE hMod, DWORD threadId);
BOOL UnhookWindowsHookEx(HHOOK hook);
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

// ---- window text (window_text.cpp) -----------------------------------------

// Through WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH, which DefWindowProc
// answers from the window's text. GetWindowText copies at most size - 1
// characters and returns how many it copied.
BOOL SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);

// ---- default handling (def_window_proc.cpp) --------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- the message queue (message_queue.cpp, translate.cpp) -------------------

constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

// FALSE for a window that does not exist (hwnd NULL posts a thread message).
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Calls the window's procedure at once; 0 for a window that does not exist.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Retrieves, in this order: posted messages, WM_QUIT, input, WM_TIMER.
// Waits (presenting the screen first) when there is nothing. Returns FALSE
// for WM_QUIT.
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax);
// As GetMessage without waiting; FALSE when nothing is there.
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// Posts WM_CHAR / WM_SYSCHAR for a key message that makes a character.
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Milliseconds on the layer's monotonic clock (virtual on the headless
// backend).
DWORD GetTickCount();

// ---- timers (timer.cpp) ----------------------------------------------------

// Returns the identifier (a new one for hwnd NULL), 0 on failure. A period
// below 10 ms counts as 10 ms.
UINT SetTimer(HWND hwnd, UINT id, UINT periodMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// ---- keyboard (input.cpp) --------------------------------------------------

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_OEM_1 = 0xBA;       // ;
constexpr int VK_OEM_PLUS = 0xBB;    // =
constexpr int VK_OEM_COMMA = 0xBC;   // ,
constexpr int VK_OEM_MINUS = 0xBD;   // -
constexpr int VK_OEM_PERIOD = 0xBE;  // .
constexpr int VK_OEM_2 = 0xBF;       // /
constexpr int VK_OEM_3 = 0xC0;       // `
constexpr int VK_OEM_4 = 0xDB;       // [
constexpr int VK_OEM_5 = 0xDC;       // backslash
constexpr int VK_OEM_6 = 0xDD;       // ]
constexpr int VK_OEM_7 = 0xDE;       // '

// Bit 15 set while the key is down, bit 0 toggled by each press; as of
// the last input message retrieved.
int16_t GetKeyState(int vk);

// ---- cursor (cursor.cpp) ---------------------------------------------------

inline LPCSTR const IDC_ARROW = MAKEINTRESOURCE(32512);
inline LPCSTR const IDC_IBEAM = MAKEINTRESOURCE(32513);
inline LPCSTR const IDC_WAIT = MAKEINTRESOURCE(32514);
inline LPCSTR const IDC_CROSS = MAKEINTRESOURCE(32515);
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCE(32512);

// hInstance NULL: a system cursor (IDC_*); otherwise a cursor of the
// program's registered resources, by number or name. NULL when none.
HCURSOR LoadCursor(HINSTANCE hInstance, LPCSTR name);
// Returns the previous cursor. NULL hides the cursor.
HCURSOR SetCursor(HCURSOR cursor);
// Raises or lowers the display count and returns it; the cursor shows
// while the count is 0 or more.
int ShowCursor(BOOL show);
BOOL GetCursorPos(LPPOINT point);
// The cursor stops at the monitors' edges; a move makes WM_MOUSEMOVE.
BOOL SetCursorPos(int x, int y);

// ---- metrics (metrics.cpp) -------------------------------------------------

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;

// 0 for an index the layer does not know.
int GetSystemMetrics(int index);

// ---- resources (resources.cpp) ---------------------------------------------

HICON LoadIcon(HINSTANCE hInstance, LPCSTR name);
// Copies string resource id into buffer (cut to size - 1 characters);
// returns the number of characters copied, 0 when there is no such string.
int LoadString(HINSTANCE hInstance, UINT id, LPSTR buffer, int size);

VISTRANE_LAYER_END
