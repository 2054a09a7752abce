// CDialog (framework): a modal dialog made from a dialog template, with
// data exchange when it opens and when OK is pressed.
//
//   class CConfigDialog : public CDialog {
//   public:
//       CConfigDialog(CWnd* pParent) : CDialog(131, pParent) {}
//   protected:
//       void DoDataExchange(CDataExchange* pDX) override;
//       DECLARE_MESSAGE_MAP()
//   };
#pragma once

#include "platform/framework/cwnd.h"

class CDialog : public CWnd {
public:
    // The template by number or by name; the parent may be NULL.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    explicit CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog (DialogBox) with this object attached to its window;
    // returns what EndDialog was given (IDOK, IDCANCEL), -1 when the
    // dialog cannot be made or shown.
    virtual int DoModal();
    // WM_INITDIALOG: members to controls (UpdateData(FALSE)); TRUE gives
    // the focus to the first tab stop.
    virtual BOOL OnInitDialog();
    void EndDialog(int nResult);

protected:
    // The OK button (IDOK): controls to members, then EndDialog(IDOK).
    virtual void OnOK();
    // The Cancel button, Escape and the window's close button (IDCANCEL):
    // EndDialog(IDCANCEL) without an exchange.
    virtual void OnCancel();

    // No template: for dialogs that the system makes (CFileDialog).
    CDialog() = default;

    LPCSTR m_lpszTemplateName = nullptr;
    CWnd* m_pParentWnd = nullptr;

    friend BOOL AfxDlgProc(HWND, UINT, WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};

// The DLGPROC of the framework's dialogs: WM_INITDIALOG to OnInitDialog.
BOOL AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
