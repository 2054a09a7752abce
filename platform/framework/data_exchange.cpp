// Data exchange: CDataExchange, DDX_Check, DDX_Text, CWnd::UpdateData
// (framework).
#include "platform/framework/data_exchange.h"
#include "platform/framework/cwnd.h"
#include "platform/trace/trace.h"
#include "platform/user/dialogs.h"

// CDataExchange::CDataExchange (framework)
CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}

// CDataExchange::PrepareCtrl (framework)
HWND CDataExchange::PrepareCtrl(int nIDC)
{
    // With no window object there is nothing to search, so that case ends like an unknown id: a
    // warning in the trace and NULL, on which both DDX functions return without touching the
    // value.
    HWND control = m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC) : nullptr;
    if (!control) {
        VTRACE(trace::Dialog, "DDX").Int("id", nIDC).Str("warn", "no such control");
    }
    return control;
}

// DDX_Check (framework)
void DDX_Check(CDataExchange* pDX, int nIDC, int16_t& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int16_t>(::SendMessage(control, BM_GETCHECK, 0, 0));
    } else {
        // The range test comes before the cast to WPARAM, which is unsigned and would turn -1 into
        // a huge number.
        if (value < 0 || value > 2) {
            VTRACE(trace::Dialog, "DDX_Check").Int("id", nIDC).Int("value", value).Str("warn", "not a check state: 0 instead");
            value = 0;
        }
        ::SendMessage(control, BM_SETCHECK, static_cast<WPARAM>(value), 0);
    }
}

// DDX_Text (framework)
void DDX_Text(CDataExchange* pDX, int nIDC, CString& value)
{
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!control) return;
    if (pDX->m_bSaveAndValidate) {
        // The length leaves out the terminator, hence the + 1 below: for "abc" it is 3, and
        // GetWindowText may write 4 characters.
        int length = ::GetWindowTextLength(control);
        ::GetWindowText(control, value.GetBuffer(length), length + 1);
        // GetWindowText wrote straight into the buffer, so the string must take its length from
        // the terminator before it is used again.
        value.ReleaseBuffer();
    } else {
        ::SetWindowText(control, value);
    }
}

// CWnd::UpdateData (framework)
BOOL CWnd::UpdateData(BOOL bSaveAndValidate)
{
    // The exchange object lives on the stack, so an override of DoDataExchange must not keep the
    // pointer.
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return TRUE;
}

// CWnd::DoDataExchange (framework)
void CWnd::DoDataExchange(CDataExchange*) {}
