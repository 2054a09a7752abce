// CFileDialog (framework): the system's file-open dialog.
//
//   CFileDialog dlg(TRUE, ".kfm", m_strFilm, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
//                   "Animation files (*.kfm)|*.kfm||", this);
//   if (dlg.DoModal() == IDOK) m_strFilm = dlg.GetPathName();
#pragma once

#include "platform/framework/cdialog.h"
#include "platform/framework/cstring.h"
#include "platform/user/commdlg.h"

class CFileDialog : public CDialog {
public:
    // The filter separates its names and patterns with '|' and ends with
    // "||"; the default extension is added to a chosen name that has none
    // (with or without its dot). Only open dialogs are made: an object for
    // a save dialog gives IDCANCEL.
    CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);

    // GetOpenFileName: IDOK when a file was chosen, IDCANCEL otherwise.
    int DoModal() override;
    // The chosen file's full path.
    CString GetPathName() const;

    OPENFILENAME m_ofn{};

protected:
    BOOL m_bOpenFileDialog;
    CString m_strFilter;  // the filter with NUL separators
    CString m_strDefExt;
    char m_szFileName[MAX_PATH]{};
};
