// Dialog boxes and their controls (user).
//
//   dialog.cpp        DialogBoxParam, DialogBoxIndirectParam, EndDialog,
//                     DefDlgProc, MapDialogRect
//   dialog_items.cpp  GetDlgItem, GetDlgCtrlID, SetDlgItemText,
//                     GetDlgItemText, SendDlgItemMessage
//   controls.cpp      the control classes "BUTTON", "EDIT" and "STATIC"
//   message_box.cpp   MessageBox
//
// A dialog box is a window of the layer whose controls are child windows;
// the layer keeps their states (check marks, texts) and carries out what the
// user does with them, and the dialog backend (backend::DialogDriver) shows
// the dialog and reports the user's actions (platform/user/dialog_input.h).
#pragma once

#include "platform/user/dialog_template.h"
#include "platform/user/user.h"

VISTRANE_LAYER_BEGIN

// Returns TRUE for a message it handled (WM_INITDIALOG: TRUE to give the
// focus to the first tab stop).
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

// ---- identifiers -------------------------------------------------------------

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;
constexpr WORD IDC_STATIC = 0xFFFF;

// ---- styles --------------------------------------------------------------------

constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;

// The low four bits of a button's style are its kind.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_3STATE = 0x0005;
constexpr DWORD BS_AUTO3STATE = 0x0006;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_TYPEMASK = 0x000F;

constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;

constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_TYPEMASK = 0x000F;

// ---- messages and notifications ------------------------------------------------

constexpr UINT BM_GETCHECK = 0x00F0;
constexpr UINT BM_SETCHECK = 0x00F1;
constexpr UINT BM_CLICK = 0x00F5;
// Moves the dialog's focus: lParam TRUE, to the control wParam; FALSE, to
// the next tab stop (wParam nonzero: the previous one).
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DM_SETDEFID = WM_USER + 1;
// DM_GETDEFID's answer: the default button's id in the low word.
constexpr WORD DC_HASDEFID = 0x534B;

// BM_SETCHECK on a button without a third state takes BST_INDETERMINATE
// (or more) as BST_CHECKED.
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;
constexpr WPARAM BST_INDETERMINATE = 2;

// WM_COMMAND from a control: LOWORD(wParam) its id, HIWORD(wParam) the
// notification, lParam its window.
constexpr UINT BN_CLICKED = 0;
constexpr UINT EN_CHANGE = 0x0300;

// ---- dialog boxes (dialog.cpp) ---------------------------------------------------

// Makes the dialog from the template (the window without WS_VISIBLE, then
// each control in template order, then WM_INITDIALOG with lParam), shows
// it, disables the parent while it runs, and dispatches messages until
// EndDialog. Returns EndDialog's result, or -1 when the template is
// missing, no dialog backend is registered or the backend cannot show it.
// The dialog's position is relative to the parent (the screen without
// one).
int DialogBoxParam(HINSTANCE hInstance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param);
int DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate* dialogTemplate, HWND parent, DLGPROC proc,
                           LPARAM param);
// Ends the modal loop of the dialog with this result (the dialog is
// destroyed when its loop ends). FALSE for a window that is not a dialog.
BOOL EndDialog(HWND dialog, int result);
// The dialog class's procedure: the dialog's DLGPROC first, then WM_CLOSE
// as the Cancel button (WM_COMMAND IDCANCEL, unless that button is
// disabled), DM_GETDEFID with the default push button, WM_NEXTDLGCTL, the
// rest as DefWindowProc.
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam);
// Dialog units to pixels with the dialog's font: x × cx / 4, y × cy / 8,
// rounded.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

// ---- controls of a dialog (dialog_items.cpp) -----------------------------------

// The child with this id (compared as 16-bit words, so -1 is 0xFFFF); NULL
// when there is none.
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND control);
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
// 0 when there is no such control.
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- message boxes (message_box.cpp) ---------------------------------------------

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_TYPEMASK = 0x000F;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONERROR = MB_ICONHAND;
constexpr UINT MB_ICONWARNING = MB_ICONEXCLAMATION;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON1 = 0x0000;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;
constexpr UINT MB_DEFMASK = 0x0F00;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;

// A modal box with the text, the caption (NULL: "Error") and the type's
// buttons, owned by owner (may be NULL). Returns the button chosen (IDOK,
// IDCANCEL, IDYES, ...): Escape and the close button give IDCANCEL when
// there is a Cancel button, IDOK when OK is the only one, and do nothing
// otherwise. 0 when the box cannot be shown (no dialog backend, an unknown
// type).
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

VISTRANE_LAYER_END
