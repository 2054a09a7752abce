// The sprite window follows the screen's size.
#include "app/saver_app.h"
#include "tools/vistrane-hack/hack_glue.h"

#include <map>

namespace hack {

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);

struct Followed {
    CSpriteWnd* pWnd;
    WNDPROC pfnOld;
};

std::map<HWND, Followed>& FollowedWindows()
{
    static std::map<HWND, Followed> windows;
    return windows;
}

LRESULT FollowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto it = FollowedWindows().find(hwnd);
    if (it == FollowedWindows().end()) return DefWindowProc(hwnd, message, wParam, lParam);
    Followed f = it->second;
    if (message == WM_DISPLAYCHANGE) FitSpriteToScreen(*f.pWnd, LOWORD(lParam), HIWORD(lParam));
    if (message == WM_NCDESTROY) FollowedWindows().erase(it);
    return CallWindowProc(f.pfnOld, hwnd, message, wParam, lParam);
}

}  // namespace

void FollowScreen(CSpriteWnd* pWnd)
{
    if (!pWnd || !pWnd->m_hWnd || FollowedWindows().count(pWnd->m_hWnd)) return;
    auto old = reinterpret_cast<WNDPROC>(SetWindowLongPtr(pWnd->m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&FollowProc)));
    if (old) FollowedWindows()[pWnd->m_hWnd] = {pWnd, old};
}

// The edges are applied in the motion's order, left before right and top
// before bottom, so that a sprite larger than the screen ends where a step
// would leave it: at the (negative) largest position, drawn nowhere.
void FitSpriteToScreen(CSpriteWnd& wnd, int cxScreen, int cyScreen)
{
    const FilmInfo& info = theApp.m_filmInfo;
    wnd.m_nMaxX = static_cast<int16_t>(cxScreen - info.cxDisplay);
    wnd.m_nMaxY = static_cast<int16_t>(cyScreen - info.cyDisplay);
    if (wnd.m_dX < 0.0) wnd.m_dX = 0.0;
    if (wnd.m_dX > wnd.m_nMaxX) wnd.m_dX = wnd.m_nMaxX;
    if (wnd.m_dY < 0.0) wnd.m_dY = 0.0;
    if (wnd.m_dY > wnd.m_nMaxY) wnd.m_dY = wnd.m_nMaxY;
    wnd.m_ptPos.x = static_cast<int16_t>(wnd.m_dX);
    wnd.m_ptPos.y = static_cast<int16_t>(wnd.m_dY);
    // Nothing is left to erase: the whole screen is black again.
    wnd.m_ptPrev = wnd.m_ptPos;
    if (!wnd.m_hScreenDC) return;
    CBrush brush(kBlack);
    RECT rc = {0, 0, static_cast<int16_t>(cxScreen + 1), static_cast<int16_t>(cyScreen + 1)};
    wnd.m_dc.FillRect(&rc, &brush);
}

}  // namespace hack
