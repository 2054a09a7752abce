// Window classes (user).
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <deque>
#include <strings.h>

namespace user {

namespace {

// A deque keeps the classes where they are, so windows can point at them.
std::deque<WindowClass>& Classes()
{
    static std::deque<WindowClass> classes;
    return classes;
}

}  // namespace

const WindowClass* FindClass(LPCSTR name)
{
    if (!name) return nullptr;
    auto& classes = Classes();
    if (IS_INTRESOURCE(name)) {
        size_t atom = reinterpret_cast<uintptr_t>(name);
        return atom >= 1 && atom <= classes.size() ? &classes[atom - 1] : nullptr;
    }
    for (const WindowClass& c : classes)
        if (strcasecmp(c.name.c_str(), name) == 0) return &c;
    return SystemClass(name);
}

void ResetClasses() { Classes().clear(); }

}  // namespace user

// RegisterClass (user)
// The atom is the class's position in the table, from 1.
ATOM RegisterClass(const WNDCLASS* wc)
{
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || user::FindClass(wc->lpszClassName)) {
        VTRACE(trace::Window, "RegisterClass").Str("class", wc && wc->lpszClassName && !IS_INTRESOURCE(wc->lpszClassName) ? wc->lpszClassName : "").UInt("result", 0);
        return 0;
    }
    auto& classes = user::Classes();
    classes.push_back({wc->lpszClassName, *wc});
    user::WindowClass& c = classes.back();
    c.wc.lpszClassName = c.name.c_str();
    c.wc.lpszMenuName = nullptr;
    ATOM atom = static_cast<ATOM>(classes.size());
    VTRACE(trace::Window, "RegisterClass").Str("class", c.name).UInt("style", wc->style).UInt("result", atom);
    return atom;
}

// GetClassInfo (user)
BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc)
{
    const user::WindowClass* c = user::FindClass(className);
    if (!c) return FALSE;
    if (wc) *wc = c->wc;
    return TRUE;
}
