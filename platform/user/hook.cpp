// Hooks: the computer-based-training hook's word on each new window (user).
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <vector>

namespace user {

namespace {

struct Hook {
    HHOOK handle;
    HOOKPROC proc;
};

// Newest first: the order in which the hooks are called.
std::vector<Hook>& Hooks()
{
    static std::vector<Hook> hooks;
    return hooks;
}

uintptr_t g_nextHook = 0;

// The hook after this one in the chain, NULL at its end.
const Hook* NextAfter(HHOOK hook)
{
    auto& hooks = Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const Hook& h) { return h.handle == hook; });
    if (it == hooks.end() || ++it == hooks.end()) return nullptr;
    return &*it;
}

}  // namespace

LRESULT CallCbtCreateHooks(HWND hwnd, CBT_CREATEWND* create)
{
    if (Hooks().empty()) return 0;
    // A copy: a hook may unhook itself (or others) while it runs.
    Hook first = Hooks().front();
    return first.proc(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(create));
}

void ResetHooks()
{
    Hooks().clear();
    g_nextHook = 0;
}

}  // namespace user

// GetCurrentThreadId (kernel)
DWORD GetCurrentThreadId() { return 1; }

// SetWindowsHookEx (user)
HHOOK SetWindowsHookEx(int idHook, HOOKPROC proc, HINSTANCE hMod, DWORD threadId)
{
    if (idHook != WH_CBT || !proc || hMod || (threadId != 0 && threadId != GetCurrentThreadId())) {
        VTRACE(trace::Window, "SetWindowsHookEx").Int("id", idHook).Str("warn", "only WH_CBT hooks of this thread");
        return nullptr;
    }
    HHOOK handle = reinterpret_cast<HHOOK>(++user::g_nextHook);
    user::Hooks().insert(user::Hooks().begin(), {handle, proc});
    return handle;
}

// UnhookWindowsHookEx (user)
BOOL UnhookWindowsHookEx(HHOOK hook)
{
    auto& hooks = user::Hooks();
    auto it = std::find_if(hooks.begin(), hooks.end(), [&](const user::Hook& h) { return h.handle == hook; });
    if (it == hooks.end()) return FALSE;
    hooks.erase(it);
    return TRUE;
}

// CallNextHookEx (user)
// The end of the chain answers 0: the window is made.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    const user::Hook* next = user::NextAfter(hook);
    if (!next) return 0;
    HOOKPROC proc = next->proc;
    return proc(code, wParam, lParam);
}
