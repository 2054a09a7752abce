// The common file-open dialog (common_dialogs.cpp).
#pragma once

#include "platform/user/user.h"

VISTRANE_LAYER_BEGIN

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of NUL-terminated strings (a name, then its patterns separated
    // by ';'), ended by an empty string.
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;  // from 1; 0 counts as 1
    // In: the initial file name (may be empty); out: the chosen full path.
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;  // out: the name without folders (may be NULL)
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;  // NULL: "Open"
    DWORD Flags;
    WORD nFileOffset;     // out: where the name starts in lpstrFile
    WORD nFileExtension;  // out: where its extension starts (after the dot), 0 for none
    LPCSTR lpstrDefExt;   // added to a name without an extension; a leading '.' is skipped
    LPARAM lCustData;
    void* lpfnHook;
    LPCSTR lpTemplateName;
};
using LPOPENFILENAME = OPENFILENAME*;

constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;

// CommDlgExtendedError
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Shows the file-open chooser of the dialog backend, starting from
// lpstrFile and lpstrInitialDir. TRUE when the user chose a file: its full
// path in lpstrFile (a relative choice is taken from the current folder;
// lpstrDefExt added when the name has no extension), with nFileOffset,
// nFileExtension and lpstrFileTitle. FALSE when the user cancelled (then
// CommDlgExtendedError gives 0) or on an error.
BOOL GetOpenFileName(LPOPENFILENAME ofn);
// The error of the last GetOpenFileName, 0 for none.
DWORD CommDlgExtendedError();

VISTRANE_LAYER_END
