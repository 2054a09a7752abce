// CDialog: modal dialogs from templates (framework).
#include "platform/framework/cdialog.h"
#include "platform/framework/cwinapp.h"
#include "platform/trace/trace.h"
#include "platform/user/dialogs.h"

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

// AfxDlgProc (framework)
BOOL AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM)
{
    if (message != WM_INITDIALOG) return FALSE;
    auto* dialog = dynamic_cast<CDialog*>(CWnd::FromHandlePermanent(hWnd));
    return dialog ? dialog->OnInitDialog() : TRUE;
}

// CDialog::CDialog (framework)
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_lpszTemplateName(MAKEINTRESOURCE(static_cast<WORD>(nIDTemplate))), m_pParentWnd(pParentWnd)
{
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

// CDialog::~CDialog (framework)
CDialog::~CDialog() = default;

// CDialog::DoModal (framework)
int CDialog::DoModal()
{
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr;
    AfxHookWindowCreate(this);
    int result = ::DialogBoxParam(AfxGetInstanceHandle(), m_lpszTemplateName, parent, AfxDlgProc, 0);
    AfxUnhookWindowCreate();
    // The window is gone; an object that it never reached lets go of nothing.
    Detach();
    VTRACE(trace::Dialog, "DoModal")
        .UInt("template", IS_INTRESOURCE(m_lpszTemplateName) ? reinterpret_cast<uintptr_t>(m_lpszTemplateName) : 0)
        .Int("result", result);
    return result;
}

// CDialog::OnInitDialog (framework)
BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

// CDialog::EndDialog (framework)
void CDialog::EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

// CDialog::OnOK (framework)
void CDialog::OnOK()
{
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// CDialog::OnCancel (framework)
void CDialog::OnCancel() { EndDialog(IDCANCEL); }
