// The user's actions in a dialog, from the dialog backend (user).
#include "platform/user/dialog_input.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <strings.h>

namespace user {

namespace {

// A control that the user can reach: it exists, shows and is enabled.
Window* Reachable(HWND dialog, int id)
{
    // The first child with the id decides: if several share one, such as IDC_STATIC, a hidden
    // first child hides a visible later one.
    Window* w = FindWindow(GetDlgItem(dialog, id));
    return w && w->visible && !(w->style & WS_DISABLED) ? w : nullptr;
}

}  // namespace

bool DialogClick(HWND dialog, int id)
{
    Window* w = Reachable(dialog, id);
    // Traced before the message goes out, since BM_CLICK can run the program's own handlers; w is
    // not used after it.
    VTRACE(trace::Dialog, "Click").UInt("hwnd", WindowId(dialog)).Int("id", id).Bool("result", w != nullptr);
    if (!w) return false;
    SendMessage(w->hwnd, BM_CLICK, 0, 0);
    return true;
}

bool DialogTyped(HWND dialog, int id, const char* text)
{
    Window* w = Reachable(dialog, id);
    bool ok = w && w->cls && strcasecmp(w->cls->name.c_str(), "EDIT") == 0;
    VTRACE(trace::Dialog, "Typed").UInt("hwnd", WindowId(dialog)).Int("id", id).Bool("result", ok);
    if (!ok) return false;
    SetWindowText(w->hwnd, text);
    return true;
}

bool DialogKey(HWND dialog, int vk)
{
    VTRACE(trace::Dialog, "Key").UInt("hwnd", WindowId(dialog)).Int("vk", vk);
    int id = 0;
    if (vk == VK_ESCAPE) {
        id = IDCANCEL;
    } else if (vk == VK_RETURN) {
        LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
        // The high word tells a real answer from none: 0x534B0006 gives id 6, while 0 gives IDOK.
        id = HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(def)) : IDOK;
    } else {
        return false;
    }
    HWND button = GetDlgItem(dialog, id);
    // A disabled button still uses up the key. A missing one does not stop the command, which then
    // carries a NULL lParam.
    if (button && !IsWindowEnabled(button)) return true;
    // Sent straight to the dialog, so Escape works without a Cancel button; BN_CLICKED is 0, so
    // wParam is then just 2.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
    return true;
}

void DialogClose(HWND dialog)
{
    VTRACE(trace::Dialog, "Close").UInt("hwnd", WindowId(dialog));
    SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogAbort(HWND dialog)
{
    VTRACE(trace::Dialog, "Abort").UInt("hwnd", WindowId(dialog));
    // No WM_COMMAND is sent here, so the program's Cancel handling does not run.
    EndDialog(dialog, IDCANCEL);
}

}  // namespace user
