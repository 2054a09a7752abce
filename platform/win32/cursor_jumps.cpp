// The cursor as the program reads and sets it on Windows: the system's own
// moves of the cursor for a change of the monitors' layout are no input.
//
// When a monitor goes or moves, the system puts the cursor on one that is
// left (removing the monitor under it; under wine also for a moment while
// the layout is being set, wherever the cursor was), and the screen window
// hears of it as a movement. The saver would end on it. The layer tells
// such a jump from a movement by the layout and the time:
//
// - a change of the cursor's position that comes with another layout than
//   the one its last position was taken under (EnumDisplayMonitors), or
//   less than kAfterChangeMs after WM_DISPLAYCHANGE, is the system's;
// - a step of at least kJumpPx in one go with the layout as it was (the
//   system may move the cursor before the process sees the new layout:
//   wine does) waits up to kAwaitChangeMs for the layout to change; if it
//   does, the step is the system's; if not, it was a movement, and the
//   program hears of it then. A hand moves a mouse in far smaller steps,
//   so movements wait only when they are that sudden; keys and buttons
//   never wait.
//
// The system's moves are no movement: the position the program reads
// (GetCursorPos) keeps its place, offset from the cursor's from then on by
// their sum, and the positions it sets (SetCursorPos) are offset back;
// real movements move it from there, so that 3 pixels after a change do
// not end the saver and 4 do. While a step waits, the program reads the
// position before it. The program's own rule (where the cursor was first
// seen, the 4 pixels) is left as it is.
#include "platform/trace/trace.h"
#include "platform/win32/scale.h"
#include "platform/win32/shim.h"

#include <cstdlib>
#include <vector>

namespace w16::cursor {

namespace {

// The shortest step of the cursor that waits for a change of the layout.
constexpr LONG kJumpPx = 64;
// How long such a step waits for the layout to change.
constexpr DWORD kAwaitChangeMs = 400;
// How long after WM_DISPLAYCHANGE the cursor's moves are the system's.
constexpr DWORD kAfterChangeMs = 250;

struct State {
    bool on = false;
    ::POINT taken{};                // the cursor's last position that the program's reads agree with
    std::vector<::RECT> layout;     // the monitors when it was taken
    LONG offsetX = 0, offsetY = 0;  // what the program's positions add to the cursor's (device pixels)
    bool changed = false;           // WM_DISPLAYCHANGE came, at changedAt
    DWORD changedAt = 0;
    bool waiting = false;  // a step waits for a change of the layout, since stepAt
    DWORD stepAt = 0;
    UINT_PTR timer = 0;
    bool message = false;  // a mouse message was held back while it waited
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

State g;

BOOL CALLBACK AddMonitor(::HMONITOR, ::HDC, ::LPRECT rect, LPARAM list)
{
    reinterpret_cast<std::vector<::RECT>*>(list)->push_back(*rect);
    return TRUE;
}

std::vector<::RECT> Layout()
{
    std::vector<::RECT> monitors;
    ::EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

bool Same(const std::vector<::RECT>& a, const std::vector<::RECT>& b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i].left != b[i].left || a[i].top != b[i].top || a[i].right != b[i].right || a[i].bottom != b[i].bottom)
            return false;
    return true;
}

bool Same(const ::POINT& a, const ::POINT& b) { return a.x == b.x && a.y == b.y; }

int Logical(LONG device) { return scale::ToLogical(device, session::Scale()); }

void StopWaiting()
{
    if (g.timer) ::KillTimer(nullptr, g.timer);
    g.timer = 0;
    g.waiting = false;
    g.message = false;
}

// The system moved the cursor from where it was taken to p: the program's
// position keeps its place.
void SystemMoved(const ::POINT& p, const std::vector<::RECT>& layout, const char* why)
{
    int dx = Logical(p.x) - Logical(g.taken.x), dy = Logical(p.y) - Logical(g.taken.y);
    g.offsetX -= p.x - g.taken.x;
    g.offsetY -= p.y - g.taken.y;
    g.taken = p;
    g.layout = layout;
    VTRACE(trace::Cursor, "CursorMovedBySystem")
        .Int("dx", dx)
        .Int("dy", dy)
        .Int("offsetX", Logical(g.offsetX))
        .Int("offsetY", Logical(g.offsetY))
        .Str("why", why);
}

void CALLBACK StepWaited(::HWND, UINT, UINT_PTR, ::DWORD);

// Whether the cursor's position p is one the program may read now (taken as
// a movement or as the system's move); false while a step waits. waited:
// the step has waited its time.
bool Observe(const ::POINT& p, bool waited = false)
{
    DWORD now = ::GetTickCount();
    std::vector<::RECT> layout = Layout();
    bool otherLayout = !Same(layout, g.layout);
    if (otherLayout) {
        g.changed = true;
        g.changedAt = now;
    }
    bool afterChange = g.changed && now - g.changedAt < kAfterChangeMs;
    if (g.waiting) {
        // The system may move the cursor more than once for one change:
        // what it did while the step waited is its too.
        if (otherLayout || (g.changed && g.changedAt - g.stepAt < kAwaitChangeMs)) {
            StopWaiting();
            SystemMoved(p, layout, "a step, then the layout changed");
            return true;
        }
        if (!waited && now - g.stepAt < kAwaitChangeMs) return false;
        VTRACE(trace::Cursor, "CursorStepWaited").Int("x", Logical(p.x)).Int("y", Logical(p.y)).Int("ms", now - g.stepAt);
        StopWaiting();
        g.taken = p;
        return true;
    }
    if (Same(p, g.taken)) {
        g.layout = layout;
        return true;
    }
    if (afterChange) {
        SystemMoved(p, layout, otherLayout ? "the layout changed" : "just after the layout changed");
        return true;
    }
    if (std::labs(p.x - g.taken.x) + std::labs(p.y - g.taken.y) >= kJumpPx) {
        g.waiting = true;
        g.stepAt = now;
        g.timer = ::SetTimer(nullptr, 0, kAwaitChangeMs, StepWaited);
        VTRACE(trace::Cursor, "CursorStepWaits").Int("x", Logical(p.x)).Int("y", Logical(p.y));
        return false;
    }
    g.taken = p;
    return true;
}

// The step waited long enough: the program hears of it as a movement (the
// mouse message held back, or one where the cursor is when the step was
// read without one, sent again, now passes), or the layout changed and it
// was the system's.
void CALLBACK StepWaited(::HWND, UINT, UINT_PTR, ::DWORD)
{
    if (!g.waiting) return;
    ::POINT p{};
    ::GetCursorPos(&p);
    WPARAM wParam = g.message ? g.wParam : 0;
    LPARAM lParam = g.message ? g.lParam : MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    Observe(p, true);
    ::HWND screen = session::ScreenWindow();
    if (screen) ::PostMessageA(screen, WM_MOUSEMOVE, wParam, lParam);
}

}  // namespace

void Start()
{
    StopWaiting();
    g = State{};
    ::GetCursorPos(&g.taken);
    g.layout = Layout();
    g.on = true;
}

void Stop()
{
    StopWaiting();
    g.on = false;
}

bool TakeMouseMove(WPARAM wParam, LPARAM lParam)
{
    if (!g.on) return true;
    ::POINT p{};
    if (!::GetCursorPos(&p) || Observe(p)) return true;
    g.message = true;
    g.wParam = wParam;
    g.lParam = lParam;
    return false;
}

void DisplayChanged()
{
    if (!g.on) return;
    g.changed = true;
    g.changedAt = ::GetTickCount();
    ::POINT p{};
    if (::GetCursorPos(&p)) Observe(p);
}

bool Read(::POINT& p)
{
    if (!::GetCursorPos(&p)) return false;
    if (!g.on) return true;
    if (!Observe(p)) p = g.taken;
    p.x += g.offsetX;
    p.y += g.offsetY;
    return true;
}

::POINT ToDesktop(::POINT p)
{
    if (g.on) {
        p.x -= g.offsetX;
        p.y -= g.offsetY;
    }
    return p;
}

void Moved()
{
    if (!g.on) return;
    StopWaiting();
    ::GetCursorPos(&g.taken);
}

}  // namespace w16::cursor
