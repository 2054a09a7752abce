// CSaverWnd: the saver's window and the input that ends the saver.
#include "display/saver_wnd.h"
#include "res/resources.h"

#include <cstdlib>

namespace {

constexpr int16_t kEndDistance = 4;  // pixels, the sum of the x and y distances
constexpr UINT kClassStyle = CS_SAVEBITS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;

// The object whose window is being created. Its window may be destroyed
// before creation ends (when the class's procedure refuses it); the object
// then stays for its creator, which learns of the failure.
CSaverWnd* g_pCreating = NULL;

}  // namespace

int16_t CSaverWnd::s_bFirstPosition = FALSE;
POINT CSaverWnd::s_ptFirst = {0, 0};

BEGIN_MESSAGE_MAP(CSaverWnd, CWnd)
END_MESSAGE_MAP()

// CSaverWnd::CSaverWnd
CSaverWnd::CSaverWnd() {}

// CSaverWnd::~CSaverWnd
CSaverWnd::~CSaverWnd() {}

// CSaverWnd::CreateSaverWindow
// No background brush: the window never paints its own background.
BOOL CSaverWnd::CreateSaverWindow()
{
    HCURSOR hCursor = LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(IDC_INVISIBLE));
    LPCSTR lpszClass = AfxRegisterWndClass(kClassStyle, hCursor, NULL, NULL);
    g_pCreating = this;
    BOOL bCreated = CreateEx(WS_EX_TOPMOST, lpszClass, "", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                             GetSystemMetrics(SM_CYSCREEN), NULL, NULL, NULL);
    g_pCreating = NULL;
    return bCreated;
}

// CSaverWnd::StopSaver
void CSaverWnd::StopSaver() {}

// CSaverWnd::WindowProc
// The cursor's position comes from GetCursorPos, never from the mouse
// messages. Unless a message returns at once, the default handling follows.
LRESULT CSaverWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        StopSaver();
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        // Losing the activation counts as a mouse movement.
        if (wParam == 0) CheckMovement();
        break;
    case WM_MOUSEMOVE:
        CheckMovement();
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        RequestEnd();
        break;
    case WM_SETCURSOR:
        SetCursor(NULL);
        break;
    case WM_NCACTIVATE:
        // Refusing keeps the window active.
        if (wParam == 0) return 0;
        break;
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        NudgeCursor();
        RequestEnd();
        break;
    default:
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// CSaverWnd::PostNcDestroy
void CSaverWnd::PostNcDestroy()
{
    if (this == g_pCreating) return;
    delete this;
}

// CSaverWnd::CheckMovement
// The first movement only records where the cursor is; the distance is
// always measured from there, in 16 bits.
void CSaverWnd::CheckMovement()
{
    POINT pt;
    GetCursorPos(&pt);
    if (!s_bFirstPosition) {
        s_ptFirst = pt;
        s_bFirstPosition = TRUE;
        return;
    }
    int16_t dx = static_cast<int16_t>(std::abs(static_cast<int16_t>(pt.x - s_ptFirst.x)));
    int16_t dy = static_cast<int16_t>(std::abs(static_cast<int16_t>(pt.y - s_ptFirst.y)));
    if (static_cast<int16_t>(dx + dy) >= kEndDistance) RequestEnd();
}

// CSaverWnd::NudgeCursor
// One pixel up and to the right, or up and to the left when the cursor can
// move neither right nor down (it is in the bottom right corner).
void CSaverWnd::NudgeCursor()
{
    POINT p, q;
    GetCursorPos(&p);
    p.x = static_cast<int16_t>(p.x + 1);
    p.y = static_cast<int16_t>(p.y + 1);
    SetCursorPos(p.x, p.y);
    GetCursorPos(&q);
    if (q.x != p.x && q.y != p.y) p.x = static_cast<int16_t>(p.x - 2);
    p.y = static_cast<int16_t>(p.y - 2);
    SetCursorPos(p.x, p.y);
}

// CSaverWnd::RequestEnd
// Further input before the window is gone asks again, harmlessly.
void CSaverWnd::RequestEnd()
{
    StopSaver();
    ::PostMessage(m_hWnd, WM_CLOSE, 0, 0);
}
