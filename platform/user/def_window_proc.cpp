// Default message handling (user).
#include "platform/gdi/gdi.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <cstring>

// DefWindowProc (user)
// What the program relies on: WM_CLOSE destroys the window; SC_CLOSE and
// Alt+F4 close it; WM_SETCURSOR over the client area shows the class
// cursor; WM_ERASEBKGND paints the class brush; WM_SETTEXT, WM_GETTEXT and
// WM_GETTEXTLENGTH keep and give the window's text. Everything else returns
// 0 (WM_NCCREATE and WM_NCACTIVATE TRUE).
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    user::Window* w = user::FindWindow(hwnd);
    switch (msg) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lParam);
        if (w && cs && cs->lpszName) w->title = cs->lpszName;
        return TRUE;
    }
    case WM_NCACTIVATE:
        return TRUE;
    case WM_NCHITTEST: {
        if (!w) return HTNOWHERE;
        int x = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lParam)));
        int y = static_cast<int16_t>(HIWORD(static_cast<DWORD>(lParam)));
        bool inside = x >= w->x && y >= w->y && x < w->x + w->width && y < w->y + w->height;
        return inside ? HTCLIENT : HTNOWHERE;
    }
    case WM_SETCURSOR:
        if (w && LOWORD(static_cast<DWORD>(lParam)) == HTCLIENT && w->cls && w->cls->wc.hCursor) {
            SetCursor(w->cls->wc.hCursor);
            return TRUE;
        }
        return FALSE;
    case WM_ERASEBKGND: {
        if (!w || !w->cls || !w->cls->wc.hbrBackground) return 0;
        RECT rc;
        GetClientRect(hwnd, &rc);
        FillRect(reinterpret_cast<HDC>(wParam), &rc, w->cls->wc.hbrBackground);
        return 1;
    }
    case WM_SETTEXT:
        if (!w) return FALSE;
        w->title = lParam ? reinterpret_cast<LPCSTR>(lParam) : "";
        user::ControlChanged(hwnd);
        return TRUE;
    case WM_GETTEXT: {
        auto* buffer = reinterpret_cast<LPSTR>(lParam);
        if (!w || !buffer || wParam == 0) return 0;
        size_t n = std::min(w->title.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(buffer, w->title.data(), n);
        buffer[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return w ? static_cast<LRESULT>(w->title.size()) : 0;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}

// CallWindowProc (user)
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, msg, wParam, lParam) : 0;
}
