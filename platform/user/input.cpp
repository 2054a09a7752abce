// Input into messages, in Windows order; activation from the backend;
// signals (user).
#include "platform/trace/trace.h"
#include "platform/user/input.h"
#include "platform/user/internal.h"

#include "platform/gdi/screen.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <unistd.h>

namespace user {

namespace {

// Windows' double-click time and the half of SM_CXDOUBLECLK either side.
constexpr DWORD kDoubleClickMs = 500;
constexpr int kDoubleClickSlop = 2;

struct Event {
    enum class Kind { Move, Key, Button, Focus, Screen, Over } kind;
    int x = 0, y = 0;  // Move and Button: where the cursor was; Screen: its size
    int vk = 0;
    int scan = 0;
    bool down = false;
    bool repeat = false;
    Button button = Button::Left;
};

std::deque<Event>& Queue()
{
    static std::deque<Event> queue;
    return queue;
}

BYTE g_keys[256];
int g_lastX = -1, g_lastY = -1;  // where the last queued mouse move took the cursor
bool g_haveLast = false;
bool g_endRequested = false;
// Alt went down as a system key and no other system key has gone down or
// up since: only then is its release WM_SYSKEYUP (the release that opens
// a menu); after Alt+x it is WM_KEYUP.
bool g_altAlone = false;
std::atomic<int> g_signals{0};
int g_wakeRead = -1, g_wakeWrite = -1;  // the signals' self-pipe

struct LastDown {
    bool valid = false;
    Button button = Button::Left;
    DWORD time = 0;
    int x = 0, y = 0;
} g_lastDown;

bool KeyDown(int vk) { return (g_keys[vk & 0xFF] & 0x80) != 0; }

void SetKey(int vk, bool down)
{
    BYTE& k = g_keys[vk & 0xFF];
    if (down && !(k & 0x80)) k ^= 0x01;
    k = static_cast<BYTE>(down ? (k | 0x80) : (k & ~0x80));
}

int ButtonVk(Button b) { return b == Button::Left ? VK_LBUTTON : b == Button::Right ? VK_RBUTTON : VK_MBUTTON; }

WPARAM MouseKeys()
{
    WPARAM k = 0;
    if (KeyDown(VK_LBUTTON)) k |= MK_LBUTTON;
    if (KeyDown(VK_RBUTTON)) k |= MK_RBUTTON;
    if (KeyDown(VK_MBUTTON)) k |= MK_MBUTTON;
    if (KeyDown(VK_SHIFT)) k |= MK_SHIFT;
    if (KeyDown(VK_CONTROL)) k |= MK_CONTROL;
    return k;
}

UINT ButtonMessage(Button b, bool down, bool dbl)
{
    UINT base = b == Button::Left ? WM_LBUTTONDOWN : b == Button::Right ? WM_RBUTTONDOWN : WM_MBUTTONDOWN;
    return down ? (dbl ? base + 2 : base) : base + 1;
}

bool IsDoubleClick(HWND target, const Event& e)
{
    Window* w = FindWindow(target);
    if (!e.down || !w || !w->cls || !(w->cls->wc.style & CS_DBLCLKS) || !g_lastDown.valid) return false;
    return g_lastDown.button == e.button && GetTickCount() - g_lastDown.time <= kDoubleClickMs &&
           std::abs(e.x - g_lastDown.x) <= kDoubleClickSlop && std::abs(e.y - g_lastDown.y) <= kDoubleClickSlop;
}

// Alt makes system keys, unless Ctrl is down too; F10 always does. Alt's
// own release is one only while it went alone (g_altAlone).
bool IsSystemKey(const Event& e)
{
    if (e.vk == VK_MENU && !e.down) return KeyDown(VK_MENU) && g_altAlone;
    bool alt = KeyDown(VK_MENU) || (e.vk == VK_MENU && e.down);
    return e.vk == VK_F10 || (alt && !KeyDown(VK_CONTROL));
}

// After a key message has been taken from the queue.
void NoteSystemKey(const Event& e, bool sys)
{
    if (e.vk == VK_MENU) g_altAlone = e.down && sys;
    else if (sys) g_altAlone = false;
}

bool InRange(UINT message, UINT min, UINT max) { return (min == 0 && max == 0) || (message >= min && message <= max); }

void Push(const Event& e)
{
    auto& q = Queue();
    bool coalesces = e.kind == Event::Kind::Move || e.kind == Event::Kind::Screen;
    if (coalesces && !q.empty() && q.back().kind == e.kind) {
        q.back() = e;  // mouse moves coalesce, as in Windows' input queue; so do sizes
        return;
    }
    q.push_back(e);
}

// Only what is safe in a signal handler: the count and one byte into the
// pipe (a full pipe already wakes the loop).
void OnSignal(int)
{
    int saved = errno;
    g_signals.fetch_add(1);
    if (g_wakeWrite >= 0) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = write(g_wakeWrite, &byte, 1);
    }
    errno = saved;
}

// The screen's new size, then WM_DISPLAYCHANGE to every top-level window.
void ApplyScreenSize(int width, int height)
{
    gdi::Surface& s = gdi::Screen();
    if (s.width == width && s.height == height) return;
    gdi::ResizeScreen(width, height);
    LPARAM size = MAKELPARAM(static_cast<WORD>(gdi::Screen().width), static_cast<WORD>(gdi::Screen().height));
    for (HWND hwnd : TopLevelWindows()) SendMessage(hwnd, WM_DISPLAYCHANGE, 32, size);
}

}  // namespace

void InputMouseMove(int x, int y, bool inPlace)
{
    ClampToDesktop(x, y);
    if (!inPlace && g_haveLast && x == g_lastX && y == g_lastY) return;
    SetLastCursorPos(x, y);
    Event e{Event::Kind::Move};
    e.x = x;
    e.y = y;
    Push(e);
}

void InputCursorOver() { Push(Event{Event::Kind::Over}); }

void InputKey(int vk, bool down, bool repeat, int scan)
{
    Event e{Event::Kind::Key};
    e.vk = vk & 0xFF;
    e.down = down;
    e.repeat = repeat;
    e.scan = scan;
    Push(e);
}

void InputButton(Button button, bool down)
{
    Event e{Event::Kind::Button};
    CursorPosition(e.x, e.y);
    e.button = button;
    e.down = down;
    Push(e);
}

void InputFocus(bool gained)
{
    Event e{Event::Kind::Focus};
    e.down = gained;
    Push(e);
}

void InputScreenSize(int width, int height)
{
    Event e{Event::Kind::Screen};
    e.x = width < 1 ? 1 : width;
    e.y = height < 1 ? 1 : height;
    Push(e);
}

void CursorOverChanged()
{
    if (!backend::Get().CursorKnown()) return;
    Event e{Event::Kind::Move};
    CursorPosition(e.x, e.y);
    SetLastCursorPos(e.x, e.y);
    Push(e);
}

void SetLastCursorPos(int x, int y)
{
    g_lastX = x;
    g_lastY = y;
    g_haveLast = true;
}

bool TakeInput(MSG* msg, HWND filter, UINT min, UINT max, bool remove)
{
    auto& q = Queue();
    while (!q.empty()) {
        Event e = q.front();
        if (e.kind == Event::Kind::Focus) {
            q.pop_front();
            ApplyFocusChange(e.down);
            continue;
        }
        if (e.kind == Event::Kind::Screen) {
            q.pop_front();
            ApplyScreenSize(e.x, e.y);
            continue;
        }
        if (e.kind == Event::Kind::Over) {
            q.pop_front();
            if (HWND target = TopLevelWindow())
                SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
            continue;
        }
        if (e.kind == Event::Kind::Key) {
            HWND target = GetFocus();
            bool sys = IsSystemKey(e);
            if (!target) {
                q.pop_front();
                NoteSystemKey(e, sys);
                SetKey(e.vk, e.down);
                continue;
            }
            UINT message = e.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
            if ((filter && target != filter) || !InRange(message, min, max)) return false;
            bool alt = e.vk == VK_MENU ? e.down : KeyDown(VK_MENU);  // Alt held as the key goes
            bool wasDown = KeyDown(e.vk) || e.repeat;
            DWORD lp = 1u | (static_cast<DWORD>(e.scan & 0xFF) << 16);
            if (alt && sys) lp |= 1u << 29;
            if (!e.down || wasDown) lp |= 1u << 30;
            if (!e.down) lp |= 1u << 31;
            *msg = MSG{target, message, static_cast<WPARAM>(e.vk), static_cast<LPARAM>(lp), GetTickCount(), {0, 0}};
            int cx, cy;
            CursorPosition(cx, cy);
            msg->pt = {static_cast<int16_t>(cx), static_cast<int16_t>(cy)};
            if (!remove) return true;
            q.pop_front();
            NoteSystemKey(e, sys);
            SetKey(e.vk, e.down);
            return true;
        }
        // Mouse: the window under the cursor, after WM_NCHITTEST and
        // WM_SETCURSOR. Over a monitor that the backend covers, the active
        // top-level window takes it, as if it had captured the mouse (its
        // client coordinates then lie outside it). Elsewhere over no window
        // of the program, the input is lost.
        HWND target = WindowFromScreenPoint(e.x, e.y);
        if (!target && OnOtherMonitor(e.x, e.y)) target = TopLevelWindow();
        if (!target) {
            q.pop_front();
            if (e.kind == Event::Kind::Button) SetKey(ButtonVk(e.button), e.down);
            continue;
        }
        bool dbl = e.kind == Event::Kind::Button && IsDoubleClick(target, e);
        UINT message = e.kind == Event::Kind::Move ? WM_MOUSEMOVE : ButtonMessage(e.button, e.down, dbl);
        if ((filter && target != filter) || !InRange(message, min, max)) return false;
        if (remove) {
            q.pop_front();
            LRESULT hit = SendMessage(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(e.x), static_cast<WORD>(e.y)));
            SendMessage(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
            if (e.kind == Event::Kind::Button) {
                SetKey(ButtonVk(e.button), e.down);
                if (e.down) g_lastDown = dbl ? LastDown{} : LastDown{true, e.button, GetTickCount(), e.x, e.y};
            }
        }
        Window* w = FindWindow(target);
        if (!w) continue;  // the window went while it handled WM_SETCURSOR
        *msg = MSG{target, message, MouseKeys(), MAKELPARAM(static_cast<WORD>(e.x - w->x), static_cast<WORD>(e.y - w->y)),
                   GetTickCount(), {static_cast<int16_t>(e.x), static_cast<int16_t>(e.y)}};
        return true;
    }
    return false;
}

void RequestEnd()
{
    HWND top = TopLevelWindow();
    VTRACE(trace::Msg, "RequestEnd").UInt("hwnd", WindowId(top));
    if (top) PostMessage(top, WM_CLOSE, 0, 0);
    else ThreadQuit(0);
}

void NothingToWaitFor()
{
    VTRACE(trace::Msg, "NothingToWaitFor").Bool("again", g_endRequested);
    if (!g_endRequested) {
        g_endRequested = true;
        RequestEnd();
    } else {
        ThreadQuit(0);
    }
}

void DrainSignalPipe()
{
    if (g_wakeRead < 0) return;
    char bytes[64];
    while (read(g_wakeRead, bytes, sizeof bytes) > 0) {
    }
}

// The loop checks on every turn: without a signal that costs no system
// call. The handler counts before it writes its byte, so a byte always
// follows a count; the pipe is emptied before the count is taken, and a
// signal in between leaves its byte for the next wait, which returns at
// once and empties it.
void CheckSignals()
{
    if (g_signals.load() == 0) return;
    DrainSignalPipe();
    int n = g_signals.exchange(0);
    if (n == 0) return;
    VTRACE(trace::Msg, "Signal").Int("count", n);
    RequestEnd();
}

void InstallSignalHandlers()
{
    if (g_wakeRead < 0) {
        int fds[2];
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
            g_wakeRead = fds[0];
            g_wakeWrite = fds[1];
        }
    }
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

int SignalFd() { return g_wakeRead; }

bool SignalPending() { return g_signals.load() != 0; }

void ResetInput()
{
    Queue().clear();
    for (BYTE& k : g_keys) k = 0;
    g_haveLast = false;
    g_lastX = g_lastY = -1;
    g_endRequested = false;
    g_altAlone = false;
    g_lastDown = {};
    g_signals.store(0);
}

}  // namespace user

// GetKeyState (user)
int16_t GetKeyState(int vk)
{
    BYTE k = user::g_keys[vk & 0xFF];
    return static_cast<int16_t>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}
