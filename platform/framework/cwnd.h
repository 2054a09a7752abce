// CWnd (framework): a window object attached to a window of the layer.
#pragma once

#include "platform/framework/cmdtarget.h"
#include "platform/user/user.h"

class CDataExchange;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    // Destroys a window that is still attached (its PostNcDestroy is then
    // CWnd's, which does nothing).
    ~CWnd() override;

    HWND m_hWnd = nullptr;

    operator HWND() const { return m_hWnd; }
    HWND GetSafeHwnd() const { return m_hWnd; }

    // Creates the window with this object attached from its first message
    // on; its messages reach WindowProc. TRUE when the window exists.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, int x, int y,
                  int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();

    // The object attached to a window, or a temporary one (deleted by the
    // application's idle processing) for a window without one; NULL for
    // NULL or a window that does not exist.
    static CWnd* FromHandle(HWND hWnd);
    static CWnd* FromHandlePermanent(HWND hWnd);
    BOOL Attach(HWND hWndNew);
    HWND Detach();

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL ShowWindow(int nCmdShow);

    // The text of the dialog's control nID (dialogs.h).
    void SetDlgItemText(int nID, LPCSTR lpszString);

    // Data exchange (data_exchange.cpp): DoDataExchange in this direction
    // (TRUE: controls to members; FALSE: members to controls). The
    // exchange here never rejects a value, so this is always TRUE.
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);

    // Deletes the temporary objects that FromHandle made.
    static void DeleteTempMap();

protected:
    // Moves values between the object's members and its controls; CWnd's
    // own exchanges nothing.
    virtual void DoDataExchange(CDataExchange* pDX);

    // Every message of the window: commands through the message map,
    // WM_NCDESTROY to OnNcDestroy, the rest to DefWindowProc.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The window's own procedure from before it was attached.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // After WM_NCDESTROY, once the object is detached: the last call the
    // framework makes on it (an override may delete the object).
    virtual void PostNcDestroy();
    void OnNcDestroy();

    WNDPROC m_pfnSuper = nullptr;

    friend LRESULT AfxWndProc(HWND, UINT, WPARAM, LPARAM);
    friend struct AfxWndAccess;
};

// The procedure of every window that has an object attached.
LRESULT AfxWndProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);

// The next window made gets this object attached from its first message
// on, its procedure becoming AfxWndProc (CreateEx and CDialog::DoModal use
// this); Unhook forgets it when no window was made.
void AfxHookWindowCreate(CWnd* pWnd);
void AfxUnhookWindowCreate();

// Registers (once per set of values) a class whose procedure is
// DefWindowProc and returns its name, which lives as long as the program.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);

// Forgets every attachment, deleting the temporary objects, and the
// classes AfxRegisterWndClass made (tests).
void AfxResetWindowMaps();
void AfxResetWndClasses();
