// AfxRegisterWndClass (framework).
#include "platform/framework/cwnd.h"
#include "platform/kernel/kernel.h"

#include <cstdio>
#include <deque>
#include <string>

// AfxRegisterWndClass (framework)
// The name says the values ("Afx:1:80b:..."); the same values give the
// same class.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    static std::deque<std::string> names;
    char text[128];
    std::snprintf(text, sizeof text, "Afx:%lx:%x:%lx:%lx:%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(GetModuleHandle(nullptr))),
                  nClassStyle, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hCursor)),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(static_cast<HGDIOBJ>(hbrBackground))),
                  static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hIcon)));
    for (const std::string& n : names) {
        WNDCLASS existing;
        if (n == text && GetClassInfo(GetModuleHandle(nullptr), n.c_str(), &existing)) return n.c_str();
    }
    WNDCLASS wc{};
    wc.style = nClassStyle;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = GetModuleHandle(nullptr);
    wc.hIcon = hIcon;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.lpszClassName = text;
    if (!GetClassInfo(wc.hInstance, text, nullptr)) RegisterClass(&wc);
    names.emplace_back(text);
    return names.back().c_str();
}
