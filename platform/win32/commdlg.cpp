// Common dialogs on Windows: the file-open dialog.
#include "platform/win32/shim.h"

namespace w16 {

// GetOpenFileName (common dialogs)
BOOL GetOpenFileName(LPOPENFILENAME ofn)
{
    if (!ofn) return FALSE;
    ::OPENFILENAMEA sys{};
    // The system uses the size to tell which form of the structure it was given. Fields not set
    // below stay zero from the empty initialiser.
    sys.lStructSize = sizeof sys;
    sys.hwndOwner = Sys(ofn->hwndOwner);
    sys.hInstance = As<::HINSTANCE>(ofn->hInstance);
    sys.lpstrFilter = ofn->lpstrFilter;
    sys.lpstrCustomFilter = ofn->lpstrCustomFilter;
    sys.nMaxCustFilter = ofn->nMaxCustFilter;
    sys.nFilterIndex = ofn->nFilterIndex;
    // The buffer pointers go over unchanged, so the system writes the chosen path straight into
    // the caller's memory and only plain values need copying back.
    sys.lpstrFile = ofn->lpstrFile;
    sys.nMaxFile = ofn->nMaxFile;
    sys.lpstrFileTitle = ofn->lpstrFileTitle;
    sys.nMaxFileTitle = ofn->nMaxFileTitle;
    sys.lpstrInitialDir = ofn->lpstrInitialDir;
    sys.lpstrTitle = ofn->lpstrTitle;
    sys.Flags = ofn->Flags;
    sys.lpstrDefExt = ofn->lpstrDefExt;
    sys.lCustData = ofn->lCustData;
    sys.lpfnHook = As<LPOFNHOOKPROC>(ofn->lpfnHook);
    sys.lpTemplateName = ofn->lpTemplateName;
    BOOL result = ::GetOpenFileNameA(&sys);
    // Copied back whatever the result. The offsets index lpstrFile: "C:\a\b.txt" gives 5 for the
    // name, 7 for the extension.
    ofn->nFilterIndex = sys.nFilterIndex;
    ofn->Flags = sys.Flags;
    ofn->nFileOffset = sys.nFileOffset;
    ofn->nFileExtension = sys.nFileExtension;
    return result;
}

// CommDlgExtendedError (common dialogs)
DWORD CommDlgExtendedError() { return ::CommDlgExtendedError(); }

}  // namespace w16
