// AfxRegisterWndClass (framework).
#include "platform/framework/cwnd.h"
#include "platform/kernel/kernel.h"

#include <cstdio>
#include <deque>
#include <string>

namespace {

struct Registered {
    UINT style;
    HCURSOR cursor;
    HBRUSH brush;
    HICON icon;
    std::string name;
};

std::deque<Registered>& Table()
{
    static std::deque<Registered> registered;
    return registered;
}

}  // namespace

void AfxResetWndClasses() { Table().clear(); }

// AfxRegisterWndClass (framework)
// The same values give the same class. Its name is "Afx:" with the style
// and a serial number ("Afx:80b:1"), the same in every run.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    auto& registered = Table();
    const Registered* found = nullptr;
    for (const Registered& r : registered)
        if (r.style == nClassStyle && r.cursor == hCursor && r.brush == hbrBackground && r.icon == hIcon) found = &r;
    if (!found) {
        char text[64];
        std::snprintf(text, sizeof text, "Afx:%x:%zu", nClassStyle, registered.size() + 1);
        registered.push_back({nClassStyle, hCursor, hbrBackground, hIcon, text});
        found = &registered.back();
    }
    const char* text = found->name.c_str();
    if (GetClassInfo(GetModuleHandle(nullptr), text, nullptr)) return text;
    WNDCLASS wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = text;
    RegisterClass(&wc);
    return text;
}
