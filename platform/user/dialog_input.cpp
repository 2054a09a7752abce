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
    Window* w = FindWindow(GetDlgItem(dialog, id));
    return w && w->visible && !(w->style & WS_DISABLED) ? w : nullptr;
}

// Class names compare without regard to case, as in Windows; a window without a class matches
// nothing.
bool IsClass(const Window& w, const char* name) { return w.cls && strcasecmp(w.cls->name.c_str(), name) == 0; }

}  // namespace

bool DialogClick(HWND dialog, int id)
{
    Window* w = Reachable(dialog, id);
    VTRACE(trace::Dialog, "Click").UInt("hwnd", WindowId(dialog)).Int("id", id).Bool("result", w != nullptr);
    if (!w) return false;
    // The click is sent, not posted, so the program's handler has run, and may have ended the
    // dialog, by the time this returns.
    SendMessage(w->hwnd, BM_CLICK, 0, 0);
    return true;
}

bool DialogTyped(HWND dialog, int id, const char* text)
{
    Window* w = Reachable(dialog, id);
    bool ok = w && IsClass(*w, "EDIT");
    VTRACE(trace::Dialog, "Typed").UInt("hwnd", WindowId(dialog)).Int("id", id).Bool("result", ok);
    if (!ok) return false;
    SetWindowText(w->hwnd, text);
    return true;
}

bool DialogKey(HWND dialog, int vk, bool shift)
{
    VTRACE(trace::Dialog, "Key").UInt("hwnd", WindowId(dialog)).Int("vk", vk).Bool("shift", shift);
    HWND focus = DialogFocus(dialog);
    switch (vk) {
    case VK_ESCAPE:
    case VK_RETURN: {
        int id = IDCANCEL;
        HWND button = nullptr;
        Window* f = FindWindow(focus);
        // A focused button of the default type goes before the dialog's own default: after Tab to
        // button 5, Return sends 5 even if DM_GETDEFID still gives 1.
        if (vk == VK_RETURN && f && IsClass(*f, "BUTTON") && (f->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
            id = f->controlId;
            button = focus;
        } else if (vk == VK_RETURN) {
            LRESULT def = SendMessage(dialog, DM_GETDEFID, 0, 0);
            id = HIWORD(static_cast<DWORD>(def)) == DC_HASDEFID ? LOWORD(static_cast<DWORD>(def)) : IDOK;
        }
        if (!button) button = GetDlgItem(dialog, id);
        // The key counts as handled although nothing happens. A missing button, unlike a disabled
        // one, does not stop the command.
        if (button && !IsWindowEnabled(button)) return true;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
        return true;
    }
    case VK_TAB: SendMessage(dialog, WM_NEXTDLGCTL, shift, FALSE); return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        Window* w = FindWindow(focus);
        if (!w || IsClass(*w, "EDIT")) return true;
        HWND next = NextGroupItem(focus, vk == VK_LEFT || vk == VK_UP);
        if (!next || next == focus) return true;
        Window* n = FindWindow(next);
        // Anything but a button gets 0, which is no radio type, and so takes the WM_NEXTDLGCTL
        // way, where a push button also becomes the default one.
        DWORD kind = n && IsClass(*n, "BUTTON") ? n->style & BS_TYPEMASK : 0;
        if (kind != BS_RADIOBUTTON && kind != BS_AUTORADIOBUTTON) {
            SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(next), TRUE);
            return true;
        }
        SetDialogFocus(dialog, next);
        // The focus has moved before the click's handler runs. A button already checked is not
        // clicked again, so the program gets no needless BN_CLICKED.
        if (kind == BS_AUTORADIOBUTTON && n->check != BST_CHECKED) SendMessage(next, BM_CLICK, 0, 0);
        return true;
    }
    case VK_SPACE: {
        Window* w = FindWindow(focus);
        // The control may have been hidden or disabled since it got the focus, so this is tested
        // again.
        if (w && w->visible && !(w->style & WS_DISABLED) && IsClass(*w, "BUTTON") && (w->style & BS_TYPEMASK) != BS_GROUPBOX)
            SendMessage(focus, BM_CLICK, 0, 0);
        return true;
    }
    default: return false;
    }
}

void DialogClose(HWND dialog)
{
    VTRACE(trace::Dialog, "Close").UInt("hwnd", WindowId(dialog));
    // Unless the DLGPROC handles it, DefWindowProc turns this into WM_CLOSE, for which DefDlgProc
    // posts the Cancel command.
    SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void DialogAbort(HWND dialog)
{
    VTRACE(trace::Dialog, "Abort").UInt("hwnd", WindowId(dialog));
    // Only marks the record, so the modal loop leaves at its next test; an earlier result is kept.
    EndDialog(dialog, IDCANCEL);
}

}  // namespace user
