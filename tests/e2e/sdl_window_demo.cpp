// A small program on the SDL backend: a full-screen top-most window, a
// black screen with a red rectangle at (100, 100)-(300, 200). A key ends it
// with exit code 5, a mouse button with 6; SIGTERM closes the window,
// which ends it with 5 as well.
#include "platform/afx.h"

namespace {

constexpr int kExitKey = 5;
constexpr int kExitButton = 6;

int g_exitCode = kExitKey;

class DemoWnd : public CWnd {
protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_SETCURSOR: SetCursor(nullptr); return TRUE;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: PostMessage(WM_CLOSE); return 0;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
            g_exitCode = kExitButton;
            PostMessage(WM_CLOSE);
            return 0;
        case WM_DESTROY: PostQuitMessage(g_exitCode); break;
        default: break;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void PostNcDestroy() override { delete this; }
};

class DemoApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        auto* wnd = new DemoWnd();
        LPCSTR cls = AfxRegisterWndClass(CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
        int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
        if (!wnd->CreateEx(WS_EX_TOPMOST, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr)) return FALSE;
        m_pMainWnd = wnd;
        CDC dc;
        dc.Attach(GetDC(nullptr));
        CBrush black(RGB(0, 0, 0));
        CBrush red(RGB(255, 0, 0));
        RECT all{0, 0, static_cast<int16_t>(w + 1), static_cast<int16_t>(h + 1)};
        RECT box{100, 100, 300, 200};
        dc.FillRect(&all, &black);
        dc.FillRect(&box, &red);
        ReleaseDC(nullptr, dc.Detach());
        return TRUE;
    }
};

DemoApp theApp;

}  // namespace
