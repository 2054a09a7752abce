// Timers (user).
#include "platform/trace/trace.h"
#include "platform/user/internal.h"

#include <algorithm>
#include <vector>

namespace user {

namespace {

// Windows' shortest period: a shorter one (0 included) counts as this.
constexpr UINT kMinimumPeriodMs = 10;
// Identifiers that SetTimer makes for timers without a window.
constexpr UINT kFirstThreadTimerId = 0x7F00;

struct Timer {
    HWND hwnd;
    UINT id;
    int64_t period;  // microseconds
    int64_t due;     // microseconds on the layer's clock
    TIMERPROC proc;
    bool pending;    // a WM_TIMER waits to be retrieved
};

std::vector<Timer>& Timers()
{
    static std::vector<Timer> timers;
    return timers;
}

UINT g_nextThreadId = kFirstThreadTimerId;

Timer* Find(HWND hwnd, UINT id)
{
    for (Timer& t : Timers())
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

// A timer that falls due while its WM_TIMER is still pending makes no
// second one; missed periods are dropped, not caught up. The timer keeps
// its grid: the next tick is due at the first multiple of the period
// (counted from SetTimer) after now, however late this one came.
void MarkDue(int64_t now)
{
    for (Timer& t : Timers()) {
        if (now < t.due) continue;
        if (!t.pending) {
            VTRACE(trace::Timer, "Due").UInt("hwnd", WindowId(t.hwnd)).UInt("id", t.id);
        }
        t.pending = true;
        t.due += ((now - t.due) / t.period + 1) * t.period;
    }
}

}  // namespace

bool TakeTimer(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    if (!((min == 0 && max == 0) || (WM_TIMER >= min && WM_TIMER <= max))) return false;
    MarkDue(Now());
    for (Timer& t : Timers()) {
        if (!t.pending || (filter && t.hwnd != filter)) continue;
        *msg = MSG{t.hwnd, WM_TIMER, t.id, reinterpret_cast<LPARAM>(t.proc), GetTickCount(), {0, 0}};
        int x, y;
        CursorPosition(x, y);
        msg->pt = {static_cast<int16_t>(x), static_cast<int16_t>(y)};
        if (remove) t.pending = false;
        return true;
    }
    return false;
}

int64_t NextTimerDue()
{
    int64_t next = -1;
    for (const Timer& t : Timers())
        if (next < 0 || t.due < next) next = t.due;
    return next;
}

void KillWindowTimers(HWND hwnd)
{
    auto& timers = Timers();
    timers.erase(std::remove_if(timers.begin(), timers.end(), [hwnd](const Timer& t) { return t.hwnd == hwnd; }),
                 timers.end());
}

void ResetTimers()
{
    Timers().clear();
    g_nextThreadId = kFirstThreadTimerId;
}

}  // namespace user

// SetTimer (user)
// For a window, the result is the identifier given; setting a timer that
// exists restarts it with the new period. Without a window the layer picks
// the identifier (and id is ignored).
UINT SetTimer(HWND hwnd, UINT id, UINT periodMs, TIMERPROC proc)
{
    UINT result = 0;
    if (hwnd && !user::FindWindow(hwnd)) {
        result = 0;
    } else {
        if (!hwnd) id = user::g_nextThreadId++;
        UINT period = periodMs < user::kMinimumPeriodMs ? user::kMinimumPeriodMs : periodMs;
        int64_t periodUs = static_cast<int64_t>(period) * 1000;
        int64_t due = user::Now() + periodUs;
        if (user::Timer* t = user::Find(hwnd, id)) {
            t->period = periodUs;
            t->due = due;
            t->proc = proc;
        } else {
            user::Timers().push_back({hwnd, id, periodUs, due, proc, false});
        }
        result = id;
    }
    VTRACE(trace::Timer, "SetTimer").UInt("hwnd", user::WindowId(hwnd)).UInt("id", id).UInt("period", periodMs).UInt("result", result);
    return result;
}

// KillTimer (user)
// A WM_TIMER of the timer that was not yet retrieved goes with it.
BOOL KillTimer(HWND hwnd, UINT id)
{
    auto& timers = user::Timers();
    auto it = std::find_if(timers.begin(), timers.end(), [&](const user::Timer& t) { return t.hwnd == hwnd && t.id == id; });
    bool found = it != timers.end();
    if (found) timers.erase(it);
    VTRACE(trace::Timer, "KillTimer").UInt("hwnd", user::WindowId(hwnd)).UInt("id", id).Bool("result", found);
    return found ? TRUE : FALSE;
}
