// CFileDialog: the file-open dialog (framework).
#include "platform/framework/cfile_dialog.h"
#include "platform/trace/trace.h"

#include <cstring>

// CFileDialog::CFileDialog (framework)
// The initial name is cut to what the name buffer holds (259 characters).
CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                         CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog)
{
    m_pParentWnd = pParentWnd;
    if (lpszFileName) {
        std::strncpy(m_szFileName, lpszFileName, sizeof m_szFileName - 1);
        m_szFileName[sizeof m_szFileName - 1] = '\0';
    }
    if (lpszFilter) {
        m_strFilter = lpszFilter;
        // Setting a NUL does not shorten the CString, whose length is stored separately, so the
        // loop reaches every separator. "Films|*.kfm||" becomes "Films", NUL, "*.kfm", NUL, NUL,
        // and the double NUL ends the list.
        for (int i = 0; i < m_strFilter.GetLength(); i++)
            if (m_strFilter[i] == '|') m_strFilter.SetAt(i, '\0');
    }
    m_strDefExt = lpszDefExt;
    m_ofn.lStructSize = sizeof(OPENFILENAME);
    // m_ofn points into this object's own members, so they must stay in place and unchanged in
    // size while the dialog runs. The chosen path arrives in m_szFileName, where GetPathName finds
    // it.
    m_ofn.lpstrFile = m_szFileName;
    m_ofn.nMaxFile = sizeof m_szFileName;
    m_ofn.lpstrDefExt = lpszDefExt ? static_cast<const char*>(m_strDefExt) : nullptr;
    m_ofn.lpstrFilter = lpszFilter ? m_strFilter.str().data() : nullptr;
    m_ofn.Flags = dwFlags;
}

// CFileDialog::DoModal (framework)
int CFileDialog::DoModal()
{
    if (!m_bOpenFileDialog) {
        VTRACE(trace::Dialog, "CFileDialog").Str("warn", "save dialogs are not made");
        return IDCANCEL;
    }
    m_ofn.hwndOwner = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    // A zero result means either a cancelled or a failed dialog; both become IDCANCEL.
    return ::GetOpenFileName(&m_ofn) ? IDOK : IDCANCEL;
}

// CFileDialog::GetPathName (framework)
CString CFileDialog::GetPathName() const { return CString(m_ofn.lpstrFile); }
