// USER on Windows: dialog boxes and their controls, through the system's
// dialog manager.
#include "platform/win32/templates.h"

#include <cstdlib>
#include <map>
#include <string>

namespace w16 {

namespace {

// The layer's dialog procedures answer a BOOL; the system's an INT_PTR.
// Each dialog's procedure is called through DialogThunk, which knows it
// from the dialog's first message on (before WM_INITDIALOG).
std::vector<DLGPROC>& Pending()
{
    // Used as a stack: a procedure is pushed just before its dialog is created, and the dialog's
    // first message takes it off the back.
    static std::vector<DLGPROC> pending;
    return pending;
}

// Keyed by dialog window, so nested dialogs each reach their own procedure. An entry lasts from
// the dialog's first message to WM_NCDESTROY.
std::map<::HWND, DLGPROC>& Procedures()
{
    static std::map<::HWND, DLGPROC> procedures;
    return procedures;
}

// The system calls this for every dialog started here. A window not yet in the map is taken to be
// the one being created, and is bound to the newest pending procedure.
INT_PTR CALLBACK DialogThunk(::HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto& procedures = Procedures();
    auto it = procedures.find(dialog);
    if (it == procedures.end()) {
        // With nothing pending the window cannot be matched to a procedure; FALSE leaves the
        // message to the system's default handling.
        if (Pending().empty()) return FALSE;
        it = procedures.emplace(dialog, Pending().back()).first;
        Pending().pop_back();
    }
    // Copied out before the erase below, which invalidates the iterator. The procedure still
    // receives WM_NCDESTROY, and a later window that reuses the handle starts afresh.
    DLGPROC proc = it->second;
    if (msg == WM_NCDESTROY) procedures.erase(it);
    return proc ? static_cast<INT_PTR>(proc(Ours(dialog), msg, wParam, lParam)) : FALSE;
}

// Runs a modal dialog from a template in memory and returns when it has ended. The words must
// outlive the call; both callers pass a temporary, which lives until their full expression is
// done.
int RunDialog(const std::vector<WORD>& binary, HINSTANCE hInstance, HWND parent, DLGPROC proc, LPARAM param)
{
    Pending().push_back(proc);
    INT_PTR result = ::DialogBoxIndirectParamA(As<::HINSTANCE>(hInstance),
                                               reinterpret_cast<const DLGTEMPLATE*>(binary.data()), Sys(parent),
                                               DialogThunk, param);
    // If creation fails before any message arrives, the thunk has not taken the entry. It is
    // dropped here so that no later dialog can be bound to it.
    if (!Pending().empty() && Pending().back() == proc) Pending().pop_back();
    return static_cast<int>(result);
}

// Template writing: 16-bit words; strings as UTF-16 from the ANSI code page.
void PutString(std::vector<WORD>& out, const char* text)
{
    // Null and empty text both become a single zero word, which the template format reads as an
    // empty string.
    if (!text || !*text) {
        out.push_back(0);
        return;
    }
    // Length -1 makes the count include the terminator: "OK" gives 3, and so the words 'O', 'K',
    // 0. A failed conversion gives 0 and ends up as an empty string.
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 1), L'\0');
    if (n > 0) ::MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
    for (wchar_t c : wide) out.push_back(static_cast<WORD>(c));
    if (out.back() != 0) out.push_back(0);
}

void PutDword(std::vector<WORD>& out, DWORD v)
{
    // Low word first, as a little-endian DWORD lies in memory: 0x80C80040 becomes 0x0040, 0x80C8.
    out.push_back(static_cast<WORD>(v & 0xFFFF));
    out.push_back(static_cast<WORD>(v >> 16));
}

// The predefined classes by their ordinals.
WORD ClassOrdinal(const char* name)
{
    // Zero means "not predefined"; the caller then writes the class by name. The comparison
    // ignores case.
    if (!name) return 0;
    if (::lstrcmpiA(name, "BUTTON") == 0) return 0x0080;
    if (::lstrcmpiA(name, "EDIT") == 0) return 0x0081;
    if (::lstrcmpiA(name, "STATIC") == 0) return 0x0082;
    if (::lstrcmpiA(name, "LISTBOX") == 0) return 0x0083;
    if (::lstrcmpiA(name, "SCROLLBAR") == 0) return 0x0084;
    if (::lstrcmpiA(name, "COMBOBOX") == 0) return 0x0085;
    return 0;
}

}  // namespace

// Lays out the dialog header and then each item in the order the dialog manager reads them. The
// format has no field names or offsets, so a word missing or out of place shifts everything after
// it.
std::vector<WORD> BinaryTemplate(const DialogTemplate& dialog)
{
    std::vector<WORD> out;
    PutDword(out, dialog.style);
    PutDword(out, 0);  // extended style
    out.push_back(static_cast<WORD>(dialog.itemCount));
    out.push_back(static_cast<WORD>(dialog.x));
    out.push_back(static_cast<WORD>(dialog.y));
    out.push_back(static_cast<WORD>(dialog.cx));
    out.push_back(static_cast<WORD>(dialog.cy));
    out.push_back(0);  // no menu
    out.push_back(0);  // the dialog class
    PutString(out, dialog.caption);
    // The system expects the font fields exactly when this style bit is set, so they are written
    // under the same condition.
    if (dialog.style & DS_SETFONT) {
        out.push_back(dialog.pointSize);
        PutString(out, dialog.fontName);
    }
    for (size_t i = 0; i < dialog.itemCount; i++) {
        const DialogItemTemplate& item = dialog.items[i];
        // Sizes count 16-bit words, so an odd size is off the boundary. The header takes 11 words
        // before the caption; without a font, the caption "Yes" adds 4, and the 15 words are
        // padded to 16.
        if (out.size() % 2) out.push_back(0);  // each item on a DWORD boundary
        PutDword(out, item.style | WS_CHILD);
        PutDword(out, 0);
        out.push_back(static_cast<WORD>(item.x));
        out.push_back(static_cast<WORD>(item.y));
        out.push_back(static_cast<WORD>(item.cx));
        out.push_back(static_cast<WORD>(item.cy));
        out.push_back(item.id);
        // 0xFFFF announces that an ordinal follows instead of a string, so "button" is written as
        // 0xFFFF, 0x0080.
        if (WORD ordinal = ClassOrdinal(item.className)) {
            out.push_back(0xFFFF);
            out.push_back(ordinal);
        } else {
            PutString(out, item.className);
        }
        // An icon's text names it by number ("#128"): the ordinal form.
        if (item.text && item.text[0] == '#' && (item.style & SS_TYPEMASK) == SS_ICON && ClassOrdinal(item.className) == 0x0082) {
            // "#128" becomes 0xFFFF, 128. The class is tested as well because the same style bits
            // mean something else in other classes: 3 is SS_ICON for a static but an auto check
            // box for a button.
            out.push_back(0xFFFF);
            out.push_back(static_cast<WORD>(std::atoi(item.text + 1)));
        } else {
            PutString(out, item.text);
        }
        out.push_back(0);  // no creation data
    }
    return out;
}

// DialogBoxParam (user)
// The executable's own template first; then one the layer was given.
int DialogBoxParam(HINSTANCE hInstance, LPCSTR templateName, HWND parent, DLGPROC proc, LPARAM param)
{
    ::HINSTANCE module = As<::HINSTANCE>(hInstance);
    // This lookup only decides which path to take; DialogBoxParamA finds and loads the template
    // itself.
    if (::FindResourceA(module, templateName, MAKEINTRESOURCEA(5))) {  // RT_DIALOG
        Pending().push_back(proc);
        INT_PTR result = ::DialogBoxParamA(module, templateName, Sys(parent), DialogThunk, param);
        // Same clean-up as in RunDialog, for a dialog that failed before its first message.
        if (!Pending().empty() && Pending().back() == proc) Pending().pop_back();
        return static_cast<int>(result);
    }
    const DialogTemplate* dialog = FindRegisteredDialog(templateName);
    // -1 is also what the system's call returns when it cannot create the dialog, so callers see
    // one failure value.
    if (!dialog) return -1;
    return RunDialog(BinaryTemplate(*dialog), hInstance, parent, proc, param);
}

// DialogBoxIndirectParam (user)
int DialogBoxIndirectParam(HINSTANCE hInstance, const DialogTemplate* dialogTemplate, HWND parent, DLGPROC proc,
                           LPARAM param)
{
    if (!dialogTemplate) return -1;
    return RunDialog(BinaryTemplate(*dialogTemplate), hInstance, parent, proc, param);
}

// EndDialog (user)
BOOL EndDialog(HWND dialog, int result) { return ::EndDialog(Sys(dialog), result); }

// DefDlgProc (user)
LRESULT DefDlgProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::DefDlgProcA(Sys(dialog), msg, wParam, lParam);
}

// MapDialogRect (user)
BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (!rect) return FALSE;
    ::RECT r = SysRect(*rect);
    // The conversion works on a copy, so the caller's rectangle is unchanged on failure.
    if (!::MapDialogRect(Sys(dialog), &r)) return FALSE;
    *rect = OurRect(r);
    return TRUE;
}

// GetDlgItem (user)
HWND GetDlgItem(HWND dialog, int id) { return Ours(::GetDlgItem(Sys(dialog), id)); }

// GetDlgCtrlID (user)
int GetDlgCtrlID(HWND control) { return ::GetDlgCtrlID(Sys(control)); }

// SetDlgItemText (user)
BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) { return ::SetDlgItemTextA(Sys(dialog), id, text); }

// GetDlgItemText (user)
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size)
{
    return static_cast<int>(::GetDlgItemTextA(Sys(dialog), id, buffer, size));
}

// SendDlgItemMessage (user)
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return ::SendDlgItemMessageA(Sys(dialog), id, msg, wParam, lParam);
}

}  // namespace w16
