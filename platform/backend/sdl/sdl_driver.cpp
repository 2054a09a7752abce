// The SDL driver: the hub between the layer's hooks and the driver's parts.
#include "platform/backend/sdl/sdl_driver.h"
#include "platform/backend/sdl/gnome_shell.h"
#include "platform/backend/backend.h"
#include "platform/backend/sdl/desktop_scale.h"
#include "platform/gdi/screen.h"
#include "platform/trace/trace.h"
#include "platform/user/input.h"

#include <algorithm>
#include <thread>

namespace sdl {

namespace {

Options g_options;
std::string g_problem;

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

void SdlDriver::End()
{
    if (m_endSent) return;
    m_endSent = true;
    user::RequestEnd();
}

bool SdlDriver::Start()
{
    m_waiting.Start();
    m_target = g_options.target;
    g_problem.clear();
    std::string problem;
    if (!StartVideo(m_target, m_video, problem)) return Fail(problem);
    m_waiting.WatchX11(m_video.x11);
    bool fullScreen = m_target == Target::FullScreen;
    if (!MonitorWindows::ReadLayout(fullScreen ? g_options.display : 0, m_layout, problem)) {
        SDL_Quit();
        return Fail(problem);
    }
    switch (m_target) {
    case Target::FullScreen:
        // The system's own view of the monitors, to follow their changes.
        if (m_video.x11) m_desktop.Open();
        m_monitors.Open(m_video, m_desktop);
        m_monitors.ReadX11Layout(m_layout);
        m_layout.scale = ChooseScale(m_video, m_monitors.OutputScaleAt(m_layout.x, m_layout.y));
        m_layout.Resize(m_layout.sdlW, m_layout.sdlH);
        break;
    case Target::Window: {
        WaylandOutputs outputs;
        if (m_video.wayland) outputs.Open();
        m_layout.scale = ChooseScale(m_video, outputs.ScaleAt(m_layout.x, m_layout.y));
        m_layout.Resize(std::max(g_options.width, 1), std::max(g_options.height, 1));
        m_layout.others.clear();
        break;
    }
    case Target::Foreign: {
        if (!m_video.x11 || !m_window.OpenForeign(g_options.window, problem)) {
            SDL_Quit();
            return Fail(m_video.x11 ? problem : "another program's window needs X11");
        }
        m_layout.others.clear();
        if (g_options.screenPart) m_desktop.Open();
        backend::Rect part = m_window.StartForeign(m_desktop);
        m_layout.scale = ChooseScale(m_video, 1);
        m_layout.Resize(part.right - part.left, part.bottom - part.top);
        break;
    }
    }
    if (!fullScreen) m_layout.x = m_layout.y = 0;
    m_input.Start(fullScreen, m_video.x11);
    width = m_layout.w;
    height = m_layout.h;
    VTRACE(trace::Window, "SDL_Init")
        .Str("driver", m_video.driver)
        .Int("w", m_layout.w)
        .Int("h", m_layout.h)
        .Int("refresh", m_layout.refresh)
        .Int("monitors", static_cast<int>(m_layout.others.size()) + 1)
        .Int("scale", m_layout.scale.factor);
    return true;
}

void SdlDriver::Stop()
{
    if (!m_failed) {
        DestroyWindows();
        m_cursor.Free();
        m_window.CloseForeign();
        m_desktop.Close();
        m_monitors.Close();
        SDL_Quit();
    }
    HeadlessDriver::Stop();
}

void SdlDriver::ScreenSize(int& w, int& h)
{
    if (m_failed) return HeadlessDriver::ScreenSize(w, h);
    w = m_layout.w;
    h = m_layout.h;
}

int SdlDriver::RefreshRate() { return m_failed ? HeadlessDriver::RefreshRate() : m_layout.refresh; }

void SdlDriver::Monitors(std::vector<backend::Rect>& monitors)
{
    if (m_failed) return HeadlessDriver::Monitors(monitors);
    monitors.assign(1, backend::Rect{0, 0, m_layout.w, m_layout.h});
    for (const backend::Rect& r : m_layout.others) monitors.push_back(m_layout.scale.ToProgram(r));
}

void SdlDriver::Present(const uint32_t* pixels, int stride, const backend::Rect* rects, int count)
{
    if (m_failed || !m_window.Get()) return;
    // The layer's screen as it is, which takes a new size of the window
    // only when the queue reaches it.
    const gdi::Surface& screen = gdi::Screen();
    int shown = m_presenter.Present(pixels, stride, screen.width, screen.height, m_window.PartX(), m_window.PartY(), rects, count);
    if (shown < 0) return;
    presents++;
    lastRects = shown;
}

// ---- windows ----------------------------------------------------------------

void SdlDriver::TopLevelShown(const backend::WindowInfo& info)
{
    if (m_failed) return HeadlessDriver::TopLevelShown(info);
    if (m_window.Get()) return;
    m_look.title = info.title ? info.title : "";
    m_look.icon = info.icon;
    MakeWindows();
}

void SdlDriver::TopLevelHidden()
{
    if (m_failed) return HeadlessDriver::TopLevelHidden();
    DestroyWindows();
    windowShown = false;
}

void SdlDriver::MakeWindows()
{
    if (m_target == Target::FullScreen) LeaveGnomeOverview();
    if (m_target == Target::FullScreen) m_monitors.MakeCovers(m_layout, m_look);
    if (!m_window.Make(m_target, m_layout, m_look)) {
        m_monitors.DestroyCovers();
        if (m_target == Target::Foreign) user::RequestEnd();
        return;
    }
    m_presenter.Open(m_window.Get(), m_video, m_layout.scale);
    if (m_target == Target::Foreign) ClearForeign();
    m_input.WindowsMade(m_window.Get());
    if (m_video.wayland) m_waiting.WatchWayland(m_window.Get(), &m_monitors.Outputs());
    windowShown = true;
    // The new window shows nothing of its own: the whole screen goes to it
    // at the next present.
    gdi::MarkDirty({0, 0, m_layout.w, m_layout.h});
    VTRACE(trace::Window, m_target == Target::Foreign ? "SDL_CreateWindowFrom" : "SDL_CreateWindow")
        .Int("x", m_layout.x)
        .Int("y", m_layout.y)
        .Int("w", m_layout.w)
        .Int("h", m_layout.h)
        .UInt("xwindow", m_target == Target::Foreign ? m_window.Foreign().Child() : 0);
}

void SdlDriver::DestroyWindows()
{
    m_input.WindowsGone();
    m_waiting.WatchWayland(nullptr, nullptr);
    m_monitors.DestroyCovers();
    m_presenter.Stop();
    m_window.Destroy();
    m_presenter.Close();
}

// Wayland (and X11 without a connection of our own): SDL reads the displays
// once, when its video starts, and our windows go where SDL has them: it is
// started again. The windows go first and come back over the new layout; the program's
// screen takes the primary monitor's new size, if it changed, as after any
// change of the window it draws into (WM_DISPLAYCHANGE). The pointer is
// where it was: only a layout that moves it relative to the primary monitor
// makes a movement of it.
void SdlDriver::Rebuild()
{
    bool shown = m_window.Get() != nullptr;
    DestroyWindows();
    m_cursor.Free();
    if (!RestartVideo(m_video)) {
        m_layout.others.clear();
        user::RequestEnd();
        return;
    }
    int oldW = m_layout.w, oldH = m_layout.h;
    std::string problem;
    if (!MonitorWindows::ReadLayout(g_options.display, m_layout, problem)) {
        m_layout.others.clear();
        user::RequestEnd();
        return;
    }
    // X11's scale is the whole desktop's; a Wayland output has its own.
    if (m_video.wayland) m_layout.scale = ChooseScale(m_video, m_monitors.OutputScaleAt(m_layout.x, m_layout.y));
    m_layout.Resize(m_layout.sdlW, m_layout.sdlH);
    m_monitors.Rebuilt();
    VTRACE(trace::Window, "SDL_VideoRestarted")
        .Int("w", m_layout.w)
        .Int("h", m_layout.h)
        .Int("monitors", static_cast<int>(m_layout.others.size()) + 1);
    if (m_layout.w != oldW || m_layout.h != oldH) ScreenChanged(m_layout.sdlW, m_layout.sdlH);
    if (shown) MakeWindows();
    m_input.Stale();
    m_cursor.Restore(true);
}

void SdlDriver::ScreenChanged(int width, int height)
{
    m_layout.Resize(width, height);
    user::InputScreenSize(m_layout.w, m_layout.h);
}

// ---- time and input ---------------------------------------------------------

int64_t SdlDriver::NowMicros() { return m_waiting.Now(); }

// Between waits the loop asks for input on every turn; it is taken only
// when there is some (or SDL is due for a pump).
void SdlDriver::PollInput()
{
    if (m_failed) return End();
    if (m_waiting.InputDue()) TakeInput();
}

void SdlDriver::WaitInput(int64_t deadline)
{
    if (m_failed) {
        user::NothingToWaitFor();
        return;
    }
    Wait(m_waiting.WaitMs(deadline, NowMicros()));
}

// A signal ends the sleep early: the loop then handles it at once.
void SdlDriver::SleepUntil(int64_t deadline)
{
    if (m_failed) {
        std::this_thread::sleep_for(std::chrono::microseconds(std::max<int64_t>(deadline - NowMicros(), 0)));
        return;
    }
    for (int64_t now = NowMicros(); now < deadline; now = NowMicros())
        if (!Wait(std::max(m_waiting.WaitMs(deadline, now), 1))) return;
}

bool SdlDriver::Wait(int ms)
{
    SDL_Event e;
    Waiting::Woke woke = m_waiting.Wait(ms, e);
    if (woke.event) Handle(e);
    if (woke.input) TakeInput();
    return !woke.signalled;
}

// One pump for the batch: each SDL_PollEvent would pump again (several
// system calls).
void SdlDriver::TakeInput()
{
    SDL_Event e;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
    AfterEvents();
    HandleForeign();
    m_waiting.Taken();
}

void SdlDriver::Handle(const SDL_Event& e)
{
    if (e.type == SDL_QUIT) {
        std::string reason;
        if (DisplayLost(m_video, m_window.Get(), reason)) backend::LostDisplay(reason);
        user::RequestEnd();
        return;
    }
    if (e.type == SDL_DISPLAYEVENT) {
        m_monitors.DisplayEvent();
        return;
    }
    if (e.type == SDL_WINDOWEVENT) {
        m_input.WindowEvent(e.window);
        if (m_monitors.TakeWindowEvent(e.window)) return;
        switch (e.window.event) {
        // The window shows nothing of its own after these: all of it again.
        case SDL_WINDOWEVENT_EXPOSED: gdi::MarkDirty({0, 0, m_layout.w, m_layout.h}); break;
        // A window of its own takes the size the user gives it; on Wayland
        // the compositor sizes the full-screen window to its output's.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if ((m_target == Target::Window || (m_target == Target::FullScreen && m_video.wayland)) &&
                (e.window.data1 != m_layout.sdlW || e.window.data2 != m_layout.sdlH))
                ScreenChanged(std::max(e.window.data1, 1), std::max(e.window.data2, 1));
            gdi::MarkDirty({0, 0, m_layout.w, m_layout.h});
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
    uint32_t windowId = e.type == SDL_MOUSEMOTION                                       ? e.motion.windowID
                        : e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP ? e.button.windowID
                                                                                        : 0;
    int ox = 0, oy = 0;
    bool ours = windowId != 0 && WindowOrigin(windowId, ox, oy);
    m_input.Take(e, ours, ox, oy);
}

// On X11 the monitors go first: a change of them can move the pointer (the
// X server keeps it on a monitor while they move), and its movement is
// handed on only once the change is followed. A round trip on the
// desktop's connection first brings in RandR's news of any change made
// before the movement was seen. The position the program saw before the
// news is the one the pointer keeps (Input::LayoutChanged).
void SdlDriver::AfterEvents()
{
    if (m_target != Target::FullScreen) return;
    if (!m_video.x11 || !m_desktop.IsOpen()) {
        m_input.AfterEvents();
        if (m_monitors.Check(m_layout, m_window.Get() != nullptr, m_look, NowMicros())) Rebuild();
        return;
    }
    int keepX = 0, keepY = 0;
    m_input.Held(keepX, keepY);
    if (m_input.Moved()) m_desktop.Sync();
    int oldW = m_layout.w, oldH = m_layout.h;
    bool news = false;
    bool moved = m_monitors.Check(m_layout, m_window.Get() != nullptr, m_look, NowMicros(), &news);
    if (moved) ScreenMoved(oldW, oldH);
    if (moved || news) m_input.LayoutChanged(keepX, keepY);
    m_input.AfterEvents();
}

// X11: the program's screen moved on the desktop or took another size (the
// layout is the new one already). Its window, and the covers, are made anew
// there; a new size reaches the program (WM_DISPLAYCHANGE).
void SdlDriver::ScreenMoved(int oldW, int oldH)
{
    bool shown = m_window.Get() != nullptr;
    DestroyWindows();
    VTRACE(trace::Window, "ScreenMoved")
        .Int("x", m_layout.x)
        .Int("y", m_layout.y)
        .Int("w", m_layout.w)
        .Int("h", m_layout.h)
        .Int("monitors", static_cast<int>(m_layout.others.size()) + 1);
    if (m_layout.w != oldW || m_layout.h != oldH) user::InputScreenSize(m_layout.w, m_layout.h);
    if (shown) MakeWindows();
}

void SdlDriver::HandleForeign()
{
    if (m_target != Target::Foreign) return;
    ProgramWindow::ForeignNews news = m_window.TakeForeignEvents(m_desktop, m_layout.sdlW, m_layout.sdlH);
    if (news.gone) {
        End();
        m_presenter.Stop();
        m_window.Lost();
        return;
    }
    if (news.resized) ScreenChanged(news.w, news.h);
    if (news.clear) ClearForeign();
}

void SdlDriver::ClearForeign()
{
    if (!m_window.Get()) return;
    m_presenter.Clear();
    gdi::MarkDirty({0, 0, m_layout.w, m_layout.h});
}

bool SdlDriver::WindowOrigin(uint32_t windowId, int& x, int& y) const
{
    if (m_window.Is(windowId)) {
        x = 0;
        y = 0;
        return true;
    }
    return m_monitors.CoverOrigin(windowId, x, y);
}

// ---- cursor -----------------------------------------------------------------

void SdlDriver::CursorPos(int& x, int& y)
{
    if (m_failed) return HeadlessDriver::CursorPos(x, y);
    m_input.Position(x, y);
}

bool SdlDriver::CursorKnown() { return m_failed || m_input.Known(); }

void SdlDriver::WarpCursor(int x, int y)
{
    if (m_failed) return HeadlessDriver::WarpCursor(x, y);
    m_input.Warp(x, y);
}

// Outside full screen the cursor is left as the window's owner set it.
void SdlDriver::ShowCursorShape(const backend::CursorShape* shape)
{
    if (m_failed) return HeadlessDriver::ShowCursorShape(shape);
    cursorVisible = shape != nullptr;
    m_cursor.Show(shape, m_target == Target::FullScreen);
}

}  // namespace sdl
