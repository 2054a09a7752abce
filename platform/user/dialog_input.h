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
// A key of the dialog's keyboard, as Windows' dialog manager takes it
// (shift: Shift is held):
//   VK_ESCAPE  the Cancel button (WM_COMMAND IDCANCEL), whatever has the
//              focus; nothing when that button is disabled;
//   VK_RETURN  the push button that has the focus, when Tab or an arrow
//              made it the default one (WM_NEXTDLGCTL), else the dialog's
//              default push button (IDOK when the dialog has none);
//              nothing when that button is disabled;
//   VK_TAB     the focus to the next tab stop (with Shift, the previous),
//              round the end; a group of radio buttons is a tab stop at its
//              checked one;
//   arrows     Right and Down: the focus to the next visible, enabled
//              control of the focus's group, round the group (Left and Up:
//              the previous); an auto radio button that the focus reaches
//              is checked, as by a click; an edit keeps its arrows;
//   VK_SPACE   a click on the button that has the focus.
// False for other keys.
bool DialogKey(HWND dialog, int vk, bool shift = false);
// The control that has the dialog's keyboard focus, NULL for none: the
// first tab stop when the dialog opens (if WM_INITDIALOG answered TRUE),
// then where the keys and clicks take it.
HWND DialogFocus(HWND dialog);
// The window's close button: WM_SYSCOMMAND SC_CLOSE, which the dialog
// takes as Cancel.
void DialogClose(HWND dialog);
// Ends the dialog as Cancel without asking the program (a backend that
// cannot go on, such as a script that went wrong).
void DialogAbort(HWND dialog);

}  // namespace user
