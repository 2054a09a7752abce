// The message queue and retrieval; pacing of a loop that never waits (user).
#include "platform/gdi/gdi_object.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <deque>

namespace user {

namespace {

std::deque<MSG>& Posted()
{
    static std::deque<MSG> posted;
    return posted;
}

bool g_quit = false;
int g_quitCode = 0;
int64_t g_nextFrame = 0;
bool g_waited = true;  // GetMessage waited since the last paced idle pass

bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

void Stamp(MSG* msg)
{
    msg->time = GetTickCount();
    int x, y;
    CursorPosition(x, y);
    msg->pt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
}

bool TakePosted(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    auto& posted = Posted();
    for (auto it = posted.begin(); it != posted.end(); ++it) {
        if (filter && it->hwnd != filter) continue;
        if (!InRange(it->message, min, max)) continue;
        *msg = *it;
        if (remove) posted.erase(it);
        return true;
    }
    return false;
}

// WM_QUIT, once PostQuitMessage has asked for it.
bool TakeQuit(MSG* msg, UINT min, UINT max, bool remove)
{
    if (!g_quit || !InRange(WM_QUIT, min, max)) return false;
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(g_quitCode);
    Stamp(msg);
    if (remove) g_quit = false;
    return true;
}

// Posted messages, then WM_QUIT, then input, then timers: the order in
// which Windows hands them out.
bool Retrieve(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    CheckSignals();
    if (TakePosted(msg, filter, min, max, remove)) return true;
    backend::Get().PollInput();
    CheckSignals();
    if (TakePosted(msg, filter, min, max, remove)) return true;
    if (TakeQuit(msg, min, max, remove)) return true;
    if (TakeInput(msg, filter, min, max, remove)) return true;
    // What the input's messages sent may have posted or quit.
    if (TakePosted(msg, filter, min, max, remove)) return true;
    if (TakeQuit(msg, min, max, remove)) return true;
    return TakeTimer(msg, filter, min, max, remove);
}

}  // namespace

void PurgeWindowMessages(HWND hwnd)
{
    auto& posted = Posted();
    posted.erase(std::remove_if(posted.begin(), posted.end(), [hwnd](const MSG& m) { return m.hwnd == hwnd; }),
                 posted.end());
}

int64_t Now() { return backend::Get().NowMicros(); }

// A synchronised buffer swap: the picture of this pass is shown at the
// display's next refresh, and the pass after it starts then. Only a loop
// that never waits is held back: after a wait for a message (a timer's
// tick, input) the pass presents at once, so timers keep their periods.
// The refreshes keep their own beat: the next is one interval after the
// one this pass was due at, so that waking late, or a pass that took a
// little longer, does not slow the loop down; a pass more than an interval
// late (or one after a wait) starts the beat afresh.
void PaceIdlePass()
{
    backend::Driver& d = backend::Get();
    int rate = d.RefreshRate();
    int64_t interval = 1000000 / (rate > 0 ? rate : 60);
    int64_t now = d.NowMicros();
    bool waited = g_waited;
    g_waited = false;
    const int64_t due = g_nextFrame;
    if (!waited && due > now) {
        d.SleepUntil(due);
        now = std::max(d.NowMicros(), due);
    }
    gdi::PresentScreen();
    g_nextFrame = !waited && due > 0 && now - due < interval ? due + interval : now + interval;
}

void ResetQueue()
{
    Posted().clear();
    g_quit = false;
    g_quitCode = 0;
    g_nextFrame = 0;
    g_waited = true;
}

void ThreadQuit(int code)
{
    g_quit = true;
    g_quitCode = code;
}

}  // namespace user

// PostMessage (user)
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    bool ok = hwnd == nullptr || user::FindWindow(hwnd) != nullptr;
    VTRACE(trace::Msg, "PostMessage")
        .UInt("hwnd", user::WindowId(hwnd))
        .Str("msg", user::MessageName(msg))
        .UInt("wParam", wParam)
        .Int("lParam", lParam)
        .Bool("result", ok);
    if (!ok) return FALSE;
    MSG m{hwnd, msg, wParam, lParam, 0, {0, 0}};
    user::Stamp(&m);
    user::Posted().push_back(m);
    return TRUE;
}

// SendMessage (user)
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    user::Window* w = user::FindWindow(hwnd);
    if (trace::On(trace::Msg)) {
        trace::Event e(trace::Msg, "SendMessage");
        e.UInt("hwnd", user::WindowId(hwnd)).Str("msg", user::MessageName(msg));
        // A device context goes into the trace as its number, not its address.
        if (msg == WM_ERASEBKGND) {
            gdi::Dc* dc = gdi::FindDc(reinterpret_cast<HDC>(wParam));
            e.UInt("hdc", dc ? dc->id : 0);
        } else {
            e.UInt("wParam", wParam);
        }
    }
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, msg, wParam, lParam);
}

// PostQuitMessage (user)
// The quit message comes once no posted message is left, before input.
void PostQuitMessage(int exitCode)
{
    VTRACE(trace::Msg, "PostQuitMessage").Int("code", exitCode);
    user::ThreadQuit(exitCode);
}

// GetMessage (user)
BOOL GetMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    if (!msg) return FALSE;
    for (;;) {
        if (user::Retrieve(msg, hwnd, filterMin, filterMax, true)) {
            if (msg->message == WM_QUIT) {
                VTRACE(trace::Msg, "GetMessage").Str("msg", "WM_QUIT").Int("code", static_cast<int>(msg->wParam));
                return FALSE;
            }
            return TRUE;
        }
        gdi::PresentScreen();
        user::g_waited = true;
        backend::Get().WaitInput(user::NextTimerDue());
    }
}

// PeekMessage (user)
BOOL PeekMessage(LPMSG msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    if (!msg) return FALSE;
    return user::Retrieve(msg, hwnd, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

// DispatchMessage (user)
// WM_TIMER with a procedure in lParam goes to the procedure.
LRESULT DispatchMessage(const MSG* msg)
{
    if (!msg) return 0;
    VTRACE(trace::Msg, "DispatchMessage").UInt("hwnd", user::WindowId(msg->hwnd)).Str("msg", user::MessageName(msg->message));
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, static_cast<UINT>(msg->wParam), msg->time);
        return 0;
    }
    user::Window* w = user::FindWindow(msg->hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

// GetTickCount (user)
DWORD GetTickCount() { return static_cast<DWORD>(user::Now() / 1000); }
