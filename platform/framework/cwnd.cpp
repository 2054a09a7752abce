// CWnd: attaching objects to windows, their procedure, creation (framework).
#include "platform/framework/cwnd.h"
#include "platform/win.h"

#include <map>

namespace {

std::map<HWND, CWnd*>& Permanent()
{
    static std::map<HWND, CWnd*> map;
    return map;
}

std::map<HWND, CWnd*>& Temporary()
{
    static std::map<HWND, CWnd*> map;
    return map;
}

}  // namespace

// The window being made by CreateEx or DoModal, and the hook that attaches
// it: the first window the thread makes while the hook is in place is that
// object's window; windows made after it (a dialog's controls) pass by, and
// so does the system's input-method window, which Windows makes for a
// thread's first top-level window before that window.
struct AfxWndAccess {
    static inline CWnd* s_pWndInit = nullptr;
    static inline HHOOK s_hHookOldCbtFilter = nullptr;

    static LRESULT CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
    {
        char className[8];
        if (code == HCBT_CREATEWND && s_pWndInit &&
            !(::GetClassName(reinterpret_cast<HWND>(wParam), className, sizeof className) == 3 &&
              (className[0] | 0x20) == 'i' && (className[1] | 0x20) == 'm' && (className[2] | 0x20) == 'e')) {
            CWnd* wnd = s_pWndInit;
            s_pWndInit = nullptr;
            HWND hwnd = reinterpret_cast<HWND>(wParam);
            wnd->Attach(hwnd);
            wnd->m_pfnSuper = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtr(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&AfxWndProc)));
        }
        return ::CallNextHookEx(s_hHookOldCbtFilter, code, wParam, lParam);
    }
};

// AfxWndProc (framework)
// A window whose object did not pass WM_NCDESTROY on is detached here; an
// object that was detached may be gone and is not touched again.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* wnd = CWnd::FromHandlePermanent(hWnd);
    if (!wnd) return ::DefWindowProc(hWnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        auto it = Permanent().find(hWnd);
        if (it != Permanent().end()) {
            it->second->m_hWnd = nullptr;
            Permanent().erase(it);
        }
    }
    return result;
}

// CWnd::~CWnd (framework)
CWnd::~CWnd()
{
    if (m_hWnd && Permanent().count(m_hWnd) && Permanent()[m_hWnd] == this) {
        if (::IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
        if (m_hWnd) Detach();
    }
}

// AfxHookWindowCreate (framework)
void AfxHookWindowCreate(CWnd* pWnd)
{
    if (!AfxWndAccess::s_hHookOldCbtFilter)
        AfxWndAccess::s_hHookOldCbtFilter =
            ::SetWindowsHookEx(WH_CBT, &AfxWndAccess::CbtFilterHook, nullptr, ::GetCurrentThreadId());
    AfxWndAccess::s_pWndInit = pWnd;
}

// AfxUnhookWindowCreate (framework)
void AfxUnhookWindowCreate()
{
    if (AfxWndAccess::s_hHookOldCbtFilter) {
        ::UnhookWindowsHookEx(AfxWndAccess::s_hHookOldCbtFilter);
        AfxWndAccess::s_hHookOldCbtFilter = nullptr;
    }
    AfxWndAccess::s_pWndInit = nullptr;
}

// CWnd::CreateEx (framework)
BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                    int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam)
{
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateWindowEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, nWidth, nHeight, hWndParent,
                                 nIDorHMenu, GetModuleHandle(nullptr), lpParam);
    AfxUnhookWindowCreate();
    return hwnd != nullptr ? TRUE : FALSE;
}

// CWnd::DestroyWindow (framework)
BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

// CWnd::FromHandlePermanent (framework)
CWnd* CWnd::FromHandlePermanent(HWND hWnd)
{
    auto it = Permanent().find(hWnd);
    return it == Permanent().end() ? nullptr : it->second;
}

// CWnd::FromHandle (framework)
CWnd* CWnd::FromHandle(HWND hWnd)
{
    if (!hWnd || !::IsWindow(hWnd)) return nullptr;
    if (CWnd* wnd = FromHandlePermanent(hWnd)) return wnd;
    auto it = Temporary().find(hWnd);
    if (it != Temporary().end()) return it->second;
    auto* wnd = new CWnd();
    wnd->m_hWnd = hWnd;
    Temporary()[hWnd] = wnd;
    return wnd;
}

// CWnd::DeleteTempMap (framework)
void CWnd::DeleteTempMap()
{
    for (auto& [hwnd, wnd] : Temporary()) {
        wnd->m_hWnd = nullptr;
        delete wnd;
    }
    Temporary().clear();
}

// CWnd::Attach (framework)
BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd) return FALSE;
    m_hWnd = hWndNew;
    Permanent()[hWndNew] = this;
    return TRUE;
}

// CWnd::Detach (framework)
HWND CWnd::Detach()
{
    HWND hwnd = m_hWnd;
    if (hwnd) {
        auto it = Permanent().find(hwnd);
        if (it != Permanent().end() && it->second == this) Permanent().erase(it);
    }
    m_hWnd = nullptr;
    return hwnd;
}

// CWnd::WindowProc (framework)
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCDESTROY) {
        OnNcDestroy();
        return 0;
    }
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result)) result = DefWindowProc(message, wParam, lParam);
    return result;
}

// CWnd::OnWndMsg (framework)
// WM_COMMAND carries the control's id in LOWORD(wParam) and the
// notification code in HIWORD(wParam).
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM, LRESULT* pResult)
{
    if (message != WM_COMMAND) return FALSE;
    if (!OnCmdMsg(LOWORD(static_cast<DWORD>(wParam)), HIWORD(static_cast<DWORD>(wParam)))) return FALSE;
    if (pResult) *pResult = 0;
    return TRUE;
}

// CWnd::DefWindowProc (framework)
LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper) return ::CallWindowProc(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProc(m_hWnd, message, wParam, lParam);
}

// CWnd::OnNcDestroy (framework)
// Default handling, then the object lets go of the window, then
// PostNcDestroy: nothing touches the object after that.
void CWnd::OnNcDestroy()
{
    HWND hwnd = m_hWnd;
    WNDPROC super = m_pfnSuper;
    if (super) ::CallWindowProc(super, hwnd, WM_NCDESTROY, 0, 0);
    else ::DefWindowProc(hwnd, WM_NCDESTROY, 0, 0);
    Detach();
    m_pfnSuper = nullptr;
    PostNcDestroy();
}

// CWnd::PostNcDestroy (framework)
void CWnd::PostNcDestroy() {}

// CWnd::SendMessage (framework)
LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::SendMessage(m_hWnd, message, wParam, lParam); }

// CWnd::PostMessage (framework)
BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) { return ::PostMessage(m_hWnd, message, wParam, lParam); }

// CWnd::ShowWindow (framework)
BOOL CWnd::ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }

// CWnd::SetDlgItemText (framework)
void CWnd::SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemText(m_hWnd, nID, lpszString); }

// AfxResetWindowMaps (framework)
void AfxResetWindowMaps()
{
    CWnd::DeleteTempMap();
    for (auto& [hwnd, wnd] : Permanent()) wnd->m_hWnd = nullptr;
    Permanent().clear();
}
