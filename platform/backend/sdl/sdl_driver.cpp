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
constexpr int kDefaultRefreshHz = 60;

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
    // The window surface goes to the X server directly, without OpenGL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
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
    int displays = SDL_GetNumVideoDisplays();
    int display = m_target == Target::FullScreen ? std::clamp(g_options.display, 0, std::max(displays - 1, 0)) : 0;
    SDL_DisplayMode mode{};
    SDL_Rect bounds{};
    if (SDL_GetDesktopDisplayMode(display, &mode) != 0 || SDL_GetDisplayBounds(display, &bounds) != 0) {
        VTRACE(trace::Window, "SDL_GetDesktopDisplayMode").Str("warn", SDL_GetError()).Bool("result", false);
        std::string problem = std::string("the display cannot be read: ") + SDL_GetError();
        SDL_Quit();
        return Fail(problem);
    }
    m_refresh = mode.refresh_rate > 0 ? mode.refresh_rate : kDefaultRefreshHz;
    switch (m_target) {
    case Target::FullScreen:
        m_x = bounds.x;
        m_y = bounds.y;
        m_w = mode.w;
        m_h = mode.h;
        break;
    case Target::Window:
        m_w = std::max(g_options.width, 1);
        m_h = std::max(g_options.height, 1);
        break;
    case Target::Foreign: {
        std::string problem;
        if (!m_x11 || !m_foreign.Open(g_options.window, problem)) {
            SDL_Quit();
            return Fail(m_x11 ? problem : "another program's window needs X11");
        }
        m_w = m_foreign.Width();
        m_h = m_foreign.Height();
        break;
    }
    }
    m_globalMouse = m_x11 && m_target == Target::FullScreen;
    m_lastX = m_w / 2;
    m_lastY = m_h / 2;
    if (m_globalMouse) {
        SDL_GetGlobalMouseState(&m_globalX, &m_globalY);
        m_lastX = m_globalX - m_x;
        m_lastY = m_globalY - m_y;
    }
    width = m_w;
    height = m_h;
    VTRACE(trace::Window, "SDL_Init").Str("driver", driver ? driver : "").Int("w", m_w).Int("h", m_h).Int("refresh", m_refresh);
    return true;
}

void SdlDriver::Stop()
{
    if (!m_failed) {
        for (auto& [shape, cursor] : m_cursors) SDL_FreeCursor(cursor);
        m_cursors.clear();
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
        m_connection = {};
        m_foreign.Close();
        SDL_Quit();
    }
    HeadlessDriver::Stop();
}

void SdlDriver::ScreenSize(int& w, int& h)
{
    if (m_failed) return HeadlessDriver::ScreenSize(w, h);
    w = m_w;
    h = m_h;
}

int SdlDriver::RefreshRate() { return m_failed ? HeadlessDriver::RefreshRate() : m_refresh; }

// Only the rectangles given are copied and shown.
void SdlDriver::Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count)
{
    if (m_failed || !m_window) return;
    SDL_Surface* s = SDL_GetWindowSurface(m_window);
    if (!s) return;
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    std::vector<SDL_Rect> shown;
    shown.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        const backend::Rect& r = rects[i];
        int l = std::max(r.left, 0), t = std::max(r.top, 0);
        int rr = std::min(r.right, s->w), b = std::min(r.bottom, s->h);
        if (l >= rr || t >= b) continue;
        const uint32_t* src = pixels + static_cast<size_t>(t) * static_cast<size_t>(stride) + l;
        auto* dst = static_cast<uint8_t*>(s->pixels) + static_cast<size_t>(t) * static_cast<size_t>(s->pitch) +
                    static_cast<size_t>(l) * s->format->BytesPerPixel;
        SDL_ConvertPixels(rr - l, b - t, SDL_PIXELFORMAT_RGB888, src, stride * 4, s->format->format, dst, s->pitch);
        shown.push_back({l, t, rr - l, b - t});
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (!shown.empty()) SDL_UpdateWindowSurfaceRects(m_window, shown.data(), static_cast<int>(shown.size()));
    presents++;
    lastRects = static_cast<int>(shown.size());
}

void SdlDriver::SetIcon(const backend::WindowInfo& info)
{
    if (!info.icon || info.icon->width <= 0) return;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(info.icon->argb.data()), info.icon->width,
                                                           info.icon->height, 32, info.icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!icon) return;
    SDL_SetWindowIcon(m_window, icon);
    SDL_FreeSurface(icon);
}

// Full screen: a borderless window over the whole display, at its pixel
// size, without a change of video mode. Window: an ordinary one. Foreign:
// SDL takes our child inside the other program's window, and SDL's own
// connection then takes nothing of the child's input, whatever SDL chose.
void SdlDriver::TopLevelShown(const backend::WindowInfo& info)
{
    if (m_failed) return HeadlessDriver::TopLevelShown(info);
    if (m_window) return;
    unsigned long child = 0;
    switch (m_target) {
    case Target::FullScreen:
        m_window = SDL_CreateWindow(info.title ? info.title : "", m_x, m_y, m_w, m_h,
                                    SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN);
        break;
    case Target::Window: {
        const std::string& title = g_options.title.empty() ? std::string(info.title ? info.title : "") : g_options.title;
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
        if (m_target == Target::Foreign) user::RequestEnd();
        return;
    }
    m_connection = SdlConnectionOf(m_window);
    if (m_target == Target::Foreign) {
        SelectStructureOnly(m_connection, child);
    } else {
        SetIcon(info);
    }
    if (m_target == Target::FullScreen) SDL_RaiseWindow(m_window);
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

void SdlDriver::TopLevelHidden()
{
    if (m_failed) return HeadlessDriver::TopLevelHidden();
    if (m_window) SDL_DestroyWindow(m_window);
    m_window = nullptr;
    m_connection = {};
    m_foreign.DestroyChild();
    windowShown = false;
}

int64_t SdlDriver::NowMicros()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - m_start).count();
}

void SdlDriver::PollInput()
{
    if (m_failed) {
        if (!m_endSent) {
            m_endSent = true;
            user::RequestEnd();
        }
        return;
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
    HandleForeign();
}

// On X11: poll on SDL's connection, ours to the other program's window and
// the layer's signal pipe, after taking what is there already. Elsewhere
// SDL's own wait, which a signal does not cut short.
bool SdlDriver::Wait(int ms)
{
    SDL_Event e;
    if (SDL_PollEvent(&e)) {
        Handle(e);
        PollInput();
        return true;
    }
    if (!m_x11) {
        if (SDL_WaitEventTimeout(&e, ms)) {
            Handle(e);
            PollInput();
        }
        return true;
    }
    bool queued = FlushAndCheck(m_connection);
    queued = m_foreign.FlushAndCheck() || queued;
    pollfd fds[3];
    nfds_t n = 0;
    int signalFd = user::SignalFd();
    if (signalFd >= 0) fds[n++] = {signalFd, POLLIN, 0};
    if (m_connection.fd >= 0) fds[n++] = {m_connection.fd, POLLIN, 0};
    if (m_foreign.Fd() >= 0) fds[n++] = {m_foreign.Fd(), POLLIN, 0};
    int ready = poll(fds, n, queued ? 0 : ms);
    PollInput();
    return !(ready > 0 && signalFd >= 0 && (fds[0].revents & POLLIN));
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
        if (m_window) SDL_DestroyWindow(m_window);
        m_window = nullptr;
        m_connection = {};
        return;
    }
    if (c.resized) ScreenChanged(m_foreign.Width(), m_foreign.Height());
}

// The last position seen: from the full-screen window's motion events and
// the warps, or from the system's global position (X11) when that has moved
// since it was last asked. SDL reports the global position again only after
// the X server's raw motion events, which pointers moved through XTest (as
// by xdotool) do not always produce; the window's own events always come.
// Where the system gives no global position (Wayland), the window's events
// alone: the window covers the screen.
void SdlDriver::CursorPos(int& x, int& y)
{
    if (m_failed) return HeadlessDriver::CursorPos(x, y);
    if (m_target != Target::FullScreen) {
        x = m_lastX;
        y = m_lastY;
        return;
    }
    if (m_globalMouse) {
        int gx = 0, gy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        if (gx != m_globalX || gy != m_globalY) {
            m_globalX = gx;
            m_globalY = gy;
            m_lastX = gx - m_x;
            m_lastY = gy - m_y;
        }
    }
    x = m_lastX;
    y = m_lastY;
}

// Outside full screen the pointer is the user's and is never moved.
void SdlDriver::WarpCursor(int x, int y)
{
    if (m_failed) return HeadlessDriver::WarpCursor(x, y);
    if (m_target != Target::FullScreen) {
        m_lastX = x;
        m_lastY = y;
        return;
    }
    if (m_globalMouse) SDL_WarpMouseGlobal(x + m_x, y + m_y);
    else if (m_window) SDL_WarpMouseInWindow(m_window, x, y);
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
    if (e.type == SDL_WINDOWEVENT) {
        switch (e.window.event) {
        // The window shows nothing of its own after these: all of it again.
        case SDL_WINDOWEVENT_EXPOSED: gdi::MarkDirty({0, 0, m_w, m_h}); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (m_target == Target::Window && (e.window.data1 != m_w || e.window.data2 != m_h))
                ScreenChanged(std::max(e.window.data1, 1), std::max(e.window.data2, 1));
            gdi::MarkDirty({0, 0, m_w, m_h});
            break;
        case SDL_WINDOWEVENT_CLOSE:
            if (m_target == Target::Window) user::RequestEnd();
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            if (m_target == Target::FullScreen) user::InputFocus(true);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            if (m_target == Target::FullScreen) user::InputFocus(false);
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
    switch (e.type) {
    case SDL_MOUSEMOTION:
        m_lastX = e.motion.x;
        m_lastY = e.motion.y;
        user::InputMouseMove(e.motion.x, e.motion.y);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        m_lastX = e.button.x;
        m_lastY = e.button.y;
        user::InputMouseMove(e.button.x, e.button.y);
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

}  // namespace sdl
