// The SDL driver.
#include "platform/backend/sdl/sdl_driver.h"
#include "platform/backend/backend.h"
#include "platform/backend/sdl/key_map.h"
#include "platform/backend/sdl/sdl_backend.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <thread>
#include <vector>

namespace sdl {

namespace {

// On X11 a wait lasts until its deadline (the next timer), or for ever
// without one: a signal wakes it at once, as the layer's self-pipe is
// watched beside the X connections, so the saver wakes only for its timer.
// Elsewhere SDL's own wait does not see a signal, and waits are cut into
// pieces of at most this.
constexpr int kMaxWaitMs = 100;
// SDL does some of its work as time passes (focus changes held back after a
// change of video mode, for one), in its pump: it is pumped at least this
// often while the loop turns, whether or not input came.
constexpr int64_t kPumpEveryUs = 1000000;
// The loop asks for input several times a turn; connections found quiet
// this recently are not asked again (a system call each): input waits at
// most this long longer to be seen, and never across a wait, which polls
// them itself.
constexpr int64_t kQuietUs = 1000;

Options g_options;
std::string g_problem;

// Milliseconds to wait until the deadline (-1: none), bounded or not; -1
// for no end.
int WaitMs(int64_t deadline, int64_t now, bool bounded)
{
    if (deadline < 0) return bounded ? kMaxWaitMs : -1;
    int64_t ms = (deadline - now + 999) / 1000;
    return static_cast<int>(std::clamp<int64_t>(ms, 0, bounded ? kMaxWaitMs : INT32_MAX));
}

SDL_SystemCursor SystemCursorOf(int id)
{
    switch (id) {
    case 32513: return SDL_SYSTEM_CURSOR_IBEAM;
    case 32514: return SDL_SYSTEM_CURSOR_WAIT;
    case 32515: return SDL_SYSTEM_CURSOR_CROSSHAIR;
    default: return SDL_SYSTEM_CURSOR_ARROW;
    }
}

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

std::string Quoted(const char* name) { return std::string(name) + "=\"" + std::getenv(name) + "\""; }

// Why no driver that shows anything could start, from what SDL tries: X11
// at $DISPLAY, then Wayland at $WAYLAND_DISPLAY.
std::string NoDisplayReason()
{
    bool x = IsSet("DISPLAY"), wayland = IsSet("WAYLAND_DISPLAY");
    if (!x && !wayland) return "neither DISPLAY nor WAYLAND_DISPLAY is set";
    std::string why = x ? "no X server answers at " + Quoted("DISPLAY") : "DISPLAY is not set";
    why += wayland ? ", and no Wayland compositor at " + Quoted("WAYLAND_DISPLAY") : ", and WAYLAND_DISPLAY is not set";
    return why;
}

}  // namespace

void SetOptions(const Options& options) { g_options = options; }
const Options& GetOptions() { return g_options; }
const std::string& StartProblem() { return g_problem; }

// The null driver takes over, and the run ends at the first turn of the
// loop.
bool SdlDriver::Fail(const std::string& problem)
{
    // The saver's own full-screen window has nowhere to go.
    if (m_target == Target::FullScreen) backend::CannotOpenDisplay(problem);
    m_failed = true;
    g_problem = problem;
    HeadlessDriver::Start();
    return false;
}

bool SdlDriver::Start()
{
    m_start = std::chrono::steady_clock::now();
    m_target = g_options.target;
    g_problem.clear();
    // Another program's window is an X window.
    if (m_target == Target::Foreign) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    // A screen saver must leave the system's own idle handling and display
    // power saving alone; SDL would hold them off.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Signals are the layer's (they close the top-level window).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // Wayland finds its socket in $XDG_RUNTIME_DIR (unless $WAYLAND_DISPLAY
    // is a full path); without it SDL's Wayland driver cannot connect, and
    // libwayland would say so on standard error: only X11 is tried then.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (!asked && !IsSet("XDG_RUNTIME_DIR") && !(wayland && wayland[0] == '/')) {
        if (!IsSet("DISPLAY")) {
            VTRACE(trace::Window, "SDL_Init").Str("warn", "no display").Bool("result", false);
            return Fail(NoDisplayReason());
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        VTRACE(trace::Window, "SDL_Init").Str("warn", SDL_GetError()).Bool("result", false);
        return Fail(asked ? std::string("SDL cannot start: ") + SDL_GetError() : NoDisplayReason());
    }
    // Without a display SDL falls back to drivers that show nothing; a
    // screen saver then has nothing to do (unless such a driver was asked
    // for by name).
    const char* driver = SDL_GetCurrentVideoDriver();
    bool shows = driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    if (!shows && !(driver && asked && std::strcmp(asked, driver) == 0)) {
        VTRACE(trace::Window, "SDL_Init").Str("driver", driver ? driver : "").Str("warn", "no display").Bool("result", false);
        SDL_Quit();
        return Fail(NoDisplayReason());
    }
    m_x11 = driver && std::strcmp(driver, "x11") == 0;
    m_wayland = driver && std::strcmp(driver, "wayland") == 0;
    // On X11 the window surface then goes to the X server directly, without
    // OpenGL. Elsewhere the surface needs SDL's accelerated path: on
    // Wayland, with the hint, there is no surface (and so no window and no
    // input). The hint is read when the first surface is made.
    if (m_x11) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    std::string problem;
    if (!ReadLayout(problem)) {
        SDL_Quit();
        return Fail(problem);
    }
    switch (m_target) {
    case Target::FullScreen:
        // The system's own view of the monitors, to follow their changes.
        if (m_x11) m_desktop.Open();
        if (m_wayland) m_outputs.Open();
        m_seen = SystemMonitors();
        break;
    case Target::Window:
        m_w = std::max(g_options.width, 1);
        m_h = std::max(g_options.height, 1);
        m_others.clear();
        break;
    case Target::Foreign: {
        if (!m_x11 || !m_foreign.Open(g_options.window, problem)) {
            SDL_Quit();
            return Fail(m_x11 ? problem : "another program's window needs X11");
        }
        m_others.clear();
        if (g_options.screenPart) m_desktop.Open();
        backend::Rect part = ScreenPart();
        m_partX = part.left;
        m_partY = part.top;
        m_w = part.right - part.left;
        m_h = part.bottom - part.top;
        break;
    }
    }
    if (m_target != Target::FullScreen) m_x = m_y = 0;
    m_lastX = m_w / 2;
    m_lastY = m_h / 2;
    // On X11 the pointer is always known; elsewhere once it has been seen.
    m_pointerKnown = m_target != Target::FullScreen || m_desktop.IsOpen();
    m_pointerStale = true;
    int gx = 0, gy = 0;
    if (m_target == Target::FullScreen && m_desktop.Pointer(gx, gy)) {
        m_lastX = gx - m_x;
        m_lastY = gy - m_y;
    }
    width = m_w;
    height = m_h;
    VTRACE(trace::Window, "SDL_Init")
        .Str("driver", driver ? driver : "")
        .Int("w", m_w)
        .Int("h", m_h)
        .Int("refresh", m_refresh)
        .Int("monitors", static_cast<int>(m_others.size()) + 1);
    return true;
}

void SdlDriver::Stop()
{
    if (!m_failed) {
        DestroyWindows();
        FreeCursors();
        m_foreign.Close();
        m_desktop.Close();
        m_outputs.Close();
        SDL_Quit();
    }
    HeadlessDriver::Stop();
}

void SdlDriver::FreeCursors()
{
    for (auto& [shape, cursor] : m_cursors) SDL_FreeCursor(cursor);
    m_cursors.clear();
}

void SdlDriver::ScreenSize(int& w, int& h)
{
    if (m_failed) return HeadlessDriver::ScreenSize(w, h);
    w = m_w;
    h = m_h;
}

int SdlDriver::RefreshRate() { return m_failed ? HeadlessDriver::RefreshRate() : m_refresh; }

// Only the rectangles given are copied and shown: on X11 by the backend
// itself, without waiting for the server (x11_present.h); on Wayland into a
// picture of our own (wayland_surface.h); elsewhere into SDL's window
// surface.
void SdlDriver::Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count)
{
    if (m_failed || !m_window) return;
    // The layer's screen as it is, which takes a new size of the window
    // only when the queue reaches it.
    const gdi::Surface& screen = gdi::Screen();
    if (m_present.IsOpen()) {
        lastRects = m_present.Present(pixels, stride, screen.width, screen.height, m_partX, m_partY, rects, count);
        presents++;
        return;
    }
    if (m_picture) {
        if (m_picture->Present(pixels, stride, screen.width, screen.height, rects, count)) {
            presents++;
            lastRects = count;
        }
        return;
    }
    SDL_Surface* s = SDL_GetWindowSurface(m_window);
    if (!s) return;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    std::vector<SDL_Rect> shown;
    shown.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        // The screen lies at (m_partX, m_partY) of the window.
        const backend::Rect& r = rects[i];
        int l = std::max(r.left, -m_partX), t = std::max(r.top, -m_partY);
        int rr = std::min(r.right, s->w - m_partX), b = std::min(r.bottom, s->h - m_partY);
        if (l >= rr || t >= b) continue;
        const uint32_t* src = pixels + static_cast<size_t>(t) * static_cast<size_t>(stride) + l;
        auto* dst = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(t + m_partY) * static_cast<size_t>(s->pitch) +
                    static_cast<size_t>(l + m_partX) * s->format->BytesPerPixel;
        SDL_ConvertPixels(rr - l, b - t, SDL_PIXELFORMAT_RGB888, src, stride * 4, s->format->format, dst, s->pitch);
        shown.push_back({l + m_partX, t + m_partY, rr - l, b - t});
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(m_window, shown.data(), static_cast<int>(shown.size()));
    presents++;
    lastRects = static_cast<int>(shown.size());
}

void SdlDriver::SetIcon(SDL_Window* window)
{
    if (!m_icon || m_icon->width <= 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(m_icon->argb.data()), m_icon->width,
                                                           m_icon->height, 32, m_icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

void SdlDriver::TopLevelShown(const backend::WindowInfo& info)
{
    if (m_failed) return HeadlessDriver::TopLevelShown(info);
    if (m_window) return;
    m_title = info.title ? info.title : "";
    m_icon = info.icon;
    MakeWindows();
}

// Full screen: the covers first, then a borderless window over the
// program's monitor, at its pixel size, without a change of video mode; it
// is made last, so that it has the keyboard where the newest window gets
// it. Window: an ordinary one. Foreign: SDL takes our child inside the
// other program's window, and SDL's own connection then takes nothing of
// the child's input, whatever SDL chose.
void SdlDriver::MakeWindows()
{
    unsigned long child = 0;
    switch (m_target) {
    case Target::FullScreen:
        MakeCovers();
        m_window = SDL_CreateWindow(m_title.c_str(), m_x, m_y, m_w, m_h,
                                    SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        break;
    case Target::Window: {
        const std::string& title = g_options.title.empty() ? m_title : g_options.title;
        m_window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, m_w, m_h,
                                    SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
        break;
    }
    case Target::Foreign:
        child = m_foreign.MakeChild();
        if (child) m_window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(child));
        break;
    }
    if (!m_window) {
        VTRACE(trace::Window, "SDL_CreateWindow").Str("warn", SDL_GetError()).Bool("result", false);
        DestroyCovers();
        if (m_target == Target::Foreign) user::RequestEnd();
        return;
    }
    m_connection = SdlConnectionOf(m_window);
    std::string why;
    if (m_x11 && !m_present.Open(m_window, why)) {
        VTRACE(trace::Window, "X11Present").Str("warn", why).Bool("result", false);
    }
    if (m_wayland) {
        m_picture = std::make_unique<WaylandSurface>();
        if (!m_picture->Attach(m_window)) m_picture.reset();
    }
    if (m_target == Target::Foreign) {
        SelectStructureOnly(m_connection, child);
        ClearForeign();
    } else {
        SetIcon(m_window);
    }
    if (m_target == Target::FullScreen) SDL_RaiseWindow(m_window);
    m_focused = false;
    windowShown = true;
    // The new window shows nothing of its own: the whole screen goes to it
    // at the next present.
    gdi::MarkDirty({0, 0, m_w, m_h});
    VTRACE(trace::Window, m_target == Target::Foreign ? "SDL_CreateWindowFrom" : "SDL_CreateWindow")
        .Int("x", m_x)
        .Int("y", m_y)
        .Int("w", m_w)
        .Int("h", m_h)
        .UInt("xwindow", child);
}

void SdlDriver::DestroyWindows()
{
    DestroyCovers();
    m_present.Close();
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_picture.reset();
    m_connection = {};
    m_foreign.DestroyChild();
}

void SdlDriver::TopLevelHidden()
{
    if (m_failed) return HeadlessDriver::TopLevelHidden();
    DestroyWindows();
    windowShown = false;
}

int64_t SdlDriver::NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start).count();
}

// Between waits the loop asks for input on every turn; on X11 SDL's events
// are pumped only when something is there to take (each pump reads every
// connection, several system calls), and the wait itself pumps before it
// sleeps.
void SdlDriver::PollInput()
{
    if (m_failed) {
        if (!m_endSent) {
            m_endSent = true;
            user::RequestEnd();
        }
        return;
    }
    if (!PumpDue() && !InputWaiting(NowMicros() - m_quietAt >= kQuietUs)) return;
    TakeInput();
}

bool SdlDriver::PumpDue() { return !m_x11 || !m_connection.display || NowMicros() - m_pumped >= kPumpEveryUs; }

void SdlDriver::TakeInput()
{
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    AfterEvents();
    HandleForeign();
    m_pumped = m_quietAt = NowMicros();
}

// SDL's queue and what the X connections hold already, then, if asked,
// whether any of them can be read: one system call.
bool SdlDriver::InputWaiting(bool poll)
{
    if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT)) return true;
    bool queued = FlushAndCheck(m_connection);
    queued = m_foreign.FlushAndCheck() || queued;
    queued = m_desktop.FlushAndCheck() || queued;
    if (queued) return true;
    if (!poll) return false;
    pollfd fds[3];
    nfds_t n = 0;
    for (int fd : {m_connection.fd, m_foreign.Fd(), m_desktop.Fd()})
        if (fd >= 0) fds[n++] = {fd, POLLIN, 0};
    if (::poll(fds, n, 0) != 0) return true;
    m_quietAt = NowMicros();
    return false;
}

// On X11: poll on SDL's connection, ours to the other program's window and
// the layer's signal pipe, after taking what is there already (there is
// nothing when SDL's queue is empty and the connections hold nothing and
// cannot be read); the input is taken after the poll only when it found
// something. Elsewhere SDL's own
// wait, which a signal does not cut short.
bool SdlDriver::Wait(int ms)
{
    SDL_Event e;
    // What can be read wakes the poll below at once.
    if ((PumpDue() || InputWaiting(false)) && SDL_PollEvent(&e)) {
        Handle(e);
        TakeInput();
        return true;
    }
    if (!m_x11) {
        if (SDL_WaitEventTimeout(&e, ms)) {
            Handle(e);
            TakeInput();
        }
        return true;
    }
    bool queued = FlushAndCheck(m_connection);
    queued = m_foreign.FlushAndCheck() || queued;
    queued = m_desktop.FlushAndCheck() || queued;
    pollfd fds[4];
    nfds_t n = 0;
    int signalFd = user::SignalFd();
    if (signalFd >= 0) fds[n++] = {signalFd, POLLIN, 0};
    if (m_connection.fd >= 0) fds[n++] = {m_connection.fd, POLLIN, 0};
    if (m_foreign.Fd() >= 0) fds[n++] = {m_foreign.Fd(), POLLIN, 0};
    if (m_desktop.Fd() >= 0) fds[n++] = {m_desktop.Fd(), POLLIN, 0};
    int ready = poll(fds, n, queued ? 0 : ms);
    bool signalled = ready > 0 && signalFd >= 0 && (fds[0].revents & POLLIN);
    if (signalled) user::DrainSignalPipe();
    if (ready != 0 || queued) TakeInput();
    else m_quietAt = NowMicros();
    return !signalled;
}

void SdlDriver::WaitInput(int64_t deadline)
{
    if (m_failed) {
        user::NothingToWaitFor();
        return;
    }
    Wait(WaitMs(deadline, NowMicros(), !m_x11));
}

// A signal ends the sleep early: the loop then handles it at once.
void SdlDriver::SleepUntil(int64_t deadline)
{
    if (m_failed) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::max<int64_t>(deadline - NowMicros(), 0)));
        return;
    }
    for (int64_t now = NowMicros(); now < deadline; now = NowMicros())
        if (!Wait(std::max(WaitMs(deadline, now, !m_x11), 1))) return;
}

// The window the program draws into has a new size: the screen follows.
void SdlDriver::ScreenChanged(int width, int height)
{
    m_w = width;
    m_h = height;
    user::InputScreenSize(width, height);
}

void SdlDriver::HandleForeign()
{
    if (m_target != Target::Foreign) return;
    ForeignWindow::Changes c = m_foreign.TakeEvents();
    if (c.gone) {
        if (!m_endSent) {
            m_endSent = true;
            user::RequestEnd();
        }
        m_present.Close();
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
        m_connection = {};
        return;
    }
    bool monitors = m_desktop.TakeEvents();
    if (g_options.screenPart && m_desktop.IsOpen() && (c.moved || c.resized || monitors)) UpdateScreenPart();
    else if (c.resized) ScreenChanged(m_foreign.Width(), m_foreign.Height());
}

// Full screen on X11: where the X server has the pointer (SDL's own global
// position follows only the server's raw motion events, which pointers
// moved through XTest, as by xdotool, do not always make). It is asked
// again only after something of the pointer's reached our windows (a
// motion, a button, a crossing), a warp or a new layout: our windows cover
// every monitor, so the pointer moves nowhere without telling them, and
// each message's stamp of the position then costs no round trip to the
// server. Elsewhere the last position seen in the motion events of our
// windows or set by a warp: on Wayland there is no global pointer.
void SdlDriver::CursorPos(int& x, int& y)
{
    if (m_failed) return HeadlessDriver::CursorPos(x, y);
    int gx = 0, gy = 0;
    if (m_target == Target::FullScreen && m_pointerStale && m_desktop.Pointer(gx, gy)) {
        m_lastX = gx - m_x;
        m_lastY = gy - m_y;
    }
    m_pointerStale = false;
    x = m_lastX;
    y = m_lastY;
}

bool SdlDriver::CursorKnown() { return m_failed || m_pointerKnown; }

// Outside full screen the pointer is the user's and is never moved. On
// Wayland no program may move it: the position is noted as set, and the
// next motion tells the real one.
void SdlDriver::WarpCursor(int x, int y)
{
    if (m_failed) return HeadlessDriver::WarpCursor(x, y);
    if (m_target == Target::FullScreen && m_x11) SDL_WarpMouseGlobal(x + m_x, y + m_y);
    m_pointerStale = true;
    m_lastX = x;
    m_lastY = y;
}

SDL_Cursor* SdlDriver::CursorFor(const backend::CursorShape* shape)
{
    auto it = m_cursors.find(shape);
    if (it != m_cursors.end()) return it->second;
    SDL_Cursor* c = nullptr;
    if (shape->systemId) {
        c = SDL_CreateSystemCursor(SystemCursorOf(shape->systemId));
    } else if (shape->width > 0 && shape->height > 0) {
        // Windows' AND/XOR masks to SDL's data/mask: mask = not AND,
        // data = not (AND xor XOR); SDL rows are a whole number of bytes.
        int w = (shape->width + 7) / 8 * 8, h = shape->height;
        size_t srcRow = static_cast<size_t>((shape->width + 15) / 16 * 2), dstRow = static_cast<size_t>(w / 8);
        std::vector<Uint8> data(dstRow * static_cast<size_t>(h)), mask(dstRow * static_cast<size_t>(h));
        for (int y = 0; y < h; y++)
            for (size_t b = 0; b < dstRow; b++) {
                size_t i = static_cast<size_t>(y) * srcRow + b;
                uint8_t a = shape->andMask[i], x = shape->xorMask[i];
                mask[static_cast<size_t>(y) * dstRow + b] = static_cast<Uint8>(~a);
                data[static_cast<size_t>(y) * dstRow + b] = static_cast<Uint8>(~(a ^ x));
            }
        c = SDL_CreateCursor(data.data(), mask.data(), w, h, shape->hotX, shape->hotY);
    }
    m_cursors[shape] = c;
    return c;
}

// Outside full screen the cursor is left as the window's owner set it.
void SdlDriver::ShowCursorShape(const backend::CursorShape* shape)
{
    if (m_failed) return HeadlessDriver::ShowCursorShape(shape);
    cursorVisible = shape != nullptr;
    m_shape = shape;
    m_shapeSet = true;
    if (m_target != Target::FullScreen) return;
    if (!shape) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    if (SDL_Cursor* c = CursorFor(shape)) SDL_SetCursor(c);
    SDL_ShowCursor(SDL_ENABLE);
}

void SdlDriver::Handle(const SDL_Event& e)
{
    if (e.type == SDL_QUIT) {
        user::RequestEnd();
        return;
    }
    if (e.type == SDL_DISPLAYEVENT) {
        m_checkMonitors = true;
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        m_pointerStale = true;  // the pointer may have come or gone
        if (Cover* c = CoverOf(e.window.windowID)) {
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SHOWN ||
                e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                PaintCover(*c);
            return;
        }
        switch (e.window.event) {
        // The window shows nothing of its own after these: all of it again.
        case SDL_WINDOWEVENT_EXPOSED: gdi::MarkDirty({0, 0, m_w, m_h}); break;
        // A window of its own takes the size the user gives it; on Wayland
        // the compositor sizes the full-screen window to its output's.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if ((m_target == Target::Window || (m_target == Target::FullScreen && m_wayland)) &&
                (e.window.data1 != m_w || e.window.data2 != m_h))
                ScreenChanged(std::max(e.window.data1, 1), std::max(e.window.data2, 1));
            gdi::MarkDirty({0, 0, m_w, m_h});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            if (m_target == Target::Window) user::RequestEnd();
            break;
        default: break;
        }
        return;
    }
    if (m_target != Target::FullScreen) {
        // A window of its own ends with q or Escape, as such windows do; the
        // program sees none of the input.
        if (m_target == Target::Window && e.type == SDL_KEYDOWN &&
            (e.key.keysym.sym == SDLK_q || e.key.keysym.sym == SDLK_ESCAPE))
            user::RequestEnd();
        return;
    }
    HandleInput(e);
}

// Input on any of our windows is the program's. On X11 the pointer's
// position is the server's (asked after the batch, or at a button): the
// events' own positions are relative to the window they came to, which
// crossings between windows report for the window left. Elsewhere (or
// without a connection of our own) the event's position in its window,
// plus the window's place.
void SdlDriver::HandleInput(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        int ox = 0, oy = 0;
        if (m_desktop.IsOpen()) {
            m_motion = true;
            m_pointerStale = true;
        } else if (WindowOrigin(e.motion.windowID, ox, oy)) {
            m_lastX = ox + e.motion.x;
            m_lastY = oy + e.motion.y;
            m_pointerKnown = true;
            user::InputMouseMove(m_lastX, m_lastY);
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int ox = 0, oy = 0;
        if (m_desktop.IsOpen()) {
            m_motion = false;
            m_pointerStale = true;
            CursorPos(m_lastX, m_lastY);
        } else if (WindowOrigin(e.button.windowID, ox, oy)) {
            m_lastX = ox + e.button.x;
            m_lastY = oy + e.button.y;
            m_pointerKnown = true;
        }
        user::InputMouseMove(m_lastX, m_lastY);
        user::Button b = e.button.button == SDL_BUTTON_RIGHT ? user::Button::Right
                         : e.button.button == SDL_BUTTON_MIDDLE ? user::Button::Middle
                                                                : user::Button::Left;
        if (e.button.button == SDL_BUTTON_LEFT || e.button.button == SDL_BUTTON_RIGHT || e.button.button == SDL_BUTTON_MIDDLE)
            user::InputButton(b, e.type == SDL_MOUSEBUTTONDOWN);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        user::InputKey(VirtualKeyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN, e.key.repeat != 0);
        break;
    default: break;
    }
}

// The keyboard moving between our own windows (to a cover as the pointer
// goes there, under some window managers) is no loss of focus: the program
// hears only of the focus going to, or coming back from, another program.
// Windows just made have had no focus yet, which is no loss either.
void SdlDriver::AfterEvents()
{
    if (m_target != Target::FullScreen) return;
    if (m_motion) {
        m_motion = false;
        int x = 0, y = 0;
        CursorPos(x, y);
        user::InputMouseMove(x, y);
    }
    bool focused = SDL_GetKeyboardFocus() != nullptr;
    if (focused != m_focused) {
        m_focused = focused;
        user::InputFocus(focused);
    }
    CheckMonitors();
}

bool SdlDriver::WindowOrigin(uint32_t windowId, int& x, int& y) const
{
    if (m_window && SDL_GetWindowID(m_window) == windowId) {
        x = 0;
        y = 0;
        return true;
    }
    for (const Cover& c : m_covers)
        if (c.id == windowId) {
            x = c.rect.left;
            y = c.rect.top;
            return true;
        }
    return false;
}

}  // namespace sdl
