// CWinApp::Run and CWinApp::OnIdle (framework): the message loop.
#include "platform/framework/cwinapp.h"
#include "platform/framework/cwnd.h"
#include "platform/host.h"

// CWinApp::OnIdle (framework)
BOOL CWinApp::OnIdle(LONG lCount)
{
    if (lCount <= 0) return TRUE;
    // Temporary window objects are deleted only in idle time, so by default they outlive the
    // handler that obtained them.
    CWnd::DeleteTempMap();
    return FALSE;
}

// CWinApp::Run (framework)
int CWinApp::Run()
{
    BOOL idle = TRUE;
    LONG idleCount = 0;
    for (;;) {
        // PM_NOREMOVE leaves the message queued for GetMessage below. With the default OnIdle,
        // count 0 is paced, count 1 clears idle, and GetMessage then waits.
        while (idle && !::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++)) idle = FALSE;
            else host::PaceIdlePass();
        }
        do {
            // GetMessage returns 0 for WM_QUIT, leaving it in m_msgCur for ExitInstance.
            if (!::GetMessage(&m_msgCur, nullptr, 0, 0)) return ExitInstance();
            ::TranslateMessage(&m_msgCur);
            ::DispatchMessage(&m_msgCur);
            idle = TRUE;
            idleCount = 0;
        } while (::PeekMessage(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}
