// What the user does in a dialog that the dialog backend shows, handed to
// the layer (dialog_input.cpp). Dialog drivers call these from their
// WaitDialogInput and ChooseFile hooks only. The layer carries the action
// out as Windows does, with the same messages on every backend.
#pragma once

#include "platform/wintypes.h"

namespace user {

// A click on control id: auto check boxes and auto radio buttons change
// their state (a radio button clears the others of its group), then the
// button sends WM_COMMAND BN_CLICKED to the dialog; a click on a static or
// an edit does nothing. False when the user could not have clicked it: no
// such control, or a hidden or disabled one.
bool DialogClick(HWND dialog, int id);
// The user changed the text of edit id (WM_SETTEXT, EN_CHANGE). False
// when it is no visible, enabled edit.
bool DialogTyped(HWND dialog, int id, const char* text);
// A key the dialog itself handles: VK_ESCAPE is the Cancel button
// (WM_COMMAND IDCANCEL), VK_RETURN the default push button (IDOK when the
// dialog has none), whatever has the focus; nothing when that button is
// disabled. False for other keys.
bool DialogKey(HWND dialog, int vk);
// The window's close button: WM_SYSCOMMAND SC_CLOSE, which the dialog
// takes as Cancel.
void DialogClose(HWND dialog);
// Ends the dialog as Cancel without asking the program (a backend that
// cannot go on, such as a script that went wrong).
void DialogAbort(HWND dialog);

}  // namespace user
