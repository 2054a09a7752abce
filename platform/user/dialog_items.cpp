// The controls of a dialog by id: GetDlgItem, GetDlgCtrlID,
// SetDlgItemText, GetDlgItemText, SendDlgItemMessage (user).
#include "platform/user/internal.h"

// GetDlgItem (user)
// The first child with the id, compared as 16-bit words.
HWND GetDlgItem(HWND dialog, int id)
{
    if (!user::FindWindow(dialog)) return nullptr;
    for (HWND child : user::Children(dialog))
        if (LOWORD(static_cast<DWORD>(user::FindWindow(child)->controlId)) == LOWORD(static_cast<DWORD>(id))) return child;
    return nullptr;
}

// GetDlgCtrlID (user)
// 0 for a window that is not a child.
int GetDlgCtrlID(HWND control)
{
    user::Window* w = user::FindWindow(control);
    return w && (w->style & WS_CHILD) ? w->controlId : 0;
}

// SetDlgItemText (user)
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) { return SetWindowText(GetDlgItem(dialog, id), text); }

// GetDlgItemText (user)
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) { return GetWindowText(GetDlgItem(dialog, id), buffer, size); }

// SendDlgItemMessage (user)
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessage(control, msg, wParam, lParam) : 0;
}
