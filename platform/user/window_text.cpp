// A window's text: SetWindowText, GetWindowText, GetWindowTextLength
// (user). The window's procedure answers the messages; DefWindowProc keeps
// the text.
#include "platform/user/internal.h"

// SetWindowText (user)
BOOL SetWindowText(HWND hwnd, LPCSTR text)
{
    if (!user::FindWindow(hwnd)) return FALSE;
    return SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : "")) ? TRUE : FALSE;
}

// GetWindowText (user)
int GetWindowText(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0) return 0;
    buffer[0] = '\0';
    if (!user::FindWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

// GetWindowTextLength (user)
int GetWindowTextLength(HWND hwnd)
{
    if (!user::FindWindow(hwnd)) return 0;
    return static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0));
}
